// The scroll bar and its parts on the recording renderer: the geometry of both orientations, the
// range that disables the bar, positions of bad ranges and short bars, the thumb's drag and the
// arrows' notifications, and the parts' pictures by state.
#include <kv/win32/Message.h>

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "ui/toolkit/GUIScrollBar.h"
#include "ui/toolkit/tests/ControlTestSupport.h"

namespace {

using toolkit_test::CCommandRecorder;
using toolkit_test::ControlsMouse;
using toolkit_test::ExpectRect;
using toolkit_test::ExpectUV;
using toolkit_test::MakeWindow;
using toolkit_test::RectOf;
using ScrollBarTest = toolkit_test::SkinnedControlsTest;

constexpr DWORD kVertical = CGUIScrollBar::kStyleVertical;
constexpr DWORD kHorizontal = CGUIScrollBar::kStyleHorizontal;

// The thumb's start along the bar's axis, relative to the bar.
int ThumbStart(CGUIScrollBar& bar, bool bVertical) {
    const CRectangle rc = RectOf(bar.GetThumb());
    return bVertical ? rc.top : rc.left;
}

// A bar of the parent with the id 7 and the range (0, nMaximum).
void MakeRangedBar(CGUIScrollBar& bar, CGUIWindow& parent, DWORD dwStyle, CRectangle rc, int nMaximum,
                   CRenderer* pDevice) {
    // Create takes the rectangle by address; rc is a by-value parameter, so the callers' const
    // rows stay untouched.
    ASSERT_EQ(bar.Create("", dwStyle, &rc, &parent, 7, pDevice), 1);
    // SetRange gives 1 only when the range is long enough to scroll, so nMaximum has to exceed the
    // bar's length or the helper fails the test.
    ASSERT_EQ(bar.SetRange(0, nMaximum), 1);
}

int ThumbLength(CGUIScrollBar& bar, bool bVertical) {
    const CRectangle rc = RectOf(bar.GetThumb());
    return bVertical ? rc.bottom - rc.top : rc.right - rc.left;
}

// Takes a bar through its life in order: the parts as created, the thumb's size after SetRange,
// its place after SetPos, then positions outside the range. GetPos works back from the thumb's
// whole pixels, which is why setting 100 on the vertical bar reads back as 98.
TEST_F(ScrollBarTest, PartsLieAlongTheAxisAndTheThumbFollowsRangeAndPosition) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    struct Row {
        const char* szWhat;
        DWORD dwStyle;
        CRectangle rect;
        CRectangle first, second, thumb;
        int nMaximum;
        int nThumbLength;  // after SetRange (0, nMaximum)
        int nSetPos;
        int nThumbStart;   // after SetPos
        int nGetPos;
    };
    // Vertical: A = 2 x 11 + 1 = 23, T = 200 - 46 = 154; 200 / 400 x 154 = 77; trunc(154 x 0.25) = 38
    // puts the top at 23 + 38 = 61, and trunc(38 / 154 x 400) = 98. Horizontal: A = 2 x 10 + 1 = 21,
    // T = 300 - 42 = 258; 300 / 600 x 258 = 129; trunc(258 x 0.5) = 129 ends the thumb exactly at the
    // track's end, so the left is 21 + 129 = 150, and GetPos gives 300.
    const Row rows[] = {
        {"vertical", kVertical, {0, 0, 20, 200}, {0, 0, 20, 23}, {0, 177, 20, 200}, {1, 23, 19, 177}, 400, 77, 100,
         61, 98},
        {"vertical wins over horizontal", kVertical | kHorizontal, {0, 0, 20, 200}, {0, 0, 20, 23}, {0, 177, 20, 200},
         {1, 23, 19, 177}, 400, 77, 100, 61, 98},
        {"horizontal", kHorizontal, {0, 0, 300, 20}, {0, 0, 21, 20}, {279, 0, 300, 20}, {21, 1, 279, 19}, 600, 129, 300,
         150, 300},
    };
    for (const Row& row : rows) {
        // Taken from the vertical bit alone, so the row with both styles is measured as a vertical
        // bar.
        const bool bVertical = (row.dwStyle & kVertical) != 0;
        // Declared before the bar and therefore destroyed after it, so the bar never outlives its
        // parent.
        CCommandRecorder parent;
        MakeWindow(parent, 0, 0, 400, 400);
        CGUIScrollBar bar;
        CRectangle rc = row.rect;
        ASSERT_EQ(bar.Create("", row.dwStyle, &rc, &parent, 7, &m_renderer), 1) << row.szWhat;
        ExpectRect(RectOf(bar.GetFirstArrow()), row.first.left, row.first.top, row.first.right, row.first.bottom,
                   std::string(row.szWhat) + " first arrow");
        ExpectRect(RectOf(bar.GetSecondArrow()), row.second.left, row.second.top, row.second.right,
                   row.second.bottom, std::string(row.szWhat) + " second arrow");
        ExpectRect(RectOf(bar.GetThumb()), row.thumb.left, row.thumb.top, row.thumb.right, row.thumb.bottom,
                   std::string(row.szWhat) + " thumb");
        EXPECT_EQ(bar.GetThumb().GetID(), 10);
        EXPECT_EQ(bar.GetFirstArrow().GetID(), 20);
        EXPECT_EQ(bar.GetSecondArrow().GetID(), 21);
        EXPECT_NE(bar.GetTextureIndex(), -1) << row.szWhat << ": the track is the bar's background";
        // Create leaves the range at (0, 0), which has nothing to scroll; the bar stays disabled
        // until SetRange below.
        EXPECT_EQ(bar.IsEnabled(), 0) << row.szWhat << ": created with the empty range";

        EXPECT_EQ(bar.SetRange(0, row.nMaximum), 1) << row.szWhat;
        EXPECT_EQ(bar.IsEnabled(), 1) << row.szWhat;
        EXPECT_EQ(ThumbLength(bar, bVertical), row.nThumbLength) << row.szWhat;
        EXPECT_EQ(bar.SetPos(row.nSetPos), 1);
        EXPECT_EQ(ThumbStart(bar, bVertical), row.nThumbStart) << row.szWhat;
        EXPECT_EQ(bar.GetPos(), row.nGetPos) << row.szWhat;
        // Moving must shift both ends of the thumb alike. A SetPos that changed only the start
        // would pass the check of the start and fail here.
        EXPECT_EQ(ThumbLength(bar, bVertical), row.nThumbLength) << row.szWhat << ": SetPos keeps the size";

        // Beyond the maximum the thumb ends at the second arrow; below the minimum it starts at the first.
        const int nLength = bVertical ? row.rect.bottom : row.rect.right;
        // An arrow's length along the axis, as worked out above the rows: 2 x 11 + 1 = 23 or 2 x
        // 10 + 1 = 21.
        const int nArrow = bVertical ? 23 : 21;
        // Position 4000 on the vertical bar: the thumb starts at 100 and ends at 100 + 77 = 177 =
        // 200 - 23. On the horizontal bar it ends at 150 + 129 = 279 = 300 - 21.
        EXPECT_EQ(bar.SetPos(row.nMaximum * 10), 1);
        EXPECT_EQ(ThumbStart(bar, bVertical) + row.nThumbLength, nLength - nArrow) << row.szWhat;
        EXPECT_EQ(bar.SetPos(-5), 1);
        EXPECT_EQ(ThumbStart(bar, bVertical), nArrow) << row.szWhat;
        EXPECT_EQ(bar.GetPos(), 0) << row.szWhat;
        EXPECT_TRUE(parent.commands.empty()) << row.szWhat << ": SetRange and SetPos tell nobody";
    }

