// The slider and the tab control on the recording renderer: the slider's parts, its value and
// position arithmetic over ordinary and bad ranges, its drag with the notifications and its tick
// marks; the tabs' placing, growing and shrinking, the selection by click and by SetCurSel and
// the notifications the parent gets.
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/font/GUIFont.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/GUISlider.h"
#include "ui/toolkit/GUITabCtrl.h"
#include "ui/toolkit/tests/ControlTestSupport.h"

namespace {

using toolkit_test::CCommandRecorder;
using toolkit_test::ControlsMouse;
using toolkit_test::ExpectRect;
using toolkit_test::MakeWindow;
using toolkit_test::RectOf;
using SliderCommand = CCommandRecorder::CCommand;

// The id the slider is created with. It comes back as the second field of each command the parent
// records, which is how the drag test ties a notification to its sender.
constexpr int kSliderId = 7;
constexpr int kTabCtrlId = 9;
constexpr int kTabGlyphWidth = 10;  // every glyph of the tab test font

// The fixture gives each test a 400 x 300 parent that records the commands its controls send, and
// a renderer whose draws can be read back from m_pLog. The Make helpers assert inside void
// functions, and such a failure only leaves the helper, so callers wrap them in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
class SliderTabTest : public toolkit_test::SkinnedControlsTest {
protected:
    void SetUp() override {
        SkinnedControlsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
        MakeWindow(m_Parent, 0, 0, 400, 300);
    }
    void TearDown() override {
        // The font was built on m_renderer, so it is dropped before the base class tears down, not
        // later with the fixture's members.
        m_pFont.reset();
        SkinnedControlsTest::TearDown();
    }
    // A slider of nWidth x 20 at (50, 40) in the parent, with the range.
    void MakeSlider(CGUISlider& slider, int nWidth, int nMinimum, int nMaximum) {
        CRectangle rc(50, 40, 50 + nWidth, 60);
        ASSERT_EQ(slider.Create("slider", 0, &rc, &m_Parent, kSliderId, &m_renderer), 1);
        // The range is set after Create and moves nothing: the thumb's centre is still at 0, which
        // GetPos reads as the minimum.
        slider.SetRange(nMinimum, nMaximum);
    }
    // A font whose printable glyphs are 10 pixels wide, so a text of n letters is 10 n wide.
    void MakeTabFont() {
        std::vector<font_test::TestGlyph> glyphs;
        // Covers printable ASCII, 0x20 to 0x7E. The 13 agrees with the height that Load is asked
        // for below.
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, kTabGlyphWidth, 13, 3});
        ASSERT_TRUE(m_tree.WriteFile("Data/tabs.fnt", font_test::FontFileBytes(glyphs)));
        m_pFont = std::make_unique<CGUIFont>(&m_renderer, nullptr);
        ASSERT_EQ(m_pFont->Load(m_tree.NativePath("Data/tabs.fnt").c_str(), "Dodum", 13, 1), 1);
    }
    // Makes a 300 x 180 control at (20, 100). The font has to be set before the first AddTab,
    // because a tab takes its width from its text at that moment. The control gets a plain pointer
    // and the fixture keeps the font, which outlives the tab control local to the test.
    void MakeTabCtrl(CGUITabCtrl& tabs) {
        ASSERT_NO_FATAL_FAILURE(MakeTabFont());
        CRectangle rc(20, 100, 320, 280);
        ASSERT_EQ(tabs.Create("tabs", 0, &rc, &m_Parent, kTabCtrlId, &m_renderer), 1);
        (void)tabs.SetFont(m_pFont.get());
    }
    // The centre is relative to the slider, not to the screen: a thumb whose left edge is at -4
    // has its centre at 0.
    static int ThumbCentre(CGUISlider& slider) {
        return RectOf(slider.GetThumb()).left + CGUISlider::kThumbHalf;
    }
    // The line draws recorded from index nFirst on, as (x0, y0, x1, y1, colour).
    struct CSliderLine {
        float x0, y0, x1, y1;
        std::uint32_t dwColour;
    };
    // Callers take DrawCount() before rendering and pass it as nFirst, so draws of earlier sliders
    // are left out. Of the later draws only line lists of exactly two vertices count, which skips
    // the slider's other parts.
    std::vector<CSliderLine> LinesSince(std::size_t nFirst) const {
        std::vector<CSliderLine> lines;
        for (std::size_t i = nFirst; i < m_pLog->DrawCount(); ++i) {
            const platform::d3d::CDrawRecord& d = m_pLog->Draw(i);
            if (d.type != D3DPT_LINELIST || d.nVertices != 2) continue;
            CSliderLine line{};
            // The vertices are raw bytes, so the fields are copied out by offset: x at 0, y at 4
            // and the colour at 16, with the second vertex one stride further on. The colour is
            // taken from the first vertex only.
            std::memcpy(&line.x0, d.upVertices.data(), sizeof(float));
            std::memcpy(&line.y0, d.upVertices.data() + 4, sizeof(float));
            std::memcpy(&line.dwColour, d.upVertices.data() + 16, sizeof line.dwColour);
            std::memcpy(&line.x1, d.upVertices.data() + d.nStride, sizeof(float));
            std::memcpy(&line.y1, d.upVertices.data() + d.nStride + 4, sizeof(float));
            lines.push_back(line);
        }
        return lines;
    }

    // Sliders and tab controls are locals of the tests, so they are destroyed before this parent.
    CCommandRecorder m_Parent;
    platform::testing::TempInstallTree m_tree;
    std::unique_ptr<CGUIFont> m_pFont;
};

