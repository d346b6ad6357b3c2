// The list box and the combo box on the recording renderer with a generated fixed-width font
// (glyphs 7 x 13, so lines lie 15 pixels apart): the ring of 100 lines, long lines, scrolling by
// the bar, the wheel and the arrows, the hit test of the mouse, the drawing of the selected and the
// cut lines, and the combo box's list opening, choosing and closing.
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "ui/font/GUIFont.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/GUIComboBox.h"
#include "ui/toolkit/GUIListBox.h"
#include "ui/toolkit/tests/ControlTestSupport.h"

namespace {

using toolkit_test::CCommandRecorder;
using toolkit_test::ControlsMouse;
using toolkit_test::ExpectRect;
using toolkit_test::ExpectUV;
using toolkit_test::MakeWindow;
using toolkit_test::RectOf;
using Command = CCommandRecorder::CCommand;

// The scroll ranges asserted below are the line count times this height, for example 100 lines x
// 15 = 1500. MakeList checks that the list worked out the same height, so a changed test font
// fails there and not in dozens of coordinates.
constexpr int kListLineHeight = 15;  // the font's 13 and 2

// One recorded draw of 28-byte pre-transformed vertices: its kind, first colour, bounding box and
// the v coordinates of its first and third vertex (top and bottom of a text quad).
struct CListDraw {
    // The two v values mean something on a text quad alone, where the first and third vertices are
    // opposite corners. They show which rows of the glyph picture were used, which the bounding
    // box cannot tell.
    D3DPRIMITIVETYPE type;
    std::uint32_t dwColour;
    float left, top, right, bottom;
    float vTop, vBottom;
};

// Lists and combo boxes are locals of each test body and take the font as a raw pointer. They are
// gone by the time TearDown releases the font, and a new test should keep that order.
class ListControlsTest : public toolkit_test::SkinnedControlsTest {
protected:
    void SetUp() override {
        SkinnedControlsTest::SetUp();
        // A fatal assertion inside a helper returns from the helper alone. The wrapper makes the
        // caller stop as well, here and wherever MakeList or AddLines is called.
        ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
        std::vector<font_test::TestGlyph> glyphs;
        // Every printable ASCII character gets the same 7 x 13 glyph, so an expected position
        // never depends on which letters a line holds.
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
        ASSERT_TRUE(m_tree.WriteFile("Data/fixed.fnt", font_test::FontFileBytes(glyphs)));
        m_pFont = std::make_unique<CGUIFont>(&m_renderer, nullptr);
        ASSERT_EQ(m_pFont->Load(m_tree.NativePath("Data/fixed.fnt").c_str(), "Dodum", 13, 1), 1);
    }
    void TearDown() override {
        // The font was built on m_renderer, so it is released before the base fixture takes down
        // its own set-up.
        m_pFont.reset();
        SkinnedControlsTest::TearDown();
    }
    // A list in the font, created as a child of the parent with the id 33.
    void MakeList(CGUIListBox& list, CGUIWindow& parent, CRectangle rc, DWORD dwStyle = 0) {
        (void)list.SetFont(m_pFont.get());
        ASSERT_EQ(list.Create("", dwStyle, &rc, &parent, 33, &m_renderer), 1);
        // The expected click rows and line rectangles are worked out for 15 pixels a line, so a
        // list that derived another height stops the test here.
        ASSERT_EQ(list.GetItemHeight(), kListLineHeight);
    }
    // The expected index is the line's number until the ring is full and 99 from then on. This
    // holds when the list already contains nFirst lines, or is full: after 101 lines, a call with
    // 101 and 150 expects 99 each time.
    static void AddLines(CGUIListBox& list, int nFirst, int nCount) {
        for (int i = nFirst; i < nFirst + nCount; ++i)
            ASSERT_EQ(list.AddString(("line " + std::to_string(i)).c_str()), std::min(i, 99));
    }
    // The draws of 28-byte vertices recorded from index nFirst on.
    std::vector<CListDraw> DrawsSince(std::size_t nFirst) const {
        std::vector<CListDraw> draws;
        for (std::size_t i = nFirst; i < m_pLog->DrawCount(); ++i) {
            const platform::d3d::CDrawRecord& d = m_pLog->Draw(i);
            // Four vertices are the least that a quad has, and the third one is read below at byte
            // 2 x 28 + 24. Draws with another stride have another layout and would be misread.
            if (d.nStride != 28 || d.nVertices < 4) continue;
            // The box starts inside out, with its minima at 1e9 and its maxima at -1e9, so the
            // first vertex replaces all four sides.
            CListDraw out{d.type, 0, 1e9f, 1e9f, -1e9f, -1e9f, 0.0f, 0.0f};
            // A 28-byte vertex holds x, y, z and rhw in bytes 0 to 15, the colour at 16, u at 20
            // and v at 24. The values are copied out with memcpy because the record keeps plain
            // bytes.
            std::memcpy(&out.dwColour, d.upVertices.data() + 16, sizeof out.dwColour);
            std::memcpy(&out.vTop, d.upVertices.data() + 24, sizeof out.vTop);
            std::memcpy(&out.vBottom, d.upVertices.data() + 2 * 28 + 24, sizeof out.vBottom);
            for (std::size_t k = 0; k < d.nVertices; ++k) {
                float x = 0.0f, y = 0.0f;
                std::memcpy(&x, d.upVertices.data() + k * 28, sizeof x);
                std::memcpy(&y, d.upVertices.data() + k * 28 + 4, sizeof y);
                out.left = std::min(out.left, x);
                out.right = std::max(out.right, x);
                out.top = std::min(out.top, y);
                out.bottom = std::max(out.bottom, y);
            }
            draws.push_back(out);
        }
        return draws;
    }
    // Renders the window in one scene and returns the draws it made.
    std::vector<CListDraw> RenderDraws(CGUIWindow& window) {
        // The log keeps growing over the whole test. Noting its length before the scene leaves the
        // draws of earlier frames out of the result.
        const std::size_t nFirst = m_pLog->DrawCount();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(window.Render(&m_renderer), 0);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return DrawsSince(nFirst);
    }
    // The text quads (triangle fans) among the draws.
    static std::vector<CListDraw> TextQuads(const std::vector<CListDraw>& draws) {
        // The quads keep their draw order, so for a list the index counts the visible lines from
        // the top. The tests rely on this when they take quads[0] as the first line shown.
        std::vector<CListDraw> quads;
        for (const CListDraw& d : draws)
            if (d.type == D3DPT_TRIANGLEFAN) quads.push_back(d);
        return quads;
    }
    // Other strips can be part of the same frame, so the colour is what picks out the selection
    // bar. Passing another colour would find other fills.
    static std::vector<CListDraw> FillsOf(const std::vector<CListDraw>& draws, std::uint32_t dwColour) {
        std::vector<CListDraw> fills;
        for (const CListDraw& d : draws)
            if (d.type == D3DPT_TRIANGLESTRIP && d.dwColour == dwColour) fills.push_back(d);
        return fills;
    }