    // Without an orientation no parts are made, and the position is 0.
    CGUIScrollBar plain;
    CRectangle rc(0, 0, 20, 200);
    ASSERT_EQ(plain.Create("", 0, &rc, nullptr, 7, &m_renderer), 1);
    EXPECT_TRUE(plain.GetChildren().empty());
    // SetPos still reports 1 although there is no thumb to move, so its result does not tell
    // whether anything happened.
    EXPECT_EQ(plain.SetPos(50), 1);
    EXPECT_EQ(plain.GetPos(), 0);
}

// Disables a working bar by a short range and enables it again, checking that the bar, both arrows
// and the thumb change together in both directions. The track of 74 is the bar's 120 less two
// arrows of 23.
TEST_F(ScrollBarTest, ARangeThatFitsTheBarDisablesItAndItsParts) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    CGUIScrollBar bar;
    CRectangle rc(0, 0, 20, 120);  // T = 120 - 46 = 74
    ASSERT_EQ(bar.Create("", kVertical, &rc, nullptr, 7, &m_renderer), 1);
    ASSERT_EQ(bar.SetRange(0, 240), 1);
    EXPECT_EQ(ThumbLength(bar, true), 37) << "trunc(120 / 240 x 74)";

    // A span of 100 is shorter than the bar's 120, so all of it is visible already. SetRange
    // answers 0 and stores (0, 0) instead of the range it was given.
    EXPECT_EQ(bar.SetRange(0, 100), 0);
    // Starting at -1 shows that the zeros below were written by GetRange.
    int nMin = -1, nMax = -1;
    EXPECT_EQ(bar.GetRange(&nMin, &nMax), 1);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 0);
    for (CGUIWindow* pWindow :
         {static_cast<CGUIWindow*>(&bar), static_cast<CGUIWindow*>(&bar.GetFirstArrow()),
          static_cast<CGUIWindow*>(&bar.GetSecondArrow()), static_cast<CGUIWindow*>(&bar.GetThumb())})
        EXPECT_EQ(pWindow->IsEnabled(), 0) << pWindow->GetID();
    // State 3 is the disabled one. This check matters beside the next, because this arrow's normal
    // and disabled pictures share the corner (427, 27) and the texture coordinates alone could not
    // tell them apart.
    EXPECT_EQ(bar.GetFirstArrow().GetButtonState(), 3) << "the arrows show their disabled look";
    ExpectUV(bar.GetFirstArrow().GetPiece(5)->GetUV(), 427, 27, 437, 38, 512, "the up arrow's disabled corner");
    EXPECT_EQ(bar.GetThumb().GetPiece(5)->GetTextureIndex(), -1) << "the disabled thumb has no picture";
    // The result 1 means that the message was not taken; an enabled bar answers 2 to a press, as
    // the drag test shows.
    EXPECT_EQ(bar.MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(10, 60)), 1) << "a disabled bar takes nothing";

    // The disabled thumb draws nothing: the bar's track and the two arrows' nine pieces are all.
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    // The thumb is rendered alone first, on a cleared log. As it adds no draw, the count after the
    // whole bar's Render can be compared without subtracting anything.
    EXPECT_EQ(bar.GetThumb().Render(&m_renderer), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(bar.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // One draw for the track, plus one for each child piece of the two arrows. The thumb's pieces
    // would push the count above this sum if they were drawn.
    EXPECT_EQ(m_pLog->DrawCount(),
              1u + bar.GetFirstArrow().GetChildren().size() + bar.GetSecondArrow().GetChildren().size());

    // The same range as at the start, now coming from the disabled state: the parts must be
    // enabled again, and the thumb must get back the picture it lost.
    EXPECT_EQ(bar.SetRange(0, 240), 1);
    for (CGUIWindow* pWindow :
         {static_cast<CGUIWindow*>(&bar), static_cast<CGUIWindow*>(&bar.GetFirstArrow()),
          static_cast<CGUIWindow*>(&bar.GetSecondArrow()), static_cast<CGUIWindow*>(&bar.GetThumb())})
        EXPECT_EQ(pWindow->IsEnabled(), 1) << pWindow->GetID();
    EXPECT_EQ(bar.GetThumb().GetButtonState(), 0);
    ExpectUV(bar.GetThumb().GetPiece(5)->GetUV(), 493, 27, 501, 31, 512, "the vertical thumb's normal corner");
}

// Ranges and bars that cannot scroll give defined positions: no division by zero, no NaN cast.
TEST_F(ScrollBarTest, BadRangesAndShortBarsGiveDefinedPositions) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    struct Case {
        const char* szWhat;
        int nBarLength;
        int nMinimum, nMaximum;
        // What SetRange returns: 1 if the range scrolls, 0 if the bar was disabled.
        int nRangeResult;
        int nSetPos;
        int nThumbStart;  // relative to the bar
        int nGetPos;
    };
    // On the 200-pixel bar the track is 200 - 46 = 154. The range (-1000, -200) spans 800, and
    // -600 lies 400 into it, so the thumb moves 400 / 800 x 154 = 77 past the arrow; back again,
    // 77 / 154 x 800 - 1000 = -600. The widest range spans 4294967295, more than an int can hold,
    // so the span must not be computed in int.
    const Case cases[] = {
        {"the empty range", 200, 0, 0, 0, 50, 23, 0},
        {"a reversed range", 200, 400, 0, 0, 50, 23, 0},
        {"a negative range that fits", 200, -50, -10, 0, -30, 23, 0},
        {"a negative range that scrolls", 200, -1000, -200, 1, -600, 23 + 77, -600},
        {"the widest range", 200, INT_MIN, INT_MAX, 1, INT_MAX, 177, INT_MAX},
        {"the widest range, at its start", 200, INT_MIN, INT_MAX, 1, INT_MIN, 23, INT_MIN},
        // A bar of 40 has arrows of 23 and a track of -6: nothing to move along.
        {"a bar no longer than its arrows", 40, 0, 400, 1, 100, 23, 0},
        {"a bar no longer than its arrows, empty range", 40, 0, 0, 0, 100, 23, 0},
    };
    for (const Case& c : cases) {
        CGUIScrollBar bar;
        CRectangle rc(0, 0, 20, c.nBarLength);
        ASSERT_EQ(bar.Create("", kVertical, &rc, nullptr, 7, &m_renderer), 1) << c.szWhat;
        EXPECT_EQ(bar.SetRange(c.nMinimum, c.nMaximum), c.nRangeResult) << c.szWhat;
        EXPECT_EQ(bar.SetPos(c.nSetPos), 1) << c.szWhat;
        // With a track of -6 a plain proportion would give a negative length, which would turn the
        // thumb's rectangle inside out.
        EXPECT_GE(ThumbLength(bar, true), 0) << c.szWhat;
        // 177 is 200 - 23, the track's far end. Rows with this value have the thumb's end checked
        // there instead of its start, so its length is left open.
        if (c.nThumbStart == 177)
            EXPECT_EQ(ThumbStart(bar, true) + ThumbLength(bar, true), 177) << c.szWhat << ": ends at the second arrow";
        else
            EXPECT_EQ(ThumbStart(bar, true), c.nThumbStart) << c.szWhat;
        const int nPos = bar.GetPos();
        int nMin = 0, nMax = 0;
        (void)bar.GetRange(&nMin, &nMax);
        // Holds for the disabled rows too: their stored range is (0, 0), so these two bounds alone
        // already force the position to 0.
        EXPECT_LE(nMin, nPos) << c.szWhat;
        EXPECT_LE(nPos, nMax) << c.szWhat;
        // For a row at the far end the position only has to lie within the range; its nGetPos is
        // not compared.
        if (c.nThumbStart != 177) {
            EXPECT_EQ(nPos, c.nGetPos) << c.szWhat;
        }
    }

    // The short bar has no thumb to hold: a press where it would lie and a move drag nothing.
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 100, 100);
    CGUIScrollBar bar;
    CRectangle rc(0, 0, 20, 40);
    ASSERT_EQ(bar.Create("", kVertical, &rc, &parent, 7, &m_renderer), 1);
    // The thumb object still exists inside the bar and answers for its rectangle, but it is not
    // among the children, so it gets no mouse messages through them.
    EXPECT_EQ(bar.FindChild(&bar.GetThumb()), -1);
    // The range is longer than 40, so this bar is enabled. That the press below grabs nothing is
    // therefore due to the missing thumb and not to a disabled bar.
    ASSERT_EQ(bar.SetRange(0, 400), 1);
    ASSERT_EQ(bar.Render(nullptr), 0);
    (void)Send(bar, {WM_LBUTTONDOWN, 10, 23});
    EXPECT_FALSE(bar.GetThumb().IsHeld());
    (void)Send(bar, {WM_MOUSEMOVE, 10, 30});
    // 23 is where the first arrow ends, the same start the table expects for a bar that cannot
    // move its thumb.
    EXPECT_EQ(ThumbStart(bar, true), 23);
    EXPECT_TRUE(parent.commands.empty());
}