TEST_F(SliderTabTest, ASliderHoldsATrackAcrossItsMiddleAndAThumbOnItsLeftEnd) {
    CGUISlider slider;
    ASSERT_NO_FATAL_FAILURE(MakeSlider(slider, 150, 0, 100));
    EXPECT_NE(slider.GetStyle() & CGUIWindow::kStyleNoBackground, 0u);
    // The track is 4 pixels high and centred: (20 - 4) / 2 = 8, so it spans 8 to 12.
    ExpectRect(RectOf(slider.GetTrack()), 0, 8, 150, 12, "track");
    // The thumb is 8 x 16. Its centre, not its left edge, marks the value, so at the minimum it
    // hangs 4 pixels out of the slider on the left; its top is (20 - 16) / 2 = 2.
    ExpectRect(RectOf(slider.GetThumb()), -4, 2, 4, 18, "thumb");
    EXPECT_EQ(slider.GetThumb().GetID(), CGUISlider::kThumbId);
    EXPECT_EQ(slider.GetTrack().GetID(), CGUISlider::kTrackId);
    // The track lets the mouse through, so a press on it is the slider's own to answer.
    EXPECT_NE(slider.GetTrack().GetStyle() & CGUIWindow::kStyleMouseTransparent, 0u);
    EXPECT_EQ(slider.GetThumb().GetBorderWidth(), g_GUISkin.m_nSliderThumbBorderW);
    EXPECT_EQ(slider.GetTrack().GetBorderHeight(), g_GUISkin.m_nSliderTrackBorderH);
    EXPECT_EQ(slider.GetPos(), 0);
    // An odd height: the track's top is (H - 4) / 2 rounded toward zero.
    CGUISlider odd;
    CRectangle rc(0, 0, 60, 25);
    ASSERT_EQ(odd.Create("odd", 0, &rc, &m_Parent, 8, &m_renderer), 1);
    ExpectRect(RectOf(odd.GetTrack()), 0, 10, 60, 14, "track of an odd slider");
    // The thumb rounds the same way: (25 - 16) / 2 gives 4.
    ExpectRect(RectOf(odd.GetThumb()), -4, 4, 4, 20, "thumb of an odd slider");
}