    platform::testing::TempInstallTree m_tree;
    std::unique_ptr<CGUIFont> m_pFont;
};

std::string LineText(const CGUIListBox& list, int nIndex) {
    const char* sz = list.GetLineText(nIndex);
    return sz != nullptr ? sz : "(null)";
}

// The wheel message carries its signed delta in the high word. Going through 16 unsigned bits
// stops the sign from spreading: -120 becomes 0xFF88 and then 0xFF880000, with the low word (keys
// held) left at zero.
WPARAM WheelDelta(int nDelta) {
    return static_cast<WPARAM>(static_cast<unsigned>(static_cast<std::uint16_t>(nDelta)) << 16);
}

TEST_F(ListControlsTest, TheHundredAndFirstLineDropsTheOldestAndTheIndicesStay) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIListBox list;
    ASSERT_NO_FATAL_FAILURE(MakeList(list, parent, {0, 0, 200, 100}));
    ASSERT_NO_FATAL_FAILURE(AddLines(list, 0, 100));
    EXPECT_EQ(list.SetCurSel(5), 1);
    EXPECT_EQ(list.AddString("line 100"), 99);
    EXPECT_EQ(list.GetCount(), 100);
    EXPECT_EQ(LineText(list, 0), "line 1");
    EXPECT_EQ(LineText(list, 99), "line 100");
    EXPECT_EQ(list.GetCurSel(), 5) << "the selection index is not moved with the lines";
    EXPECT_EQ(LineText(list, list.GetCurSel()), "line 6");
    int nMin = -1, nMax = -1;
    (void)list.GetScrollBar().GetRange(&nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    // The range is the height of the whole content, with no visible page subtracted. The tests
    // below use the same rule: 20 lines give 300.
    EXPECT_EQ(nMax, 100 * kListLineHeight);

    // Around the ring more than once: still the newest hundred, oldest first.
    ASSERT_NO_FATAL_FAILURE(AddLines(list, 101, 150));
    EXPECT_EQ(list.GetCount(), 100);
    EXPECT_EQ(LineText(list, 0), "line 151");
    EXPECT_EQ(LineText(list, 57), "line 208");
    EXPECT_EQ(LineText(list, 99), "line 250");
    EXPECT_EQ(LineText(list, -1), "(null)");
    EXPECT_EQ(LineText(list, 100), "(null)");

    // FindString: exact and case-sensitive, the first match; a miss keeps the selection.
    EXPECT_EQ(list.AddColorString("line 200", 255, 0, 0), 99);  // "line 200" now at 48 and 99
    EXPECT_EQ(list.FindString("line 200"), 48);
    EXPECT_EQ(list.GetCurSel(), 48);
    EXPECT_EQ(list.FindString("LINE 201"), -1);
    EXPECT_EQ(list.FindString("line 20"), -1);
    EXPECT_EQ(list.GetCurSel(), 48);
    // An index outside the lines is refused with 0 and leaves the selection alone. -1 is therefore
    // no way to clear it; ResetContent below does that.
    EXPECT_EQ(list.SetCurSel(-1), 0);
    EXPECT_EQ(list.SetCurSel(100), 0);
    EXPECT_EQ(list.GetCurSel(), 48);

    EXPECT_EQ(list.ResetContent(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurSel(), -1);
    (void)list.GetScrollBar().GetRange(&nMin, &nMax);
    EXPECT_EQ(nMax, 0);
    EXPECT_EQ(list.GetScrollBar().GetPos(), 0);
    EXPECT_EQ(list.GetScrollBar().IsEnabled(), 0);
    EXPECT_EQ(list.SetCurSel(0), 0);
    // Selecting by SetCurSel or FindString, adding lines and emptying the list send the parent
    // nothing. The notifications tested further down come from the mouse.
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(ListControlsTest, LongLinesAreCutAt511BytesOnACharacterBoundary) {
    CIMEInput ime;
    ime.m_nCodePage = 949;
    GUI::g_pIMEInput = &ime;
    const std::string hangul = "\xB0\xA1";  // one two-byte character of code page 949
    struct Case {
        const char* szWhat;
        std::string text;
        std::string expected;
    };
    // The limit is 511 bytes. After 510 letters a two-byte character would end at byte 512, so
    // both its bytes go and 510 remain; after 509 it ends exactly at 511 and stays. Of 300 such
    // characters 255 fit, which is 510 bytes, since the next would end at 512.
    const Case cases[] = {
        {"511 bytes are kept", std::string(511, 'A'), std::string(511, 'A')},
        {"600 bytes are cut to 511", std::string(600, 'B'), std::string(511, 'B')},
        {"a character across the cut goes whole", std::string(510, 'A') + hangul + "CC", std::string(510, 'A')},
        {"a character ending at the cut stays", std::string(509, 'A') + hangul + "CC",
         std::string(509, 'A') + hangul},
        {"two-byte characters all the way", toolkit_test::Repeated(hangul, 300), toolkit_test::Repeated(hangul, 255)},
    };
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIListBox list;
    ASSERT_NO_FATAL_FAILURE(MakeList(list, parent, {0, 0, 200, 100}));
    // All cases go into one list, so each is looked up by the index that its own add returned.
    for (const Case& c : cases) {
        const int nIndex = list.AddColorString(c.text.c_str(), 10, 20, 30);
        EXPECT_EQ(LineText(list, nIndex), c.expected) << c.szWhat;
    }
    EXPECT_EQ(LineText(list, list.AddString(nullptr)), "") << "no text is the empty line";
}

// Each step one message on a list at (10, 20) to (210, 120) with five lines and no scrolling: its
// result, the selection after it and the notification it sent, if any.
TEST_F(ListControlsTest, OnlyAPositionOnALineSelectsOrNotifies) {
    // The steps share one list and run in order, so a step that selects nothing expects the
    // selection left by the step before it. A command holds the notification, the sender's id, the
    // line index and a zero.
    struct Step {
        const char* szWhat;
        ControlsMouse m;
        int nResult;
        int nSelection;
        std::vector<Command> commands;
    };
    const Step steps[] = {
        {"a move over line 0 only tells", {WM_MOUSEMOVE, 50, 30}, 2, -1, {{768, 33, 0, 0}}},
        {"a press on line 1 selects it first", {WM_LBUTTONDOWN, 50, 40}, 2, 1, {{769, 33, 1, 0}}},
        {"a double click on line 2", {WM_LBUTTONDBLCLK, 50, 55}, 2, 2, {{770, 33, 2, 0}}},
        {"the last pixel row of line 4", {WM_LBUTTONDOWN, 50, 97}, 2, 4, {{769, 33, 4, 0}}},
        {"below the last line: consumed, nothing else", {WM_LBUTTONDOWN, 50, 98}, 2, 4, {}},
        {"the list's top pixel row", {WM_LBUTTONDOWN, 50, 20}, 2, 4, {}},
        {"the third pixel row: still above line 0", {WM_LBUTTONDOWN, 50, 22}, 2, 4, {}},
        {"the fourth pixel row is line 0", {WM_LBUTTONDOWN, 50, 23}, 2, 0, {{769, 33, 0, 0}}},
        {"the scroll bar's column never selects", {WM_LBUTTONDOWN, 193, 40}, 2, 0, {}},
        {"a move on the column tells nothing", {WM_MOUSEMOVE, 210, 40}, 2, 0, {}},
        {"left of the column is a line again", {WM_LBUTTONDOWN, 192, 40}, 2, 1, {{769, 33, 1, 0}}},
        {"outside the list", {WM_LBUTTONDOWN, 300, 40}, 0, 1, {}},
        {"a move outside", {WM_MOUSEMOVE, 50, 121}, 0, 1, {}},
    };
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIListBox list;
    ASSERT_NO_FATAL_FAILURE(MakeList(list, parent, {10, 20, 210, 120}));
    ASSERT_NO_FATAL_FAILURE(AddLines(list, 0, 5));
    (void)list.Render(nullptr);
    for (const Step& step : steps) {
        // The recorder collects without end, so it is emptied before each message to show what
        // that message alone sent.
        parent.commands.clear();
        EXPECT_EQ(Send(list, step.m), step.nResult) << step.szWhat;
        EXPECT_EQ(list.GetCurSel(), step.nSelection) << step.szWhat;
        EXPECT_EQ(parent.commands, step.commands) << step.szWhat;
    }

    // Style 0x100 leaves the mouse to the base; style 0x200 has no column.
    CGUIListBox noSelection, noBar;
    ASSERT_NO_FATAL_FAILURE(MakeList(noSelection, parent, {10, 20, 210, 120}, CGUIListBox::kStyleNoSelection));
    ASSERT_NO_FATAL_FAILURE(MakeList(noBar, parent, {10, 20, 210, 120}, CGUIListBox::kStyleNoScrollBar));
    for (CGUIListBox* pList : {&noSelection, &noBar}) {
        ASSERT_NO_FATAL_FAILURE(AddLines(*pList, 0, 5));
        (void)pList->Render(nullptr);
    }
    parent.commands.clear();
    (void)noSelection.SetFocus(true);
    EXPECT_EQ(Send(noSelection, {WM_LBUTTONDOWN, 50, 40}), 1) << "the base's answer for a focused window";
    EXPECT_EQ(noSelection.GetCurSel(), -1);
    // x 205 lies in the column that refused the press on the first list. Without a bar the line
    // reaches across it, and (40 - 22) / 15 rounded up gives index 1 again.
    EXPECT_EQ(Send(noBar, {WM_LBUTTONDOWN, 205, 40}), 2);
    EXPECT_EQ(noBar.GetCurSel(), 1);
    EXPECT_EQ(parent.commands, (std::vector<Command>{{769, 33, 1, 0}}));
    EXPECT_TRUE(noBar.GetScrollBar().GetChildren().empty()) << "no scroll bar made";
    (void)list.Enable(0);
    EXPECT_EQ(Send(list, {WM_LBUTTONDOWN, 50, 40}), 1) << "a disabled list takes nothing";
    // Selection 1 is what the last selecting step above left; the press on the disabled list at
    // the same line neither changed nor cleared it.
    EXPECT_EQ(list.GetCurSel(), 1);
}

// A list of 100 lines 200 high: the bar is 198 long with a track of 152 and a thumb of
// trunc(198 / 1500 x 152) = 20; the bottom puts the thumb at 23 + 132, so the offset is
// trunc(132 / 152 x 1500) = 1302 and line 99 shows from 185 to 198.
TEST_F(ListControlsTest, ScrollingToTheLastLineShowsTheNewestLines) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIListBox list, noBar;
    ASSERT_NO_FATAL_FAILURE(MakeList(list, parent, {0, 0, 200, 200}));
    ASSERT_NO_FATAL_FAILURE(MakeList(noBar, parent, {0, 0, 200, 200}, CGUIListBox::kStyleNoScrollBar));
    ASSERT_NO_FATAL_FAILURE(AddLines(list, 0, 100));
    ASSERT_NO_FATAL_FAILURE(AddLines(noBar, 0, 100));
    (void)list.Render(nullptr);
    (void)noBar.Render(nullptr);
    ExpectRect(RectOf(list.GetScrollBar()), 178, 1, 199, 199, "the bar along the right edge");
    EXPECT_EQ(list.GetScrollBar().GetID(), 10);

    EXPECT_EQ(list.ScrollTo(CGUIListBox::kScrollToLast), 1);
    EXPECT_EQ(list.GetScrollBar().GetPos(), 1302);
    EXPECT_EQ(Send(list, {WM_LBUTTONDOWN, 50, 195}), 2);
    EXPECT_EQ(list.GetCurSel(), 99);
    EXPECT_EQ(list.ScrollTo(CGUIListBox::kScrollToFirst), 1);
    EXPECT_EQ(Send(list, {WM_LBUTTONDOWN, 50, 195}), 2);
    EXPECT_EQ(list.GetCurSel(), 12) << "(195 - 2) / 15 rounded up is line 13, index 12";

    // With no bar there is nothing to scroll, so ScrollTo answers 0 and the same press as above
    // finds index 12, as it does at the top.
    EXPECT_EQ(noBar.ScrollTo(CGUIListBox::kScrollToLast), 0);
    EXPECT_EQ(Send(noBar, {WM_LBUTTONDOWN, 50, 195}), 2);
    EXPECT_EQ(noBar.GetCurSel(), 12) << "without a bar the list never scrolls";
    // Both lists have the id 33 and the same parent. The first two entries come from the list with
    // the bar, the last from the one without.
    EXPECT_EQ(parent.commands, (std::vector<Command>{{769, 33, 99, 0}, {769, 33, 12, 0}, {769, 33, 12, 0}}));
}

// 20 lines in a list 100 high: range 300, bar 98 long, track 52, thumb 16. Each step sets the
// position p asked for; the thumb goes to trunc(52 x p / 300) and the offset read back is
// trunc(thumb / 52 x 300).
TEST_F(ListControlsTest, TheWheelAndTheArrowsScrollByOneLine) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIListBox list;
    ASSERT_NO_FATAL_FAILURE(MakeList(list, parent, {0, 0, 200, 100}));
    ASSERT_NO_FATAL_FAILURE(AddLines(list, 0, 20));
    (void)list.Render(nullptr);
    CGUIScrollBar& bar = list.GetScrollBar();
    // The same message scrolls once the list has the focus, so the answer 0 and the unmoved bar
    // are due to the missing focus.
    EXPECT_EQ(list.MsgProc(WM_MOUSEWHEEL, WheelDelta(-120), 0), 0);
    EXPECT_EQ(bar.GetPos(), 0) << "the wheel needs the focus";
    (void)list.SetFocus(true);
    // Each step asks for the position last read back plus or minus 15, not for a multiple of 15.
    // Asking 15 moves the thumb to trunc(52 x 15 / 300) = 2, which reads back as trunc(2 / 52 x
    // 300) = 11. The next step asks 11 + 15 = 26, gets thumb 4 and reads 23. Reordering the steps
    // changes every expected number after them.
    struct Step {
        const char* szWhat;
        int nWheel;   // 0: the arrow below
        ControlsMouse arrow;
        int nPos;
    };
    // The bar lies at (178, 1) to (199, 99): its arrows at y 1 to 24 and 76 to 99.
    const Step steps[] = {
        {"wheel down: 15 asked", -120, {}, 11},
        {"wheel down: 26 asked", -120, {}, 23},
        {"wheel up: 8 asked", 120, {}, 5},
        {"the bottom arrow: 20 asked", 0, {WM_LBUTTONDOWN, 190, 90}, 17},
        {"the top arrow: 2 asked", 0, {WM_LBUTTONDOWN, 190, 10}, 0},
        {"the top arrow at the top", 0, {WM_LBUTTONDOWN, 190, 10}, 0},
    };
    for (const Step& step : steps) {
        if (step.nWheel != 0) {
            (void)list.MsgProc(WM_MOUSEWHEEL, WheelDelta(step.nWheel), 0);
        } else {
            // The press is followed by a release at the same point, so each arrow step is one
            // complete click and the next step does not start with a button held down.
            EXPECT_EQ(Send(list, step.arrow), 2) << step.szWhat;
            (void)Send(list, {WM_LBUTTONUP, step.arrow.x, step.arrow.y});
        }
        EXPECT_EQ(bar.GetPos(), step.nPos) << step.szWhat;
    }
    // The bar of a list has the id 10. A command that names the sender 99 is answered with 0 and
    // does not scroll.
    EXPECT_EQ(list.OnCommand(257, 99, 0, 0), 0);
    EXPECT_EQ(bar.GetPos(), 0) << "another sender's arrow";
    EXPECT_TRUE(parent.commands.empty()) << "the arrows' clicks select no line";
    EXPECT_EQ(list.GetCurSel(), -1);
}

// PlaceLine is static and works from its arguments alone, so the edge cases need no list, font or
// frame. A line's top is the list's top + 2 + index x 15 - scroll, and its bottom lies 13 lower.
TEST_F(ListControlsTest, LinesArePlacedByTheScrollOffsetAndCutAtTheTop) {
    const CRectangle rcList(10, 20, 210, 120);
    struct Row {
        const char* szWhat;
        int nLine, nScroll;
        bool bScrollBar;
        bool bBelow, bShown;
        CRectangle rect;
        DWORD dwFormat;
    };
    const Row rows[] = {
        {"the first line", 0, 0, true, false, true, {12, 22, 186, 35}, 0x208},
        {"without the bar the text reaches further", 0, 0, false, false, true, {12, 22, 208, 35}, 0x208},
        {"the last line that fits is cut at the bottom", 6, 0, true, false, true, {12, 112, 186, 120}, 0x208},
        {"a line starting at the bottom edge", 0, -98, true, false, true, {12, 120, 186, 120}, 0x208},
        {"a line starting below the bottom ends the lines", 7, 0, true, true, false, {}, 0},
        {"a line scrolled partly above the top shows its lower part", 1, 20, true, false, true, {12, 21, 186, 30},
         0x288},
        {"a line starting at the top edge is no cut line", 0, 2, true, false, true, {12, 21, 186, 33}, 0x208},
        {"a line scrolled wholly above the top is not drawn", 0, 15, true, false, false, {}, 0},
    };
    for (const Row& row : rows) {
        const CListLinePlace place = CGUIListBox::PlaceLine(row.nLine, 15, rcList, row.nScroll, row.bScrollBar);
        // A line above the top and a line below the bottom are both not shown, but bBelow is set
        // for the second alone. Lines after a hidden upper one may still be visible, while none
        // can follow one that lies below.
        EXPECT_EQ(place.bBelow, row.bBelow) << row.szWhat;
        EXPECT_EQ(place.bShown, row.bShown) << row.szWhat;
        if (!row.bShown) continue;
        ExpectRect(place.rect, row.rect.left, row.rect.top, row.rect.right, row.rect.bottom, row.szWhat);
        EXPECT_EQ(place.dwFormat, row.dwFormat) << row.szWhat;
    }
}

// Ten lines of one text in a list at (10, 20) to (210, 120), scrolled by 8 (SetPos (10): the thumb
// moves by trunc(52 x 10 / 150) = 3, read back as trunc(3 / 52 x 150) = 8): line 0 is cut to
// (12, 21) to (186, 27), line 1 selected at (12, 29) to (186, 42), line 2 at (12, 44) to (186, 57).
TEST_F(ListControlsTest, TheSelectedLineIsInvertedOnTheBarAndACutLineShowsItsLowerPart) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIListBox list;
    ASSERT_NO_FATAL_FAILURE(MakeList(list, parent, {10, 20, 210, 120}));
    const int colours[][3] = {{255, 255, 255}, {10, 20, 30}, {0, 128, 255}};
    for (int i = 0; i < 10; ++i) {
        // The first three lines differ in colour so that the cut, the selected and the plain line
        // can be told apart; the seven after them reuse the third colour.
        const int* c = colours[std::min(i, 2)];
        ASSERT_EQ(list.AddColorString("Line", c[0], c[1], c[2]), i);
    }
    ASSERT_EQ(list.SetCurSel(1), 1);
    ASSERT_EQ(list.GetScrollBar().SetPos(10), 1);
    // The offset read back, 8, is the one that places the lines. Working out the rectangles below
    // from the 10 asked for would put each of them two pixels off.
    ASSERT_EQ(list.GetScrollBar().GetPos(), 8);

