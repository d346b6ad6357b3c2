// The skinned scroll bar on the recording renderer: its parts and pictures from "tex36", the
// range that disables it, positions and bad ranges, the drag with its widened grab, the
// accelerating wheel and the arrows' notifications.
#include <kv/win32/Message.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "ui/toolkit/SkinScrollBar.h"
#include "ui/toolkit/tests/ControlTestSupport.h"

namespace {

using toolkit_test::CCommandRecorder;
using toolkit_test::ControlsMouse;
using toolkit_test::ExpectRect;
using toolkit_test::ExpectUV;
using toolkit_test::MakeWindow;
using toolkit_test::RectOf;
using SkinBarCommand = CCommandRecorder::CCommand;

constexpr const char* kSkinBarAtlas = "UI\\Temp\\SkinBarAtlas.dds";
constexpr int kSkinBarId = 44;
constexpr int kVScroll = CGUIWindow::kCommandVScroll;

// Sets up the script variable and the atlas entry that a skinned bar looks its pictures up by, and
// a recording parent. The parent belongs to the fixture, so it outlives the bars, which are locals
// of the test bodies.
class SkinScrollBarTest : public toolkit_test::SkinnedControlsTest {
protected:
    void SetUp() override {
        SkinnedControlsTest::SetUp();
        ASSERT_TRUE(InitScript());
        // Has to run before a bar is made. The script sees doubled backslashes and stores single
        // ones, so the value equals kSkinBarAtlas, the name registered below.
        ASSERT_STREQ(RunScriptString("tex36 = 'UI\\\\Temp\\\\SkinBarAtlas.dds'"), "::PROCESS SUCCESS");
        ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
        auto* pTexture = new CTexture;
        // One pixel is enough, because the tests compare texture coordinates and indices, never
        // colours. The coordinates are still expected in a 512-pixel atlas.
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        ASSERT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, kSkinBarAtlas, ""), 0);
        MakeWindow(m_Parent, 0, 0, 400, 400);
        // The wheel's growing step belongs to the class and not to a bar, so without a reset a
        // test would start with the step an earlier one left behind. TearDown resets it again for
        // the tests that follow.
        CSkinScrollBar::ResetWheelSteps();
    }
    void TearDown() override {
        CSkinScrollBar::ResetWheelSteps();
        SkinnedControlsTest::TearDown();
    }
    // A vertical bar of 16 x 200 at (100, 50) in the parent: on the screen (100..116, 50..250).
    void MakeBar(CSkinScrollBar& bar, DWORD dwStyle = CSkinScrollBar::kStyleVertical) {
        CRectangle rc(100, 50, 116, 250);
        ASSERT_EQ(bar.Create("bar", dwStyle, &rc, &m_Parent, kSkinBarId, &m_renderer), 1);
    }
    // Relative to the bar, so 0 is the bar's top edge, which lies at 50 on the screen.
    static int ThumbTop(CSkinScrollBar& bar) { return RectOf(bar.GetThumb()).top; }
    static int ThumbHeight(CSkinScrollBar& bar) {
        const CRectangle rc = RectOf(bar.GetThumb());
        return rc.bottom - rc.top;
    }
    // A wheel message of the delta, anywhere.
    static int Wheel(CSkinScrollBar& bar, int nDelta) {
        // A wheel message carries its delta in the high word. Cutting it to 16 bits before the
        // shift keeps a negative sign from spreading: -120 becomes 0xFF88 and then 0xFF880000.
        const auto wParam =
            static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(nDelta)) << 16);
        // The point (300, 300) is far outside the bar, yet an enabled bar takes the message: the
        // wheel does not depend on where the mouse is.
        return bar.MsgProc(WM_MOUSEWHEEL, wParam, toolkit_test::MouseAt(300, 300));
    }

    CCommandRecorder m_Parent;
};