TEST_F(SliderTabTest, SetPosPlacesTheThumbsCentreWhereGetPosReadsTheValueBack) {
    // Each row sets one value on a fresh slider. SetPos answers 1 and moves the thumb, or answers
    // 0 and leaves it. A refused value therefore reads back as the minimum, where the thumb began.
    struct Row {
        const char* szWhat;
        int nWidth, nMinimum, nMaximum, nValue;
        int nSetResult, nCentre, nReadBack;  // nCentre -1000: the thumb stays where it was
    };
    // The centre is width * (value - minimum) / (maximum - minimum): in the scaled range 150 * 30
    // / 60 = 75, and back 20 + 75 * 60 / 150 = 50. An empty range would divide by zero, so it
    // needs a case of its own. The widest range spans 2^32 - 1, which overflows an int, so the
    // arithmetic has to be wider. There the centre 50 stands for exactly -0.5, which must read
    // back as 0 and not -1.
    const Row rows[] = {
        {"the left end", 100, 0, 100, 0, 1, 0, 0},
        {"the middle", 100, 0, 100, 50, 1, 50, 50},
        {"the right end", 100, 0, 100, 100, 1, 100, 100},
        {"below the range", 100, 0, 100, -1, 0, -1000, 0},
        {"above the range", 100, 0, 100, 101, 0, -1000, 0},
        {"a scaled range", 150, 20, 80, 50, 1, 75, 50},
        {"an empty range keeps the centre at 0", 100, 5, 5, 5, 1, 0, 5},
        {"nothing lies in an empty range but its value", 100, 5, 5, 6, 0, -1000, 5},
        {"a reversed range takes no value", 100, 10, 0, 5, 0, -1000, 10},
        {"the widest range", 100, INT_MIN, INT_MAX, 0, 1, 50, 0},
        {"the widest range's top", 100, INT_MIN, INT_MAX, INT_MAX, 1, 100, INT_MAX},
    };
    for (const Row& row : rows) {
        CGUISlider slider;
        ASSERT_NO_FATAL_FAILURE(MakeSlider(slider, row.nWidth, row.nMinimum, row.nMaximum));
        // Taken after SetRange and before SetPos, so a refused value is compared with the place
        // the thumb really had.
        const int nBefore = ThumbCentre(slider);
        EXPECT_EQ(slider.SetPos(row.nValue), row.nSetResult) << row.szWhat;
        EXPECT_EQ(ThumbCentre(slider), row.nCentre == -1000 ? nBefore : row.nCentre) << row.szWhat;
        EXPECT_EQ(slider.GetPos(), row.nReadBack) << row.szWhat;
        const CRectangle rc = RectOf(slider.GetThumb());
        EXPECT_EQ(rc.right - rc.left, 8) << row.szWhat << ": the thumb keeps its size";
        EXPECT_EQ(rc.top, 2) << row.szWhat;
    }
}