// Drags: each row one message and the thumb's start after it; the parent's notifications at the end.
TEST_F(ScrollBarTest, DraggingTheThumbClampsAtTheArrowsAndNotifiesEveryMove) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    struct Step {
        ControlsMouse m;
        // What the bar answers: 2 when it takes the message, 0 for the release that ends a drag, 1
        // for a move with nothing held.
        int nResult;
        // The thumb's start relative to the bar, not to the screen, unlike the mouse positions
        // beside it.
        int nThumbStart;
    };
    struct Drag {
        const char* szWhat;
        DWORD dwStyle;
        CRectangle rect;  // in the parent at (100, 100)
        std::vector<Step> steps;
        // The notification kind (256 vertical, 512 horizontal), the bar's id 7 and the new
        // position. A thumb moved by 20 pixels gives trunc(20 / 154 x 400) = 51, one moved by 10
        // gives trunc(10 / 154 x 400) = 25, and 50 on the horizontal track gives trunc(50 / 258 x
        // 600) = 116.
        std::vector<CCommandRecorder::CCommand> commands;
        // The thumb's state after the last step: 1 when the mouse rests over it, 0 when it is
        // elsewhere. In the first drag the thumb ends on screen y 153 to 230 and the last move is
        // at 200, so it is 1.
        int nFinalState;
    };
    // Vertical 20 x 200 at (110, 120): range (0, 400), thumb 77 long at 23, so on screen from y 143
    // to 220. Horizontal 300 x 20 at (110, 120): range (0, 600), thumb 129 long at 21, on screen x
    // 131 to 260.
    const Drag drags[] = {
        {"vertical down, past the end, back up past the start",
         kVertical,
         {10, 20, 30, 220},
         {{{WM_LBUTTONDOWN, 120, 150}, 2, 23},
          {{WM_MOUSEMOVE, 120, 170}, 2, 43},
          {{WM_MOUSEMOVE, 500, 400}, 2, 100},  // 23 + 154 - 77: the end of the track
          {{WM_MOUSEMOVE, 120, 100}, 2, 23},
          {{WM_MOUSEMOVE, 120, 160}, 2, 33},
          {{WM_LBUTTONUP, 120, 160}, 0, 33},
          {{WM_MOUSEMOVE, 120, 200}, 1, 33}},
         {{256, 7, 51, 0}, {256, 7, 200, 0}, {256, 7, 0, 0}, {256, 7, 25, 0}},
         1},
        {"horizontal right, then released away from the thumb",
         kHorizontal,
         {10, 20, 310, 40},
         {{{WM_LBUTTONDOWN, 140, 130}, 2, 21},
          {{WM_MOUSEMOVE, 190, 10}, 2, 71},
          {{WM_MOUSEMOVE, 900, 130}, 2, 150},
          {{WM_LBUTTONUP, 20, 20}, 0, 150}},
         {{512, 7, 116, 0}, {512, 7, 300, 0}},
         0},
        {"a press beside the thumb holds nothing",
         kVertical,
         {10, 20, 30, 220},
         {{{WM_LBUTTONDOWN, 120, 230}, 2, 23}, {{WM_MOUSEMOVE, 120, 260}, 1, 23}},
         {},
         0},
    };
    // The thumb follows the distance from the press, not from the last move. The first drag
    // presses at y 150 with the start at 23; after overshooting both ends, y 160 gives 23 + 10 =
    // 33. Adding up single moves from a clamped position would end elsewhere. Motion across the
    // axis is ignored, so a mouse far off the bar still drags.
    for (const Drag& d : drags) {
        const bool bVertical = (d.dwStyle & kVertical) != 0;
        CCommandRecorder parent;
        MakeWindow(parent, 100, 100, 600, 600);
        CGUIScrollBar bar;
        ASSERT_NO_FATAL_FAILURE(MakeRangedBar(bar, parent, d.dwStyle, d.rect, bVertical ? 400 : 600, &m_renderer));
        ASSERT_EQ(bar.Render(nullptr), 0);
        for (std::size_t i = 0; i < d.steps.size(); ++i) {
            const Step& step = d.steps[i];
            const std::string what = std::string(d.szWhat) + ", step " + std::to_string(i);
            EXPECT_EQ(Send(bar, step.m), step.nResult) << what;
            EXPECT_EQ(ThumbStart(bar, bVertical), step.nThumbStart) << what;
            // State 2 is pressed. The two must agree after each step: a thumb pressed but not held
            // would not follow the mouse, and one held but not pressed would show the wrong
            // picture.
            EXPECT_EQ(bar.GetThumb().GetButtonState() == 2, bar.GetThumb().IsHeld()) << what;
        }
        // One entry for each move while the thumb is held, also where it is clamped. The press,
        // the release and the moves after it add none, so an extra entry fails the comparison as
        // surely as a missing one.
        EXPECT_EQ(parent.commands, d.commands) << d.szWhat;
        // The third row never held the thumb: its press at y 230 lies below the thumb's end at
        // 220, and the bar still answers 2 to it.
        EXPECT_FALSE(bar.GetThumb().IsHeld()) << d.szWhat;
        EXPECT_EQ(bar.GetThumb().GetButtonState(), d.nFinalState) << d.szWhat;
    }
}