    const std::vector<CListDraw> draws = RenderDraws(list);
    const std::vector<CListDraw> fills = FillsOf(draws, CGUIListBox::kSelectionColour);
    ASSERT_EQ(fills.size(), 1u) << "one selection bar";
    EXPECT_FLOAT_EQ(fills[0].left, 12.0f);
    EXPECT_FLOAT_EQ(fills[0].top, 29.0f);
    EXPECT_FLOAT_EQ(fills[0].right, 186.0f);
    EXPECT_FLOAT_EQ(fills[0].bottom, 42.0f);

    // Lines 0 to 7 show: line 6 from 104 to 117, line 7 the one row from 119 to the bottom at 120.
    const std::vector<CListDraw> quads = TextQuads(draws);
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_FLOAT_EQ(quads[7].top, 118.5f);
    EXPECT_FLOAT_EQ(quads[7].bottom, 119.5f);
    const CListDraw& cut = quads[0];
    const CListDraw& selected = quads[1];
    const CListDraw& plain = quads[2];
    EXPECT_EQ(cut.dwColour, 0xFFFFFFFFu);
    EXPECT_EQ(selected.dwColour, 0xFFF5EBE1u) << "(255 - 10, 255 - 20, 255 - 30)";
    EXPECT_EQ(plain.dwColour, 0xFF0080FFu);
    EXPECT_FLOAT_EQ(cut.top, 20.5f) << "cut at the list's top + 1 (less the half pixel)";
    EXPECT_FLOAT_EQ(cut.bottom, 26.5f);
    EXPECT_FLOAT_EQ(selected.top, 28.5f);
    EXPECT_FLOAT_EQ(plain.top, 43.5f);
    EXPECT_FLOAT_EQ(plain.bottom, 56.5f);
    // The same text from the same cache entry: the cut line shows the lower part of the glyphs.
    EXPECT_FLOAT_EQ(cut.vBottom, plain.vBottom);
    EXPECT_GT(cut.vTop, plain.vTop);
    // The selection changes the colour of the text, not the part of the glyphs that is shown.
    EXPECT_FLOAT_EQ(selected.vTop, plain.vTop);