TEST_F(SliderTabTest, DraggingClampsTheCentreToTheEndsAndNotifiesEveryMoveAndTheReleaseOnce) {
    CGUISlider slider;
    ASSERT_NO_FATAL_FAILURE(MakeSlider(slider, 100, 0, 100));
    ASSERT_EQ(slider.SetPos(50), 1);  // the thumb on the screen: (96, 42) to (104, 58)
    EXPECT_TRUE(m_Parent.commands.empty()) << "SetPos does not notify";

    // A press on the track beside the thumb only focuses the slider.
    (void)Send(slider, {WM_LBUTTONDOWN, 70, 50});
    EXPECT_FALSE(slider.GetThumb().IsHeld());
    // The answers tell who took the message: 1 is a move over the slider with nothing held, 2 is
    // the thumb being grabbed or dragged, and 0 is a release or a move outside.
    EXPECT_EQ(Send(slider, {WM_MOUSEMOVE, 80, 50}), 1);
    EXPECT_EQ(Send(slider, {WM_LBUTTONUP, 80, 50}), 0);
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_TRUE(m_Parent.commands.empty());

    // The slider starts at x = 50 on the screen and its range equals its width, so one pixel is
    // one value. Motion is measured from the press, not from the previous move: the press at 104
    // held the value 50, so 134 gives 80, and 79 gives 50 - 25 = 25. Adding up single moves would
    // give 79 there, because the clamp at the left end would have swallowed part of the way.
    const ControlsMouse drag[] = {
        {WM_LBUTTONDOWN, 104, 58},  // the thumb's bottom-right corner still grabs it
        {WM_MOUSEMOVE, 134, 58},    // 30 to the right
        {WM_MOUSEMOVE, 400, 10},    // far past the right end: the centre stops at 100
        {WM_MOUSEMOVE, 0, 58},      // far past the left end: the centre stops at 0
        {WM_MOUSEMOVE, 79, 200},    // only the horizontal motion counts
        {WM_LBUTTONUP, 79, 200},
    };
    for (const ControlsMouse& m : drag) EXPECT_EQ(Send(slider, m), m.msg == WM_LBUTTONUP ? 0 : 2) << m.msg;
    // The press itself sends nothing. Each move sends the clamped value, and the release repeats
    // the last one under its own command.
    const std::vector<SliderCommand> expected = {
        {CGUIWindow::kCommandSliderDrag, kSliderId, 80, 0},
        {CGUIWindow::kCommandSliderDrag, kSliderId, 100, 0},
        {CGUIWindow::kCommandSliderDrag, kSliderId, 0, 0},
        {CGUIWindow::kCommandSliderDrag, kSliderId, 25, 0},
        {CGUIWindow::kCommandSliderReleased, kSliderId, 25, 0},
    };
    EXPECT_EQ(m_Parent.commands, expected);
    EXPECT_FALSE(slider.GetThumb().IsHeld());
    EXPECT_EQ(slider.GetThumb().GetButtonState(), CGUIButton::kButtonNormal)
        << "released away from the thumb";
    EXPECT_EQ(RectOf(slider.GetThumb()).top, 2) << "the thumb keeps its top";

    // Once let go, moves and releases tell nothing more; a release on the thumb leaves it hovered.
    m_Parent.commands.clear();
    EXPECT_EQ(Send(slider, {WM_MOUSEMOVE, 300, 50}), 0);
    // A frame places the thumb's own hit test where it now lies.
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(m_Parent.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // The value 25 puts the thumb's centre at 50 + 25 = 75 on the screen, so this press hits it.
    EXPECT_EQ(Send(slider, {WM_LBUTTONDOWN, 75, 50}), 2);
    EXPECT_EQ(slider.GetThumb().GetButtonState(), CGUIButton::kButtonPressed);
    EXPECT_EQ(Send(slider, {WM_MOUSEMOVE, 300, 50}), 2);
    EXPECT_EQ(slider.GetThumb().GetButtonState(), CGUIButton::kButtonPressed) << "a held thumb stays pressed";
    EXPECT_EQ(Send(slider, {WM_MOUSEMOVE, 75, 50}), 2);
    EXPECT_EQ(Send(slider, {WM_LBUTTONUP, 75, 50}), 0);
    EXPECT_EQ(slider.GetThumb().GetButtonState(), CGUIButton::kButtonHover);
    // Two drag moves and one release since the list was cleared.
    EXPECT_EQ(m_Parent.commands.size(), 3u);
    EXPECT_EQ(Send(slider, {WM_LBUTTONUP, 75, 50}), 0);
    EXPECT_EQ(m_Parent.commands.size(), 3u) << "a release without a drag tells nothing";

    // Disabled or hidden: 1, nothing held.
    (void)slider.Enable(0);
    EXPECT_EQ(Send(slider, {WM_LBUTTONDOWN, 75, 50}), 1);
    EXPECT_FALSE(slider.GetThumb().IsHeld());
}

TEST_F(SliderTabTest, TickMarksStandUnderTheTrackWhereTheirValuesLie) {
    struct Row {
        const char* szWhat;
        int nMinimum, nMaximum;
        std::vector<int> ticks;
        std::vector<float> xs;
    };
    // A tick's x is the slider's left edge, 50, plus the offset of its value, so 25 stands at 75.
    // Ticks are not clamped as the thumb is: 150 lands at 200, beyond the slider's right end at
    // 150.
    const Row rows[] = {
        {"0 to 100", 0, 100, {0, 25, 100}, {50.0f, 75.0f, 150.0f}},
        {"a value past the range falls outside", 0, 100, {150}, {200.0f}},
        {"an empty range puts them at the left edge", 5, 5, {5, 7}, {50.0f, 50.0f}},
        {"no ticks, no lines", 0, 100, {}, {}},
    };
    for (const Row& row : rows) {
        CGUISlider slider;
        ASSERT_NO_FATAL_FAILURE(MakeSlider(slider, 100, row.nMinimum, row.nMaximum));
        // GetTickValues returns a reference, so the assignment replaces the slider's own list.
        slider.GetTickValues() = row.ticks;
        const std::size_t nFirst = m_pLog->DrawCount();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(slider.Render(&m_renderer), 0) << row.szWhat;
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        const std::vector<CSliderLine> lines = LinesSince(nFirst);
        // Has to be fatal, since the loop below indexes row.xs by the number of lines found.
        ASSERT_EQ(lines.size(), row.xs.size()) << row.szWhat;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].x0, row.xs[i]) << row.szWhat;
            EXPECT_EQ(lines[i].x1, row.xs[i]) << row.szWhat;
            // The sum is the slider's top, the track's top within it, and the tick's start 10
            // pixels below that. The line runs from 58 to 62 on the screen, and so ends 2 pixels
            // below the slider's bottom edge.
            EXPECT_EQ(lines[i].y0, 40.0f + 8 + 10) << row.szWhat;
            EXPECT_EQ(lines[i].y1, 40.0f + 8 + 14) << row.szWhat;
            EXPECT_EQ(lines[i].dwColour, CGUISlider::kTickColour) << row.szWhat;
        }
    }
    CGUISlider hidden;
    ASSERT_NO_FATAL_FAILURE(MakeSlider(hidden, 100, 0, 100));
    hidden.GetTickValues() = {50};
    (void)hidden.SetState(CGUIWindow::kStateHidden);
    // A hidden slider answers 3 where a drawn one answers 0.
    EXPECT_EQ(hidden.Render(&m_renderer), 3);
}