// An arrow reports only a direction and the bar keeps its position, so a parent that wants to
// scroll has to call SetPos itself.
TEST_F(ScrollBarTest, ArrowsNotifyTheParentAndLeaveTheThumb) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    struct Row {
        DWORD dwStyle;
        CRectangle rect;  // in the parent at the origin
        int nMaximum;
        ControlsMouse firstArrow, secondArrow;
        // The arrows' notification kind, one above the drag's kind for the same orientation: 257
        // beside 256, 513 beside 512.
        int nKind;
    };
    const Row rows[] = {
        {kVertical, {0, 0, 20, 200}, 400, {WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONDOWN, 10, 190}, 257},
        {kHorizontal, {0, 0, 300, 20}, 600, {WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONDOWN, 290, 10}, 513},
    };
    for (const Row& row : rows) {
        const bool bVertical = (row.dwStyle & kVertical) != 0;
        CCommandRecorder parent;
        MakeWindow(parent, 0, 0, 400, 400);
        CGUIScrollBar bar;
        ASSERT_NO_FATAL_FAILURE(MakeRangedBar(bar, parent, row.dwStyle, row.rect, row.nMaximum, &m_renderer));
        // Moves the thumb off the track's start, to 61 vertically and to 21 + trunc(100 / 600 x
        // 258) = 64 horizontally, so that a wrong step in either direction would show.
        ASSERT_EQ(bar.SetPos(100), 1);
        const int nStart = ThumbStart(bar, bVertical);
        ASSERT_EQ(bar.Render(nullptr), 0);
        // Both arrows are pressed and released in turn, the first one before the second; the order
        // of the expected commands depends on it.
        for (const ControlsMouse& press : {row.firstArrow, row.secondArrow}) {
            EXPECT_EQ(Send(bar, press), 2);
            (void)Send(bar, {WM_LBUTTONUP, press.x, press.y});
        }
        // The third value is the direction: 1 from the first arrow (up or left), 0 from the second
        // (down or right). A full click gives one command, not one for the press and another for
        // the release.
        const std::vector<CCommandRecorder::CCommand> want = {{row.nKind, 7, 1, 0}, {row.nKind, 7, 0, 0}};
        EXPECT_EQ(parent.commands, want);
        EXPECT_EQ(ThumbStart(bar, bVertical), nStart) << "the parent scrolls, not the bar";
        // The thumb's own click is no arrow's.
        EXPECT_EQ(bar.OnCommand(16, 10, 0, 0), 0);
        // 10 is the thumb's id, while the arrows have 20 and 21. OnCommand must tell them apart,
        // or a click on the thumb would scroll the parent.
        EXPECT_EQ(parent.commands.size(), 2u);
    }
}