    // A white selected line is drawn black.
    ASSERT_EQ(list.SetCurSel(0), 1);
    const std::vector<CListDraw> again = TextQuads(RenderDraws(list));
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].dwColour, 0xFF000000u);

    // Hidden: nothing drawn; disabled: the disabled picture.
    (void)list.SetState(CGUIWindow::kStateHidden);
    // A hidden window answers 3 where a drawn one answers 0, which is why RenderDraws, expecting
    // 0, is not used here.
    EXPECT_EQ(list.Render(&m_renderer), 3);
    (void)list.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(list.Enable(0), 1);
    // The disabled picture has the same size as the normal one and lies 12 texels lower in the
    // atlas, so the two checks differ in v alone.
    ExpectUV(list.GetPiece(5)->GetUV(), 12, 12, 17, 17, 512, "the list's disabled corner");
    EXPECT_EQ(list.Enable(1), 1);
    ExpectUV(list.GetPiece(5)->GetUV(), 12, 0, 17, 5, 512, "the list's normal corner");
}

// The combo box at (10, 10), 150 wide, its list down to 110: the field (10, 10) to (160, 36), the
// drop button from x 137, the list's lines from y 38 on, 15 apart.
TEST_F(ListControlsTest, TheComboBoxOpensChoosesAndClosesItsList) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIComboBox combo;
    (void)combo.GetList().SetFont(m_pFont.get());
    // The rectangle given to Create covers the field and the open list together. The field keeps
    // the upper 26 pixels and the list gets the remaining 74, from y 36 to 110. The children's
    // rectangles below are relative to the combo box: the button's 127 is 137 on the screen.
    CRectangle rc(10, 10, 160, 110);
    ASSERT_EQ(combo.Create("", 0, &rc, &parent, 44, &m_renderer), 1);
    ExpectRect(RectOf(combo), 10, 10, 160, 36, "the field");
    ExpectRect(RectOf(combo.GetDropButton()), 127, 0, 150, 26, "the drop button");
    ExpectRect(RectOf(combo.GetList()), 0, 26, 150, 100, "the list");
    EXPECT_EQ(combo.GetDropButton().GetID(), 10);
    EXPECT_EQ(combo.GetList().GetID(), 20);
    EXPECT_EQ(combo.GetList().IsVisible(), 0);
    for (const char* sz : {"Alpha", "Beta", "Gamma"}) (void)combo.AddString(sz);
    (void)combo.Render(nullptr);

    struct Step {
        const char* szWhat;
        ControlsMouse m;
        bool bListShown;
        int nSelection;
        const char* szField;
    };
    // Hovering moves the list's selection but leaves the field's text; a click on a line copies
    // the text and closes the list. Closing in another way puts the selection back on the field's
    // line, here from 2 or 0 to "Beta" at 1. The drop button opens on its release, the field on
    // the press. The lines are hit as in a list with its top at 36: y 58 gives (58 - 38) / 15,
    // rounded up to 2, index 1.
    const Step steps[] = {
        {"press the drop button", {WM_LBUTTONDOWN, 150, 20}, false, -1, ""},
        {"its release opens the list", {WM_LBUTTONUP, 150, 20}, true, -1, ""},
        {"hover line 0", {WM_MOUSEMOVE, 50, 43}, true, 0, ""},
        {"hover line 1", {WM_MOUSEMOVE, 50, 58}, true, 1, ""},
        {"hover line 2", {WM_MOUSEMOVE, 50, 70}, true, 2, ""},
        {"click line 1", {WM_LBUTTONDOWN, 50, 58}, false, 1, "Beta"},
        {"a click on the field opens", {WM_LBUTTONDOWN, 50, 20}, true, 1, "Beta"},
        {"hover line 2 again", {WM_MOUSEMOVE, 50, 70}, true, 2, "Beta"},
        {"a click outside closes and reselects the field's line", {WM_LBUTTONDOWN, 300, 300}, false, 1, "Beta"},
        {"the field opens again", {WM_LBUTTONDOWN, 50, 20}, true, 1, "Beta"},
        {"hover line 0 again", {WM_MOUSEMOVE, 50, 43}, true, 0, "Beta"},
        {"a second click on the field closes", {WM_LBUTTONDOWN, 60, 20}, false, 1, "Beta"},
    };
    for (const Step& step : steps) {
        (void)Send(combo, step.m);
        EXPECT_EQ(combo.GetList().IsVisible() != 0, step.bListShown) << step.szWhat;
        EXPECT_EQ(combo.GetCurSel(), step.nSelection) << step.szWhat;
        char sz[CGUIWindow::kTextSize];
        (void)combo.GetText(sz);
        EXPECT_STREQ(sz, step.szField) << step.szWhat;
        if (step.bListShown) {
            // An opened list has to hold the focus, since the wheel moves a list that is focused
            // and is ignored by one that is not.
            EXPECT_EQ(combo.GetList().IsFocused(), 1) << step.szWhat;
        }
    }
    // The parent sees the combo box's id 44 and its own notifications, 1280 for a hovered line and
    // 1281 for a chosen one, and not the inner list's 768 or 769. Opening, closing and the
    // reselection on closing add no entry.
    const std::vector<Command> want = {{1280, 44, 0, 0}, {1280, 44, 1, 0}, {1280, 44, 2, 0},
                                       {1281, 44, 1, 0}, {1280, 44, 2, 0}, {1280, 44, 0, 0}};
    EXPECT_EQ(parent.commands, want);

    (void)combo.Enable(0);
    EXPECT_EQ(Send(combo, {WM_LBUTTONDOWN, 50, 20}), 1) << "a disabled combo box takes nothing";
    EXPECT_EQ(combo.GetList().IsVisible(), 0);
    ExpectUV(combo.GetPiece(5)->GetUV(), 12, 12, 17, 17, 512, "the disabled field");
    // Disabling reaches the field's picture and its mouse handling, but is not passed down to the
    // children. Their own flags stay as they were.
    EXPECT_EQ(combo.GetDropButton().IsEnabled(), 1) << "the drop button keeps its state";
    EXPECT_EQ(combo.GetList().IsEnabled(), 1);
}