TEST_F(SkinScrollBarTest, AVerticalBarHasItsThumbTrackAndArrowsFromTheAtlas) {
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    EXPECT_EQ(bar.IsEnabled(), 0) << "made with the range (0, 0)";
    EXPECT_EQ(bar.GetThumb().IsEnabled(), 0);
    int nMinimum = -1, nMaximum = -1;
    EXPECT_EQ(bar.GetRange(&nMinimum, &nMaximum), 1);
    EXPECT_EQ(nMinimum, 0);
    EXPECT_EQ(nMaximum, 0);
    EXPECT_NE(bar.GetTextureIndex(), -1);
    ExpectUV(bar.GetUV(), 274, 341, 290, 362, 512, "track");
    // With an empty range the thumb fills the whole bar; there are no arrows to leave room for,
    // since they lie outside it.
    ExpectRect(RectOf(bar.GetThumb()), 0, 0, 16, 200, "thumb");
    EXPECT_EQ(bar.GetThumb().GetID(), CSkinScrollBar::kThumbId);
    EXPECT_EQ(bar.GetThumb().GetBorderWidth(), 1);
    EXPECT_EQ(bar.GetThumb().GetBorderHeight(), 1);
    EXPECT_STREQ(bar.GetThumb().GetPicture().file, kSkinBarAtlas);
    // The grip stands at (bottom of the thumb's first rectangle) / 24 + 24.
    ExpectRect(RectOf(bar.GetThumb().GetGrip()), 4, 32, 12, 46, "grip");
    // The grip has the same 8 x 14 pixels in the layout and in the atlas, so it is drawn unscaled.
    // Its top of 32 is the thumb's 200 / 24 = 8 in whole numbers, plus 24.
    ExpectUV(bar.GetThumb().GetGrip().GetUV(), 294, 345, 302, 359, 512, "grip");
    EXPECT_NE(bar.GetThumb().GetGrip().GetTextureIndex(), -1);
    // The arrows sit beyond the bar's ends, 17 pixels above its top and below its bottom, in
    // negative and overlong coordinates. Shortening the bar to make room for them would change the
    // sums of the tests below.
    ExpectRect(RectOf(bar.GetUpArrow()), 0, -17, 16, 0, "up arrow");
    ExpectRect(RectOf(bar.GetDownArrow()), 0, 200, 16, 217, "down arrow");
    EXPECT_EQ(bar.GetUpArrow().GetID(), CSkinScrollBar::kUpArrowId);
    EXPECT_EQ(bar.GetDownArrow().GetID(), CSkinScrollBar::kDownArrowId);
    struct Row {
        CImageButton* pArrow;
        int nState, x, y;
    };
    // The three states are stacked 18 pixels apart, at 309, 327 and 345, one pixel more than a
    // picture's height of 17. The down arrow uses the same rows, 17 pixels further right.
    const Row rows[] = {{&bar.GetUpArrow(), 0, 239, 309},   {&bar.GetUpArrow(), 1, 239, 327},
                        {&bar.GetUpArrow(), 2, 239, 345},   {&bar.GetDownArrow(), 0, 256, 309},
                        {&bar.GetDownArrow(), 1, 256, 327}, {&bar.GetDownArrow(), 2, 256, 345}};
    for (const Row& row : rows) {
        const CSkinElement& e = row.pArrow->GetPicture(row.nState);
        const std::string what =
            "arrow " + std::to_string(row.pArrow->GetID()) + " state " + std::to_string(row.nState);
        EXPECT_STREQ(e.file, kSkinBarAtlas) << what;
        EXPECT_EQ(e.x, row.x) << what;
        EXPECT_EQ(e.y, row.y) << what;
        EXPECT_EQ(e.width, 16) << what;
        EXPECT_EQ(e.height, 17) << what;
    }
    EXPECT_EQ(bar.GetUpArrow().GetPicture(3).file[0], '\0') << "the disabled pictures stay empty";

    // Without the vertical style only the bare window is made.
    CSkinScrollBar bare;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bare, 0));
    // A null parent shows that the part was never created; the object itself exists as a member of
    // the bar in either case.
    EXPECT_EQ(bare.GetThumb().GetParent(), nullptr);
    EXPECT_EQ(bare.GetUpArrow().GetParent(), nullptr);
    EXPECT_EQ(bare.GetTextureIndex(), -1);
    EXPECT_EQ(bare.IsEnabled(), 0);
}