TEST_F(SliderTabTest, TabsStandLeftToRightAndOnlyTheFirstAdditionSelectsAndNotifies) {
    CGUITabCtrl tabs;
    ASSERT_NO_FATAL_FAILURE(MakeTabCtrl(tabs));
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(tabs.GetStyle() & 0xCu, 0xCu) << "no background, focus to the parent";
    // The page begins at 25 while the tabs end at 26, so the two overlap by one row.
    ExpectRect(RectOf(tabs.GetPage()), 0, 25, 300, 180, "page");
    EXPECT_EQ(tabs.GetPage().GetBorderWidth(), g_GUISkin.m_nTabPageBorderW);

    ASSERT_EQ(tabs.AddTab("ABCD", &m_renderer), 1);  // 40 pixels of text
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // A tab is its text plus 20 pixels wide, here 60. Being selected widens it by 2 on the left,
    // the right and the top, while the bottom stays on the page.
    ExpectRect(RectOf(*tabs.GetTab(0)), 0, 0, 64, 26, "the first tab, grown from (2, 2, 62, 26)");
    EXPECT_EQ(tabs.GetTab(0)->GetTabState(), CGUITab::kTabSelected);
    ASSERT_EQ(tabs.AddTab("XYZ", &m_renderer), 1);  // 30 pixels
    // Placed one pixel after the first tab's unselected right edge, 62, not its grown edge, 64.
    // Positions thus do not depend on which tab is selected. The width is 30 + 20 = 50.
    ExpectRect(RectOf(*tabs.GetTab(1)), 63, 2, 113, 26, "the second tab");
    ASSERT_EQ(tabs.AddTab("Q", &m_renderer), 1);  // 10 pixels
    ExpectRect(RectOf(*tabs.GetTab(2)), 114, 2, 144, 26, "the third tab");
    // A tab's id is its index, and the control relies on that id to tell which tab a notification
    // names.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs.GetTab(i)->GetID(), i);
    EXPECT_EQ(tabs.GetTab(2)->GetTabState(), CGUITab::kTabNormal);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(m_Parent.commands,
              (std::vector<SliderCommand>{{CGUIWindow::kCommandTabSelected, kTabCtrlId, 0, 0}}));

    // Texts change without a change of width; a bad index changes nothing.
    EXPECT_EQ(tabs.SetTabText(1, "A much longer text"), 1);
    // GetText is not told the buffer's size, so the buffer has the full kTextSize.
    char szText[CGUIWindow::kTextSize] = {};
    (void)tabs.GetTab(1)->GetText(szText);
    EXPECT_STREQ(szText, "A much longer text");
    ExpectRect(RectOf(*tabs.GetTab(1)), 63, 2, 113, 26, "the second tab keeps its width");
    EXPECT_EQ(tabs.SetTabText(3, "none"), 0);
    EXPECT_EQ(tabs.SetTabText(-1, "none"), 0);
    EXPECT_EQ(tabs.GetTab(3), nullptr);
}