TEST_F(ListControlsTest, ComboSelectionSetsTheFieldWithoutNotifying) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIComboBox combo;
    CRectangle rc(10, 10, 160, 110);
    ASSERT_EQ(combo.Create("", 0, &rc, &parent, 44, &m_renderer), 1);
    for (const char* sz : {"Alpha", "Beta", "Gamma"}) (void)combo.AddString(sz);
    const auto field = [&] {
        char sz[CGUIWindow::kTextSize];
        (void)combo.GetText(sz);
        return std::string(sz);
    };
    struct Step {
        int nIndex;
        int nResult;
        int nSelection;
        const char* szField;
    };
    const Step steps[] = {
        {2, 1, 2, "Gamma"},
        {7, 0, 2, "Gamma"},  // beyond the lines: the current selection's text
        {-1, 0, 2, ""},      // negative: an empty field, the selection kept
        {0, 1, 0, "Alpha"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(combo.SetCurSel(step.nIndex), step.nResult) << step.nIndex;
        EXPECT_EQ(combo.GetCurSel(), step.nSelection) << step.nIndex;
        EXPECT_EQ(field(), step.szField) << step.nIndex;
    }
    EXPECT_STREQ(combo.GetItemText(1), "Beta");
    EXPECT_EQ(combo.GetItemText(3), nullptr);
    EXPECT_EQ(combo.ResetContent(), 0);
    EXPECT_EQ(field(), "Alpha") << "emptying the list keeps the field";
    EXPECT_EQ(combo.GetCurSel(), -1);
    // The index is refused as 7 was above, but now there is no current selection to take a text
    // from, so the field that had survived ResetContent becomes empty.
    EXPECT_EQ(combo.SetCurSel(0), 0);
    EXPECT_EQ(field(), "") << "no selection left";
    EXPECT_TRUE(parent.commands.empty());
}