// The boundary is the bar's length of 200: a span of exactly 200 enables the bar, 199 does not. A
// refused range is stored as (0, 0), and the thumb fills the bar.
TEST_F(SkinScrollBarTest, ARangeShorterThanTheBarDisablesItAndALongerOneSizesTheThumb) {
    struct Row {
        const char* szWhat;
        int nMinimum, nMaximum;
        int nResult, nEnabled, nStoredMinimum, nStoredMaximum, nThumbHeight;
    };
    // The thumb is 200 x 200 / span pixels high: 100 for 400, 50 for the 800 from -600 to 200. The
    // widest range gives 40000 / 4294967295, which truncates to 0, and its span does not fit an
    // int.
    const Row rows[] = {
        {"content shorter than the bar", 0, 100, 0, 0, 0, 0, 200},
        {"twice the bar", 0, 400, 1, 1, 0, 400, 100},
        {"exactly the bar", 50, 250, 1, 1, 50, 250, 200},
        {"one pixel short", 0, 199, 0, 0, 0, 0, 200},
        {"reversed", 400, 0, 0, 0, 0, 0, 200},
        {"the widest range", INT_MIN, INT_MAX, 1, 1, INT_MIN, INT_MAX, 0},
        {"a negative start", -600, 200, 1, 1, -600, 200, 50},
    };
    for (const Row& row : rows) {
        CSkinScrollBar bar;
        ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
        EXPECT_EQ(bar.SetRange(row.nMinimum, row.nMaximum), row.nResult) << row.szWhat;
        EXPECT_EQ(bar.IsEnabled(), row.nEnabled) << row.szWhat;
        EXPECT_EQ(bar.GetThumb().IsEnabled(), row.nEnabled) << row.szWhat;
        // Starts at 1, a value that no row stores, so a GetRange that wrote nothing would be
        // noticed.
        int nMinimum = 1, nMaximum = 1;
        (void)bar.GetRange(&nMinimum, &nMaximum);
        EXPECT_EQ(nMinimum, row.nStoredMinimum) << row.szWhat;
        EXPECT_EQ(nMaximum, row.nStoredMaximum) << row.szWhat;
        EXPECT_EQ(ThumbHeight(bar), row.nThumbHeight) << row.szWhat;
        EXPECT_EQ(RectOf(bar.GetThumb()).left, 0) << row.szWhat;
        // The thumb's look has to follow the bar's enabled state, since SetRange is the only call
        // made after the bar was created.
        EXPECT_EQ(bar.GetThumb().GetButtonState(),
                  row.nEnabled != 0 ? CGUIButton::kButtonNormal : CGUIButton::kButtonDisabled)
            << row.szWhat;
    }
    // Enabled again by a longer range after a short one.
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    EXPECT_EQ(bar.SetRange(0, 800), 1);
    EXPECT_EQ(ThumbHeight(bar), 50);
    // The short range must not leave its traces behind: the next one has to enable the thumb again
    // and size it from its own span.
    EXPECT_EQ(bar.SetRange(0, 10), 0);
    EXPECT_EQ(bar.IsEnabled(), 0);
    EXPECT_EQ(bar.SetRange(0, 400), 1);
    EXPECT_EQ(bar.IsEnabled(), 1);
    EXPECT_EQ(ThumbHeight(bar), 100);
}