TEST_F(SliderTabTest, ClickingATabSelectsItOnThePressAndSetCurSelSelectsSilently) {
    CGUITabCtrl tabs;
    ASSERT_NO_FATAL_FAILURE(MakeTabCtrl(tabs));
    for (const char* szText : {"ABCD", "XYZ", "Q"}) ASSERT_EQ(tabs.AddTab(szText, &m_renderer), 1);
    // Drops the notification from the first AddTab, so the comparisons below see only what the
    // clicks send.
    m_Parent.commands.clear();
    // The control lies at (20, 100): the second tab at (83..133, 102..126) on the screen, the third
    // at (134..164). The tabs' screen rectangles follow the control's drawing.
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(m_Parent.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

    CGUITab& second = *tabs.GetTab(1);
    EXPECT_EQ(Send(tabs, {WM_MOUSEMOVE, 100, 110}), 1);
    EXPECT_EQ(second.GetTabState(), CGUITab::kTabHover);
    // This point is outside the control, which ends at (320, 280), yet the message must still
    // reach the tabs for the hover to be taken back.
    EXPECT_EQ(Send(tabs, {WM_MOUSEMOVE, 390, 290}), 0);
    EXPECT_EQ(second.GetTabState(), CGUITab::kTabNormal);
    EXPECT_EQ(Send(tabs, {WM_LBUTTONDOWN, 100, 110}), 2);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(second.GetTabState(), CGUITab::kTabSelected);
    // The second tab grows from (63, 2, 113, 26) by the same 2 pixels on three sides.
    ExpectRect(RectOf(second), 61, 0, 115, 26, "the clicked tab grows");
    ExpectRect(RectOf(*tabs.GetTab(0)), 2, 2, 62, 26, "the first tab shrinks back");
    EXPECT_EQ(tabs.GetTab(0)->GetTabState(), CGUITab::kTabNormal);
    // A move away does not unselect; a press on the selected tab notifies again.
    EXPECT_EQ(Send(tabs, {WM_MOUSEMOVE, 390, 290}), 0);
    EXPECT_EQ(second.GetTabState(), CGUITab::kTabSelected);
    EXPECT_EQ(Send(tabs, {WM_LBUTTONDOWN, 100, 110}), 2);
    EXPECT_EQ(Send(tabs, {WM_LBUTTONUP, 100, 110}), 0) << "the release is not looked at";
    // Two presses, two notifications with the same index. The list is compared again after
    // SetCurSel and after the ignored command, to show that neither adds to it.
    const std::vector<SliderCommand> expected = {{CGUIWindow::kCommandTabSelected, kTabCtrlId, 1, 0},
                                                 {CGUIWindow::kCommandTabSelected, kTabCtrlId, 1, 0}};
    EXPECT_EQ(m_Parent.commands, expected);
    // The growth belongs to the change of state: if the second press grew the tab again, it would
    // start at 59.
    ExpectRect(RectOf(second), 61, 0, 115, 26, "selected twice, grown once");

    // SetCurSel: no notification; a bad index changes nothing.
    EXPECT_EQ(tabs.SetCurSel(2), 1);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(tabs.GetTab(2)->GetTabState(), CGUITab::kTabSelected);
    EXPECT_EQ(second.GetTabState(), CGUITab::kTabNormal);
    ExpectRect(RectOf(second), 63, 2, 113, 26, "the second tab shrinks back");
    // Selecting from code also moves the focus to the chosen tab.
    EXPECT_NE(tabs.GetTab(2)->IsFocused(), 0);
    for (const int nBad : {-1, 3}) {
        EXPECT_EQ(tabs.SetCurSel(nBad), 0);
        EXPECT_EQ(tabs.GetCurSel(), 2);
    }
    EXPECT_EQ(m_Parent.commands, expected);
    // A notification that names no tab is ignored.
    EXPECT_EQ(tabs.OnCommand(CGUIWindow::kCommandTabSelected, 7, 0, 0), 0);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(m_Parent.commands, expected);

    // Each state shows its picture; the tab's text is drawn centred in white.
    const CSkinElement& hover = g_GUISkin.m_Tab[CGUITab::kTabHover];
    (void)tabs.GetTab(0)->SetTabState(CGUITab::kTabHover);
    // The top-left piece starts at the left edge of the state's picture, so its U is the picture's
    // x divided by the atlas width.
    EXPECT_FLOAT_EQ(tabs.GetTab(0)->GetPiece(CGUIFrameWindow::kPieceTopLeft)->GetUV().m_fTopLeftU,
                    static_cast<float>(hover.x) / static_cast<float>(hover.atlasWidth));
    // Setting the state a tab already has answers 0.
    EXPECT_EQ(tabs.GetTab(0)->SetTabState(CGUITab::kTabHover), 0) << "the current state";
}

}  // namespace