// The field's text: (216, 222, 211) on the frame, white on the selection colour while focused, in
// (13, 13) to (135, 33).
TEST_F(ListControlsTest, TheFocusedComboBoxDrawsItsTextOnTheSelectionColour) {
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 400, 400);
    CGUIComboBox combo;
    (void)combo.SetFont(m_pFont.get());
    CRectangle rc(10, 10, 160, 110);
    // "Medium" comes from the text given to Create and is not a line of the list, so the field can
    // show a text that no selection stands behind.
    ASSERT_EQ(combo.Create("Medium", 0, &rc, &parent, 44, &m_renderer), 1);
    struct Row {
        bool bFocused;
        std::uint32_t dwText;
        std::size_t nFills;
    };
    // The unfocused row comes first and expects no fill in the selection colour, so the one found
    // in the second row is due to the focus.
    for (const Row& row : {Row{false, 0xFFD8DED3u, 0u}, Row{true, 0xFFFFFFFFu, 1u}}) {
        (void)combo.SetFocus(row.bFocused);
        const std::vector<CListDraw> draws = RenderDraws(combo);
        const std::vector<CListDraw> fills = FillsOf(draws, CGUIListBox::kSelectionColour);
        ASSERT_EQ(fills.size(), row.nFills) << row.bFocused;
        if (row.bFocused) {
            EXPECT_FLOAT_EQ(fills[0].left, 13.0f);
            EXPECT_FLOAT_EQ(fills[0].top, 13.0f);
            // The fill ends 2 pixels before the drop button, whose left edge is at x 137.
            EXPECT_FLOAT_EQ(fills[0].right, 135.0f);
            EXPECT_FLOAT_EQ(fills[0].bottom, 33.0f);
        }
        const std::vector<CListDraw> quads = TextQuads(draws);
        ASSERT_EQ(quads.size(), 1u) << "the field's text alone: the list is closed";
        EXPECT_EQ(quads[0].dwColour, row.dwText) << row.bFocused;
        EXPECT_FLOAT_EQ(quads[0].left, 12.5f);
        // The division is a whole-number one: 7 / 2 gives 3, so the text starts at 16 and its quad
        // at 15.5.
        EXPECT_FLOAT_EQ(quads[0].top, 15.5f) << "centred: 13 + (20 - 13) / 2, less the half pixel";
    }
}

}  // namespace