TEST_F(SkinScrollBarTest, SetPosMovesTheThumbWithinTheBarAndNeverNotifies) {
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    // Disabled (range 0, 0): the thumb goes to the top without a division by the empty range.
    (void)bar.GetThumb().MoveWindow(0, 70, 16, 200);
    EXPECT_EQ(bar.SetPos(30), 1);
    // Back at the top from the 70 it was moved to, so SetPos did act on the disabled bar and did
    // not simply return.
    EXPECT_EQ(ThumbTop(bar), 0);
    EXPECT_EQ(bar.GetPos(), 0);

    ASSERT_EQ(bar.SetRange(0, 400), 1);  // a 100-pixel thumb
    struct Row {
        int nPos, nTop, nReadBack;
    };
    // A position becomes pos x 200 / 400 pixels, held between 0 and 200 - 100 = 100, so the
    // highest position read back is 200 and not the maximum of 400. Whole pixels lose odd
    // positions: 3 gives 1.5, cut to 1, which reads back as 2. INT_MIN must be clamped without
    // overflowing.
    const Row rows[] = {{0, 0, 0},  {100, 50, 100},   {200, 100, 200}, {400, 100, 200},
                        {-5, 0, 0}, {1000, 100, 200}, {3, 1, 2},       {INT_MIN, 0, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(bar.SetPos(row.nPos), 1) << row.nPos;
        EXPECT_EQ(ThumbTop(bar), row.nTop) << row.nPos;
        EXPECT_EQ(bar.GetPos(), row.nReadBack) << row.nPos;
        EXPECT_EQ(ThumbHeight(bar), 100) << row.nPos;
    }
    EXPECT_TRUE(m_Parent.commands.empty());
    // The range's own start counts: (-600, 200) on 200 pixels, position -200 lies half-way.
    ASSERT_EQ(bar.SetRange(-600, 200), 1);
    // (-200 + 600) x 200 / 800 = 100 pixels, and back 100 x 800 / 200 - 600 = -200. Leaving the
    // minimum out of either step would show here.
    EXPECT_EQ(bar.SetPos(-200), 1);
    EXPECT_EQ(ThumbTop(bar), 100);
    EXPECT_EQ(bar.GetPos(), -200);
}

TEST_F(SkinScrollBarTest, APressBesideTheThumbGrabsItAndTheDragStaysInsideTheBar) {
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    ASSERT_EQ(bar.SetRange(0, 400), 1);  // the thumb: (100..116, 50..150) on the screen
    // The thumb ends at x 116. A press 8 pixels beyond it is taken as a grab below and one 11
    // pixels beyond is not, so the limit lies between the two.
    EXPECT_EQ(Send(bar, {WM_LBUTTONDOWN, 127, 60}), 0) << "11 pixels beside the thumb is too far";
    EXPECT_FALSE(bar.GetThumb().IsHeld());

    const ControlsMouse drag[] = {
        {WM_LBUTTONDOWN, 124, 60},  // 8 pixels right of the thumb
        {WM_MOUSEMOVE, 124, 300},   // far below: the thumb stops at the bottom
        {WM_MOUSEMOVE, 124, 10},    // above the bar: the thumb stops at the top
        {WM_MOUSEMOVE, 0, 110},     // only the vertical motion counts
        {WM_LBUTTONUP, 0, 110},
    };
    // The press and the moves are taken with 2, the release that ends the drag answers 0, although
    // the mouse is then far left of the bar.
    for (const ControlsMouse& m : drag) EXPECT_EQ(Send(bar, m), m.msg == WM_LBUTTONUP ? 0 : 2) << m.msg;
    // The press at y 60 lies 10 pixels into the thumb. The moves are measured from it: 240 down is
    // clamped to a top of 100, or position 200; 50 up is clamped to 0; and 110 is 50 below the
    // press, giving a top of 50 and position 100.
    const std::vector<SkinBarCommand> expected = {
        {kVScroll, kSkinBarId, 200, 0}, {kVScroll, kSkinBarId, 0, 0}, {kVScroll, kSkinBarId, 100, 0}};
    EXPECT_EQ(m_Parent.commands, expected);
    EXPECT_FALSE(bar.GetThumb().IsHeld());
    EXPECT_EQ(ThumbTop(bar), 50);
    EXPECT_EQ(RectOf(bar.GetThumb()).left, 0);

    // A press on the thumb itself presses it; it stays pressed through the drag and hovers when
    // released over it.
    m_Parent.commands.clear();
    // The thumb now covers y 100 to 200 on the screen, so this press is inside it and not merely
    // near it.
    EXPECT_EQ(Send(bar, {WM_LBUTTONDOWN, 108, 110}), 2);
    EXPECT_EQ(bar.GetThumb().GetButtonState(), CGUIButton::kButtonPressed);
    EXPECT_EQ(Send(bar, {WM_MOUSEMOVE, 300, 390}), 2);
    EXPECT_EQ(bar.GetThumb().GetButtonState(), CGUIButton::kButtonPressed);
    // 280 pixels below the press would be a top of 330; the thumb stops at 200 - 100 = 100.
    EXPECT_EQ(ThumbTop(bar), 100);
    // 90 below the press still asks for 50 + 90 = 140, so the thumb remains at 100. The parent is
    // told the same position 200 again, which is why the list below holds it twice.
    EXPECT_EQ(Send(bar, {WM_MOUSEMOVE, 108, 200}), 2);
    EXPECT_EQ(Send(bar, {WM_LBUTTONUP, 108, 200}), 0);
    // The thumb lies on y 150 to 250 by now, so the release at 200 is over it.
    EXPECT_EQ(bar.GetThumb().GetButtonState(), CGUIButton::kButtonHover);
    EXPECT_EQ(m_Parent.commands,
              (std::vector<SkinBarCommand>{{kVScroll, kSkinBarId, 200, 0}, {kVScroll, kSkinBarId, 200, 0}}));
    // After the release, moves tell nothing.
    EXPECT_EQ(Send(bar, {WM_MOUSEMOVE, 108, 60}), 1);
    EXPECT_EQ(m_Parent.commands.size(), 2u);
    // A disabled bar ignores the mouse.
    ASSERT_EQ(bar.SetRange(0, 10), 0);
    // Before the range was shortened, a press here would have hit the bar; the disabled bar leaves
    // it to others with 1.
    EXPECT_EQ(Send(bar, {WM_LBUTTONDOWN, 108, 60}), 1);
    EXPECT_FALSE(bar.GetThumb().IsHeld());
}

// A step moves by a stored amount that starts at 0 and grows by 5 with the next one in the same
// direction. Turning round starts again at 0, so the first step after a turn moves nothing.
TEST_F(SkinScrollBarTest, WheelStepsGrowByFivePixelsUntilTheDirectionChangesOrTheEndIsReached) {
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    ASSERT_EQ(bar.SetRange(0, 400), 1);  // a 100-pixel thumb on a 200-pixel bar
    struct Step {
        int nDelta, nTop;
    };
    // Down 0, 5, 10; up 0, 5, 10; the sign alone counts, 0 is a step down.
    const Step steps[] = {{-120, 0},  {-1, 5},    {-32768, 15}, {120, 15},   {1, 10},
                          {32767, 0}, {120, 0},   {0, 0},       {-120, 5},   {-120, 15},
                          {-120, 30}, {-120, 50}, {-120, 75},   {-120, 100}, {-120, 100}};
    std::vector<SkinBarCommand> expected;
    for (const Step& step : steps) {
        // Taken with 2 even when the thumb does not move, as with the first step and the ones at
        // either end.
        EXPECT_EQ(Wheel(bar, step.nDelta), 2) << step.nDelta;
        // The last run goes 0, 5, 15, 30, 50, 75 by steps of 0, 5, 10, 15, 20 and 25; the next
        // step of 30 would give 105 and is held at 100.
        EXPECT_EQ(ThumbTop(bar), step.nTop) << "after the step of " << step.nDelta << " #" << expected.size();
        // One pixel is worth 400 / 200 = 2 positions, so the position told to the parent is twice
        // the top. The list's length also serves as the step number in the message above.
        expected.push_back({kVScroll, kSkinBarId, step.nTop * 2, 0});
    }
    EXPECT_EQ(m_Parent.commands, expected) << "every step notifies";
    // At the end the step stopped growing: one step up moves 0, the next 5.
    EXPECT_EQ(Wheel(bar, 120), 2);
    EXPECT_EQ(ThumbTop(bar), 100);
    EXPECT_EQ(Wheel(bar, 120), 2);
    // The step of 5 shows that turning round at the end dropped the 30 reached on the way down.
    EXPECT_EQ(ThumbTop(bar), 95);
    // A disabled bar takes no wheel.
    ASSERT_EQ(bar.SetRange(0, 0), 0);
    EXPECT_EQ(Wheel(bar, -120), 1);
}

TEST_F(SkinScrollBarTest, ArrowsTellADirectionAndLeaveThePosition) {
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    ASSERT_EQ(bar.SetRange(0, 400), 1);
    // Puts the thumb at a top of 50, with room on both sides, so that a move by either arrow would
    // change the position read below.
    ASSERT_EQ(bar.SetPos(100), 1);
    // The up arrow on the screen: (100..116, 33..50); the down arrow (100..116, 250..267).
    for (const ControlsMouse& m :
         {ControlsMouse{WM_LBUTTONDOWN, 108, 40}, ControlsMouse{WM_LBUTTONUP, 108, 40},
          ControlsMouse{WM_LBUTTONDOWN, 108, 260}, ControlsMouse{WM_LBUTTONUP, 108, 260}})
        (void)Send(bar, m);
    // The third value is 1 for up and 0 for down. Both arrows lie outside the bar's own rectangle,
    // so the bar has to pass on presses that miss it, or neither command would arrive.
    const std::vector<SkinBarCommand> expected = {{CGUIWindow::kCommandVScrollArrow, kSkinBarId, 1, 0},
                                                  {CGUIWindow::kCommandVScrollArrow, kSkinBarId, 0, 0}};
    EXPECT_EQ(m_Parent.commands, expected);
    EXPECT_EQ(bar.GetPos(), 100);
    // The thumb's own click is no arrow's.
    EXPECT_EQ(bar.OnCommand(CGUIWindow::kCommandClicked, CSkinScrollBar::kThumbId, 0, 0), 0);
    EXPECT_EQ(m_Parent.commands.size(), 2u);
}

TEST_F(SkinScrollBarTest, TheThumbKeepsItsPictureByStateAndADisabledThumbDrawsNothing) {
    CSkinScrollBar bar;
    ASSERT_NO_FATAL_FAILURE(MakeBar(bar));
    ASSERT_EQ(bar.SetRange(0, 400), 1);
    CSkinScrollThumb& thumb = bar.GetThumb();
    CGUIWindow* pCentre = thumb.GetPiece(CGUIFrameWindow::kPieceCentre);
    // The thumb starts in state 0, so this order makes each call a change. The three states share
    // one picture, which is why the expected coordinates do not depend on nState.
    for (int nState : {1, 2, 0}) {
        EXPECT_EQ(thumb.SetButtonState(nState), 1);
        ExpectUV(pCentre->GetUV(), 274, 313, 288, 335, 512, "thumb state " + std::to_string(nState));
        EXPECT_NE(pCentre->GetTextureIndex(), -1);
    }
    EXPECT_EQ(thumb.SetButtonState(0), 0) << "the current state";
    // While dragged, a pressed thumb stays pressed.
    EXPECT_EQ(thumb.SetButtonState(2), 1);
    // Held while in state 2, the thumb refuses other states, which keeps its look steady when the
    // mouse leaves it during a drag.
    thumb.SetHold(true);
    EXPECT_EQ(thumb.SetButtonState(0), 0);
    // Has to come before the change to state 3, which would be refused like the one above.
    thumb.SetHold(false);
    EXPECT_EQ(thumb.SetButtonState(3), 1);
    // The upper edge of the top-left piece and the lower edge of the bottom-left one are both at
    // 312 / 512, so the disabled picture covers no rows of the atlas.
    EXPECT_FLOAT_EQ(thumb.GetPiece(CGUIFrameWindow::kPieceTopLeft)->GetUV().m_fTopLeftV, 312.0f / 512.0f);
    EXPECT_FLOAT_EQ(thumb.GetPiece(CGUIFrameWindow::kPieceBottomLeft)->GetUV().m_fBottomLeftV,
                    312.0f / 512.0f)
        << "the disabled picture has no height";

    ASSERT_EQ(bar.SetRange(0, 0), 0);
    // The log may already hold draws, so the counts below are compared with this one and not with
    // 0.
    const std::size_t nFirst = m_pLog->DrawCount();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(thumb.Render(&m_renderer), 0);
    EXPECT_EQ(m_pLog->DrawCount(), nFirst) << "a disabled thumb draws nothing";
    // Renders the bar with its disabled thumb; the greater count shows that disabling hides only
    // the thumb and not the whole bar.
    EXPECT_EQ(bar.Render(&m_renderer), 0);
    EXPECT_GT(m_pLog->DrawCount(), nFirst) << "the track and the arrows are still drawn";
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
}

}  // namespace