// The parts' pictures: the thumb's three states by orientation (an empty one beyond, and a held
// thumb stays pressed), the arrows' four by direction.
TEST_F(ScrollBarTest, PartsShowThePictureOfTheirStateAndDirection) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    CRectangle rc(0, 0, 20, 40);
    CGUIScrollThumb vertical, horizontal, neither;
    ASSERT_EQ(vertical.Create("", 0x100, &rc, nullptr, 10, &m_renderer), 1);
    ASSERT_EQ(horizontal.Create("", 0x200, &rc, nullptr, 10, &m_renderer), 1);
    // A thumb needs an orientation and its Create fails without one. An arrow without a direction
    // is created all the same and merely has no picture, as the end of this test shows.
    EXPECT_EQ(neither.Create("", 0, &rc, nullptr, 10, &m_renderer), 0);
    EXPECT_TRUE(neither.GetChildren().empty()) << "nothing created without an orientation";
    EXPECT_EQ(vertical.GetBorderWidth(), 8);
    EXPECT_EQ(vertical.GetBorderHeight(), 4);
    EXPECT_EQ(horizontal.GetBorderWidth(), 4);
    EXPECT_EQ(horizontal.GetBorderHeight(), 7);
    // Indexed by state: normal has a picture of its own, while hover and pressed share the one at
    // 83.
    const int verticalY[3] = {27, 83, 83};
    // A new thumb is in state 0, and setting the current state returns 0. Starting with 1 and
    // ending with 0 makes each call a real change and leaves both thumbs normal for what follows.
    for (int nState : {1, 2, 0}) {
        EXPECT_EQ(vertical.SetButtonState(nState), 1);
        EXPECT_EQ(horizontal.SetButtonState(nState), 1);
        ExpectUV(vertical.GetPiece(5)->GetUV(), 493, verticalY[nState], 501, verticalY[nState] + 4, 512,
                 "vertical thumb state " + std::to_string(nState));
        // The states lie 9 pixels apart: pressed, state 2, starts at 120 + 18 = 138 and ends at
        // 142.
        ExpectUV(horizontal.GetPiece(5)->GetUV(), 120 + 9 * nState, 68, 124 + 9 * nState, 75, 256,
                 "horizontal thumb state " + std::to_string(nState));
    }
    EXPECT_EQ(vertical.SetButtonState(3), 1);
    EXPECT_EQ(vertical.GetPiece(5)->GetTextureIndex(), -1) << "the disabled state has no picture";
    EXPECT_EQ(vertical.SetButtonState(2), 1);
    // Hold protects only the pressed state, so the thumb is pressed first. Without this rule, a
    // mouse that leaves the thumb during a drag would change its picture.
    vertical.SetHold(true);
    EXPECT_EQ(vertical.SetButtonState(0), 0) << "held and pressed";
    EXPECT_EQ(vertical.GetButtonState(), 2);
    // Dropping the hold does not change the state by itself; it only lets the next SetButtonState
    // through.
    vertical.SetHold(false);
    EXPECT_EQ(vertical.SetButtonState(0), 1);
    EXPECT_EQ(vertical.SetButtonState(0), 0) << "unchanged";

    struct ArrowRow {
        DWORD dwStyle;
        // The corner's left and top in the atlas, indexed by button state.
        int x[4], y[4];
        int nAtlas;
    };
    // The first two directions have their states side by side in the 512 atlas, with the disabled
    // picture equal to the normal one. The other two stack them 17 apart in the 256 atlas, with a
    // disabled picture of their own at 51.
    const ArrowRow arrows[] = {
        {0x1000, {427, 449, 471, 427}, {85, 85, 85, 85}, 512},
        {0x2000, {427, 449, 471, 427}, {27, 27, 27, 27}, 512},
        {0x4000, {139, 139, 139, 139}, {0, 17, 34, 51}, 256},
        {0x8000, {156, 156, 156, 156}, {0, 17, 34, 51}, 256},
    };
    for (const ArrowRow& row : arrows) {
        CGUIScrollArrow arrow;
        ASSERT_EQ(arrow.Create("", row.dwStyle, &rc, nullptr, 20, &m_renderer), 1);
        EXPECT_EQ(arrow.GetBorderWidth(), 10);
        EXPECT_EQ(arrow.GetBorderHeight(), 11);
        const std::string what = "arrow " + std::to_string(row.dwStyle);
        ExpectUV(arrow.GetPiece(5)->GetUV(), row.x[0], row.y[0], row.x[0] + 10, row.y[0] + 11, row.nAtlas, what);
        // Begins away from the initial state 0 and comes back to it, so that no call repeats the
        // current state and the check after the loop can.
        for (int nState : {1, 2, 3, 0}) {
            EXPECT_EQ(arrow.SetButtonState(nState), 1) << what;
            ExpectUV(arrow.GetPiece(5)->GetUV(), row.x[nState], row.y[nState], row.x[nState] + 10, row.y[nState] + 11,
                     row.nAtlas, what + " state " + std::to_string(nState));
        }
        EXPECT_EQ(arrow.SetButtonState(0), 0) << what;
        // An unknown state is accepted as a change and clears the picture; it is neither refused
        // nor read past the end of the table.
        EXPECT_EQ(arrow.SetButtonState(6), 1) << what;
        EXPECT_EQ(arrow.GetPiece(5)->GetTextureIndex(), -1) << what << ": no picture beyond state 3";
    }
    CGUIScrollArrow pointless;
    ASSERT_EQ(pointless.Create("", 0, &rc, nullptr, 20, &m_renderer), 1);
    EXPECT_EQ(pointless.GetPiece(5)->GetTextureIndex(), -1) << "no direction, no picture";
}

}  // namespace
