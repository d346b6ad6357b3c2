// The skinned controls on the recording renderer: the frame window's nine pieces and their texture
// coordinates, the dialog's caption buttons, title-bar drag and close, the button's and the check
// box's message sequences and notifications, and the static's text formats.
#include <kv/win32/Message.h>
#include <kv/testing/TempInstallTree.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/services/GUISkin.h"
#include "ui/font/GUIFont.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/GUIButton.h"
#include "ui/toolkit/GUICheckBox.h"
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/tests/ControlTestSupport.h"

namespace {

using toolkit_test::MakeWindow;
using toolkit_test::MouseAt;

using toolkit_test::CCommandRecorder;
using toolkit_test::ControlsMouse;
using toolkit_test::ExpectRect;
using toolkit_test::ExpectUV;
using toolkit_test::RectOf;
using ControlsTest = toolkit_test::SkinnedControlsTest;

// The nine-piece tables written out for a 100 x 60 frame with borders (10, 8) and the skin
// rectangle (0, 0, 59, 59) of a 256 atlas.
TEST_F(ControlsTest, TheNinePiecesAndTheirTextureRectanglesFollowTheTables) {
    // LoadSkinTextures uses ASSERT_ macros, which return only from the helper itself, so this
    // wrapper is what stops the test when a texture could not be registered.
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    CGUIFrameWindow frame;
    CRectangle rc(5, 7, 105, 67);
    // The rectangle is 100 wide and 60 high but does not start at the origin, so a piece placed in
    // screen coordinates instead of frame coordinates would fail the table below.
    ASSERT_EQ(frame.CreateFrame(10, 8, "frame", 0x2, &rc, nullptr, 77), 1);
    // The 0 reports on the frame's own texture; the pieces still receive theirs, as the loop below
    // checks through their coordinates and texture indices.
    EXPECT_EQ(frame.SetSkin(&m_renderer, "ui/Dialog.dds", 0, 0, 59, 59, 256, 256), 0) << "the frame has no own texture";
    // CreateFrame was given 0x2 and added 0x4 for the frame itself.
    EXPECT_EQ(frame.GetStyle(), 0x6u);
    struct Row {
        int nId;
        int l, t, r, b;      // piece rectangle
        int u0, v0, u1, v1;  // texture rectangle in pixels
    };
    // Rows stand in child order, so the index doubles as the position in GetChildren. Borders are
    // cut at the same pixel size from the window and from the picture, and only the middle
    // stretches: the centre spans 10 to 100 - 10 = 90 on the window but 10 to 59 - 10 = 49 in the
    // atlas, and vertically 8 to 60 - 8 = 52 against 8 to 59 - 8 = 51.
    const Row rows[] = {
        {9, 10, 8, 90, 52, 10, 8, 49, 51}, {1, 10, 0, 90, 8, 10, 0, 49, 8},   {2, 0, 8, 10, 52, 0, 8, 10, 51},
        {3, 90, 8, 100, 52, 49, 8, 59, 51}, {4, 10, 52, 90, 60, 10, 51, 49, 59}, {5, 0, 0, 10, 8, 0, 0, 10, 8},
        {6, 90, 0, 100, 8, 49, 0, 59, 8},  {7, 0, 52, 10, 60, 0, 51, 10, 59},  {8, 90, 52, 100, 60, 49, 51, 59, 59},
    };
    // The pieces are children in their member order, mouse-transparent, without the frame's 0x4.
    ASSERT_EQ(frame.GetChildren().size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const Row& row = rows[i];
        CGUIWindow* pPiece = frame.GetPiece(row.nId);
        ASSERT_NE(pPiece, nullptr);
        const std::string what = "piece " + std::to_string(row.nId);
        EXPECT_EQ(frame.GetChildren()[i], pPiece) << what;
        EXPECT_EQ(pPiece->GetID(), row.nId);
        // 0x2 is taken over from the frame's style and 0x1 makes the piece transparent to the
        // mouse, so hits on the border reach the frame.
        EXPECT_EQ(pPiece->GetStyle(), 0x3u) << what;
        ExpectRect(RectOf(*pPiece), row.l, row.t, row.r, row.b, what);
        ExpectUV(pPiece->GetUV(), row.u0, row.v0, row.u1, row.v1, 256, what);
        // An index other than -1 means the texture manager found the atlas by its name, which
        // needs the textures loaded at the top of the test.
        EXPECT_NE(pPiece->GetTextureIndex(), -1) << what;
    }

    // A resize keeps the corners bx by by; a move without a resize only moves the pieces with the frame.
    EXPECT_EQ(frame.MoveWindow(5, 7, 200, 100), 1);
    // With the frame now 200 x 100 the centre runs from the borders to 200 - 10 = 190 and 100 - 8
    // = 92, so it takes up the whole growth.
    ExpectRect(RectOf(*frame.GetPiece(9)), 10, 8, 190, 92, "centre after resize");
    ExpectRect(RectOf(*frame.GetPiece(6)), 190, 0, 200, 8, "top right after resize");
    ExpectRect(RectOf(*frame.GetPiece(8)), 190, 92, 200, 100, "bottom right after resize");
    // SetRect must lay the pieces out again just as MoveWindow does; going back to 100 x 60 gives
    // the bottom edge its first rectangle again.
    CRectangle rcSet(0, 0, 100, 60);
    EXPECT_EQ(frame.SetRect(&rcSet), 1);
    ExpectRect(RectOf(*frame.GetPiece(4)), 10, 52, 90, 60, "bottom after SetRect");
    // Same size, new position: piece rectangles are relative to the frame, so they must come out
    // unchanged here.
    EXPECT_EQ(frame.MoveWindow(40, 30, 100, 60), 1);
    ExpectRect(RectOf(*frame.GetPiece(8)), 90, 52, 100, 60, "bottom right after a move");
    // Rendering without a renderer draws nothing but brings the screen rectangles up to date after
    // the move, which GetWindowRect below relies on.
    ASSERT_EQ(frame.Render(nullptr), 0);
    CRectangle rcScreen;
    (void)frame.GetPiece(8)->GetWindowRect(&rcScreen);
    // Frame origin plus piece rectangle: 40 + 90 = 130 and 30 + 52 = 82, to 40 + 100 = 140 and 30
    // + 60 = 90.
    ExpectRect(rcScreen, 130, 82, 140, 90, "bottom right on screen");
}

TEST_F(ControlsTest, ZeroBordersLeaveOnlyTheCentreAndAFailedFrameCreatesNothing) {
    CGUIFrameWindow frame;
    CRectangle rc(0, 0, 100, 60);
    // Without borders the corners shrink to nothing and the edges lose their width or height, so
    // the centre is the one piece with an area and becomes the one child.
    ASSERT_EQ(frame.CreateFrame(0, 0, "frame", 0, &rc, nullptr, 1), 1);
    ASSERT_EQ(frame.GetChildren().size(), 1u) << "pieces without a size are not created";
    EXPECT_EQ(frame.GetChildren()[0], frame.GetPiece(9));
    ExpectRect(RectOf(*frame.GetPiece(9)), 0, 0, 100, 60, "centre");
    // GetPiece still hands out the pieces that were not created as children, so callers can use it
    // without first looking at the borders; their rectangles are merely empty.
    for (int nId = 1; nId <= 8; ++nId) {
        const CRectangle piece = RectOf(*frame.GetPiece(nId));
        EXPECT_TRUE(piece.right == piece.left || piece.bottom == piece.top) << "piece " << nId;
    }

    CGUIFrameWindow flat;
    CRectangle rcFlat(0, 0, 100, 0);
    // A frame without height is refused before anything is kept: no children, and the border width
    // stays 0 although 10 was passed.
    EXPECT_EQ(flat.CreateFrame(10, 8, "flat", 0, &rcFlat, nullptr, 1), 0);
    EXPECT_TRUE(flat.GetChildren().empty());
    EXPECT_EQ(flat.GetBorderWidth(), 0);
    CGUIDialog dialog;
    // Style 0x70 would give a dialog three caption buttons, so an empty child list shows that they
    // are not added once the frame has failed.
    EXPECT_EQ(dialog.Create("flat", 0x70, &rcFlat, nullptr, 1, &m_renderer), 0);
    EXPECT_TRUE(dialog.GetChildren().empty()) << "no caption buttons";
}

// The frame's own pieces stay behind its other children, which are drawn after them (on top).
TEST_F(ControlsTest, ChildrenOfAFrameLieAheadOfItsPieces) {
    CGUIFrameWindow frame;
    CRectangle rc(0, 0, 100, 60);
    ASSERT_EQ(frame.CreateFrame(10, 8, "frame", 0, &rc, nullptr, 1), 1);
    CGUIWindow first, second;
    // Both windows are added after the nine pieces exist, yet must be listed ahead of them; simply
    // appending to the child list would hide them behind the centre.
    MakeWindow(first, 20, 20, 40, 40, 0, &frame, 11);
    MakeWindow(second, 30, 30, 50, 50, 0, &frame, 12);
    const std::vector<CGUIWindow*>& children = frame.GetChildren();
    ASSERT_EQ(children.size(), 11u);
    EXPECT_EQ(children[0], &first) << "created first: in front, as among plain windows";
    EXPECT_EQ(children[1], &second);
    for (std::size_t i = 2; i < children.size(); ++i) EXPECT_TRUE(frame.IsPiece(children[i])) << i;
    (void)first.SetColor(0xFF123456u);
    // The log keeps counting over the whole test, so the draws of this frame are taken as a
    // difference from here.
    const std::size_t nFirst = m_pLog->DrawCount();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(frame.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // One draw for each of the nine pieces and the two windows. The list is drawn from its end to
    // its start, so children[0] comes last.
    ASSERT_EQ(m_pLog->DrawCount() - nFirst, 11u);
    const platform::d3d::CDrawRecord& last = m_pLog->Draw(m_pLog->DrawCount() - 1);
    std::uint32_t dwColour = 0;
    // The colour is read from bytes 16 to 19 of the first vertex, behind four 4-byte floats;
    // memcpy is used because the vertices are raw bytes. A change of the vertex layout must change
    // this offset too.
    std::memcpy(&dwColour, last.upVertices.data() + 16, sizeof dwColour);
    EXPECT_EQ(dwColour, 0xFF123456u) << "the front child is drawn last, over the pieces";
}

TEST_F(ControlsTest, CaptionButtonsLineUpFromTheRightAndOnlyCloseActs) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    struct Row {
        DWORD dwStyle;
        CRectangle close, maximise, minimise;  // zero: not created
    };
    // Rectangles are relative to the 300-wide dialog. The rightmost button ends 6 pixels from the
    // edge, at 294, and is 21 wide; the next ends 2 pixels further left, at 273 - 2 = 271. A
    // button left out by the style leaves no gap: with 0x50 minimise moves into the place maximise
    // has with 0x70, and with 0x20 maximise stands at the far right.
    const Row rows[] = {
        {0x70, {273, 6, 294, 27}, {250, 6, 271, 27}, {227, 6, 248, 27}},
        {0x50, {273, 6, 294, 27}, {}, {250, 6, 271, 27}},
        {0x20, {}, {273, 6, 294, 27}, {}},
    };
    for (const Row& row : rows) {
        CGUIDialog dialog;
        CRectangle rc(100, 50, 400, 250);
        ASSERT_EQ(dialog.Create("Caption", row.dwStyle, &rc, nullptr, 5, &m_renderer), 1);
        const std::pair<CGUICaptionButton*, const CRectangle*> buttons[] = {{&dialog.GetCloseButton(), &row.close},
                                                                             {&dialog.GetMaximiseButton(), &row.maximise},
                                                                             {&dialog.GetMinimiseButton(), &row.minimise}};
        for (const auto& [pButton, pWant] : buttons) {
            // A right edge of 0 marks a button that the style does not ask for; a placed button
            // cannot have it, since its right edge is at least its width.
            const bool bWanted = pWant->right != 0;
            // The getters return the button object whether or not it was created, so being a child
            // is what tells the two cases apart.
            EXPECT_EQ(dialog.FindChild(pButton) != -1, bWanted) << std::hex << row.dwStyle;
            if (!bWanted) continue;
            ExpectRect(RectOf(*pButton), pWant->left, pWant->top, pWant->right, pWant->bottom,
                       "style " + std::to_string(row.dwStyle) + " button " + std::to_string(pButton->GetID()));
            EXPECT_EQ(pButton->GetTextRed(), 136);
            EXPECT_EQ(pButton->GetTextGreen(), 145);
            EXPECT_EQ(pButton->GetTextBlue(), 128);
            EXPECT_EQ(pButton->GetFont(), nullptr) << "the skin's caption-button font, which nothing sets";
        }
    }

    // Clicks: maximise and minimise leave the dialog shown, close hides it.
    CGUIDialog dialog;
    CRectangle rc(100, 50, 400, 250);
    ASSERT_EQ(dialog.Create("Caption", 0x70, &rc, nullptr, 5, &m_renderer), 1);
    // The mask keeps the low nine bits and so drops 0x200; the mask for maximise keeps 0x200 and
    // drops 0x100. Each line therefore checks the button's own look bit together with 0x2 and 0x4,
    // and says nothing about the other look bit.
    EXPECT_EQ(dialog.GetCloseButton().GetStyle() & 0x1FFu, 0x102u | 0x4u);
    EXPECT_EQ(dialog.GetMaximiseButton().GetStyle() & 0x2FFu, 0x202u | 0x4u);
    // The click points below come from screen rectangles, which this pass without a renderer fills
    // in.
    ASSERT_EQ(dialog.Render(nullptr), 0);
    // Close has to be last: it hides the dialog, and the other two are expected to leave it
    // visible.
    for (CGUICaptionButton* pButton : {&dialog.GetMaximiseButton(), &dialog.GetMinimiseButton(), &dialog.GetCloseButton()}) {
        CRectangle r;
        (void)pButton->GetWindowRect(&r);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        EXPECT_EQ(Send(dialog, {WM_LBUTTONDOWN, x, y}), 2);
        (void)Send(dialog, {WM_LBUTTONUP, x, y});
        EXPECT_EQ(dialog.IsVisible(), pButton == &dialog.GetCloseButton() ? 0 : 1) << pButton->GetID();
    }
}

TEST_F(ControlsTest, CaptionButtonStatesShowTheirLook) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    CGUICaptionButton close, other, neither;
    CRectangle rc(0, 0, 21, 21);
    // The style picks the row of pictures: 0x100 the one starting at y = 47, 0x200 the one 21
    // pixels below at y = 68, and neither bit no picture.
    ASSERT_EQ(close.Create("r", 0x102, &rc, nullptr, 10, &m_renderer), 1);
    ASSERT_EQ(other.Create("1", 0x202, &rc, nullptr, 20, &m_renderer), 1);
    ASSERT_EQ(neither.Create("x", 0x2, &rc, nullptr, 40, &m_renderer), 1);
    // The top-left corner piece shows the state's 10 x 10 corner of the look's 21 x 21 picture.
    ExpectUV(close.GetPiece(5)->GetUV(), 0, 47, 10, 57, 256, "close normal");
    // States lie side by side, 21 pixels apart. State 2 starts at x = 42, and its 10-pixel corner
    // ends at 52.
    for (int nState = 1; nState <= 3; ++nState) {
        EXPECT_EQ(close.SetButtonState(nState), 1);
        EXPECT_EQ(other.SetButtonState(nState), 1);
        ExpectUV(close.GetPiece(5)->GetUV(), 21 * nState, 47, 21 * nState + 10, 57, 256, "close");
        ExpectUV(other.GetPiece(5)->GetUV(), 21 * nState, 68, 21 * nState + 10, 78, 256, "other");
    }
    // A state without a picture is remembered although the call returns 0, and the coordinates of
    // state 3 (x = 21 * 3 = 63) stay in place.
    EXPECT_EQ(close.SetButtonState(7), 0) << "stored, no picture";
    EXPECT_EQ(close.GetButtonState(), 7);
    ExpectUV(close.GetPiece(5)->GetUV(), 63, 47, 73, 57, 256, "the disabled picture stays");
    EXPECT_EQ(neither.SetButtonState(1), 1);
    EXPECT_EQ(neither.GetPiece(5)->GetTextureIndex(), -1) << "an empty picture";
}

// Dialog drag: each row one message and what follows it; the dialog starts at (100, 50) unfocused.
TEST_F(ControlsTest, TheTitleBarDragsAFocusedDialogByTheMouseMotion) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    // A result of 2 means the dialog took the message, 0 that it did not. Left and top are
    // absolute, so an unwanted shift in one step also shows in the steps after it.
    struct Step {
        ControlsMouse m;
        int nResult;
        bool bDragging;
        int nLeft, nTop;  // the dialog's rectangle after the step
    };
    struct Sequence {
        const char* szWhat;
        DWORD dwStyle;
        std::vector<Step> steps;
    };
    // The dialog moves by as much as the mouse does: from (150, 60) to (160, 65) is +10, +5, which
    // takes (100, 50) to (110, 55); on to (150, 90) is -10, +25, giving (100, 80). The title bar
    // runs from y = 50 to 50 + 29 = 79, so a press at 79 drags, while one at 80 does not and also
    // ends the drag already running.
    const Sequence sequences[] = {
        {"the first press only focuses, the next drags",
         0,
         {{{WM_LBUTTONDOWN, 150, 60}, 2, false, 100, 50},
          {{WM_LBUTTONDOWN, 150, 60}, 2, true, 100, 50},
          {{WM_MOUSEMOVE, 160, 65}, 2, true, 110, 55},
          {{WM_MOUSEMOVE, 150, 90}, 2, true, 100, 80},
          {{WM_LBUTTONUP, 150, 90}, 0, false, 100, 80},
          {{WM_MOUSEMOVE, 170, 95}, 2, false, 100, 80}}},
        {"the title bar ends 29 pixels below the top, bounds included",
         0,
         {{{WM_LBUTTONDOWN, 150, 60}, 2, false, 100, 50},
          {{WM_LBUTTONDOWN, 150, 79}, 2, true, 100, 50},
          {{WM_LBUTTONDOWN, 150, 80}, 2, false, 100, 50},
          {{WM_MOUSEMOVE, 150, 120}, 2, false, 100, 50}}},
        {"style 0x80 never drags",
         0x80,
         {{{WM_LBUTTONDOWN, 150, 60}, 2, false, 100, 50},
          {{WM_LBUTTONDOWN, 150, 60}, 2, false, 100, 50},
          {{WM_MOUSEMOVE, 160, 65}, 2, false, 100, 50}}},
        {"messages outside are not the dialog's",
         0,
         {{{WM_MOUSEMOVE, 10, 10}, 0, false, 100, 50}, {{WM_LBUTTONDOWN, 10, 10}, 0, false, 100, 50}}},
    };
    // Each sequence gets a new dialog, since focus and position carry over between messages and
    // the first press counts only as the one that focuses.
    for (const Sequence& seq : sequences) {
        CGUIDialog dialog;
        CRectangle rc(100, 50, 400, 250);
        ASSERT_EQ(dialog.Create("Drag", seq.dwStyle, &rc, nullptr, 5, &m_renderer), 1);
        for (std::size_t i = 0; i < seq.steps.size(); ++i) {
            const Step& step = seq.steps[i];
            const std::string what = std::string(seq.szWhat) + ", step " + std::to_string(i);
            EXPECT_EQ(Send(dialog, step.m), step.nResult) << what;
            EXPECT_EQ(GUI::GetDialogDrag().bDragging, step.bDragging) << what;
            const CRectangle now = RectOf(dialog);
            EXPECT_EQ(now.left, step.nLeft) << what;
            EXPECT_EQ(now.top, step.nTop) << what;
            // The width must stay 400 - 100 = 300: a drag that changed only the left edge would
            // pass the two checks above but resize the dialog.
            EXPECT_EQ(now.right - now.left, 300) << what;
            (void)dialog.Render(nullptr);  // hit tests follow the drawn rectangle
        }
        // The drag state is shared by all dialogs, so a sequence that stops halfway must not hand
        // a live drag to the next one.
        GUI::ClearDialogDrag();
    }

    // A dialog that goes away during its drag leaves no drag behind.
    auto pDialog = std::make_unique<CGUIDialog>();
    CRectangle rc(100, 50, 400, 250);
    ASSERT_EQ(pDialog->Create("Drag", 0, &rc, nullptr, 5, &m_renderer), 1);
    (void)pDialog->SetFocus(true);
    // SetFocus has replaced the focusing press, so this single press in the title bar already
    // starts the drag.
    ASSERT_EQ(Send(*pDialog, {WM_LBUTTONDOWN, 150, 60}), 2);
    ASSERT_TRUE(GUI::GetDialogDrag().bDragging);
    // The drag state outlives the dialog, so destroying the dialog has to end the drag; otherwise
    // later mouse moves would still be handled as part of it.
    pDialog.reset();
    EXPECT_FALSE(GUI::GetDialogDrag().bDragging);
}

TEST_F(ControlsTest, TheDialogsPictureFollowsItsFocus) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    CGUIDialog a, b;
    CRectangle rc(0, 0, 200, 100);
    ASSERT_EQ(a.Create("A", 0, &rc, nullptr, 1, &m_renderer), 1);
    ASSERT_EQ(b.Create("B", 0, &rc, nullptr, 2, &m_renderer), 1);
    // The two pictures lie side by side in the atlas, the focused one at x = 0 and the unfocused
    // one at x = 59. The dialog's corner is 29 x 29, hence 59 + 29 = 88.
    ExpectUV(a.GetPiece(5)->GetUV(), 59, 0, 88, 29, 256, "unfocused at creation");
    (void)a.SetFocus(true);
    ExpectUV(a.GetPiece(5)->GetUV(), 0, 0, 29, 29, 256, "focused");
    (void)b.SetFocus(true);
    // Nothing was called on the first dialog here: giving the focus to the second must itself make
    // the first one change its picture.
    ExpectUV(a.GetPiece(5)->GetUV(), 59, 0, 88, 29, 256, "another dialog took the focus");
    ExpectUV(b.GetPiece(5)->GetUV(), 0, 0, 29, 29, 256, "the other dialog focused");
}

// Buttons: each row a message sequence from state 0, the clicks told to the parent and the final state.
TEST_F(ControlsTest, ButtonSequencesGiveTheirClicksAndStates) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    // States are 0 normal, 1 hover, 2 pressed and 3 disabled. A click depends on the state at
    // release, not on the position: a move outside puts the button back to 0, so the release after
    // it tells nothing, whereas a release at (90, 90) straight after the press still finds 2 and
    // clicks. The position then decides the final state, 1 inside and 0 outside. Right and bottom
    // edges count as inside, so (60, 30) hovers and (61, 30) does not.
    struct Sequence {
        const char* szWhat;
        std::vector<ControlsMouse> messages;
        int nClicks;
        int nState;
    };
    // The button lies at (10, 10) to (60, 30) of a parent at the origin.
    const Sequence sequences[] = {
        {"press and release inside", {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}}, 1, 1},
        {"press, move outside, release", {{WM_LBUTTONDOWN, 20, 20}, {WM_MOUSEMOVE, 90, 90}, {WM_LBUTTONUP, 90, 90}}, 0, 0},
        {"a release outside without a move still clicks", {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 90, 90}}, 1, 0},
        {"hover inside, normal outside", {{WM_MOUSEMOVE, 60, 30}, {WM_MOUSEMOVE, 61, 30}}, 0, 0},
        {"hover on the edge", {{WM_MOUSEMOVE, 10, 10}}, 0, 1},
        {"a release without a press", {{WM_LBUTTONUP, 20, 20}}, 0, 1},
        {"a press outside", {{WM_LBUTTONDOWN, 90, 90}}, 0, 0},
    };
    for (const Sequence& seq : sequences) {
        // Declared before the button, the parent is destroyed after it, so the button never holds
        // a parent that is gone.
        CCommandRecorder parent;
        MakeWindow(parent, 0, 0, 200, 200);
        CGUIButton button;
        CRectangle rc(10, 10, 60, 30);
        ASSERT_EQ(button.Create("OK", 0, &rc, &parent, 42, &m_renderer), 1);
        for (const ControlsMouse& m : seq.messages) {
            const int nResult = Send(button, m);
            // Picks the presses inside the button (x = 20) and leaves out the one at x = 90, which
            // the button does not have to take.
            if (m.msg == WM_LBUTTONDOWN && m.x < 60) {
                EXPECT_EQ(nResult, 2) << seq.szWhat;
            }
        }
        EXPECT_EQ(parent.commands.size(), static_cast<std::size_t>(seq.nClicks)) << seq.szWhat;
        // A click reaches the parent as kind 16 with the button's own id, 42, and two zeros.
        for (const auto& c : parent.commands) EXPECT_EQ(c, (CCommandRecorder::CCommand{16, 42, 0, 0})) << seq.szWhat;
        EXPECT_EQ(button.GetButtonState(), seq.nState) << seq.szWhat;
    }

    // The same state twice: 0 and nothing loaded (the piece keeps a coordinate set meanwhile).
    CGUIButton button;
    CRectangle rc(10, 10, 60, 30);
    ASSERT_EQ(button.Create("OK", 0, &rc, nullptr, 42, &m_renderer), 1);
    // The normal picture is the fifth in the row, at 4 * 21 = 84, not the first; pressed and
    // disabled lie at state * 21, that is 42 and 63.
    ExpectUV(button.GetPiece(5)->GetUV(), 84, 0, 94, 10, 256, "normal at creation");
    EXPECT_EQ(button.SetButtonState(2), 1);
    ExpectUV(button.GetPiece(5)->GetUV(), 42, 0, 52, 10, 256, "pressed");
    (void)button.GetPiece(5)->SetUV(CGUIUVRect());
    // The coordinates were zeroed just before, so a picture loaded again would overwrite them.
    // Callers can repeat a state at no cost, but cannot use that to refresh the look.
    EXPECT_EQ(button.SetButtonState(2), 0);
    ExpectUV(button.GetPiece(5)->GetUV(), 0, 0, 0, 0, 256, "nothing loaded the second time");
    // Unlike the caption button, which returns 0 for a state it has no picture for, the plain
    // button returns 1; both store the number.
    EXPECT_EQ(button.SetButtonState(9), 1) << "stored without a picture";
    EXPECT_EQ(button.GetButtonState(), 9);

    // Colour parts are clamped to 0 to 255 and not refused or wrapped: -5 becomes 0 and 300
    // becomes 255.
    EXPECT_EQ(button.SetTextColor(-5, 300, 128), 1);
    EXPECT_EQ(button.GetTextRed(), 0);
    EXPECT_EQ(button.GetTextGreen(), 255);
    EXPECT_EQ(button.GetTextBlue(), 128);

    // The result is the new enabled value, not success, so 0 is right here. Disabling replaces
    // whatever state was stored, here 9, with 3.
    EXPECT_EQ(button.Enable(0), 0);
    EXPECT_EQ(button.GetButtonState(), 3);
    ExpectUV(button.GetPiece(5)->GetUV(), 63, 0, 73, 10, 256, "disabled");
    EXPECT_EQ(Send(button, {WM_LBUTTONDOWN, 20, 20}), 1) << "a disabled button takes nothing";
    EXPECT_EQ(button.GetButtonState(), 3);
    // Enabling goes to normal and does not bring back the state from before the button was
    // disabled.
    EXPECT_EQ(button.Enable(1), 1);
    EXPECT_EQ(button.GetButtonState(), 0);
}

TEST_F(ControlsTest, CheckBoxesToggleOnTheBoxAlone) {
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());
    CCommandRecorder parent;
    MakeWindow(parent, 0, 0, 300, 100);
    CGUICheckBox box;
    CRectangle rc(10, 10, 160, 30);
    ASSERT_EQ(box.Create("Tick me", 0, &rc, &parent, 9, &m_renderer), 1);
    // Unchecked states are the checked ones plus 10: 0, 1 and 2 are checked normal, hover and
    // pressed, and 10, 11 and 12 the same unchecked.
    EXPECT_EQ(box.GetCheckState(), 10);
    EXPECT_EQ(box.GetStyle() & 0x4u, 0x4u) << "no background of its own";
    // The box is 17 x 15 and sits at the left of the 20-high control with 2 pixels above it and 3
    // below.
    ExpectRect(RectOf(box.GetBox()), 0, 2, 17, 17, "the box");
    ExpectUV(box.GetBox().GetUV(), 376, 440, 393, 455, 512, "unchecked at creation");
    // The mouse messages below are tested against the box's screen rectangle, so it has to be
    // worked out first.
    ASSERT_EQ(box.Render(nullptr), 0);

    // The box lies at (10, 12) to (27, 27) on screen; the label to its right.
    struct Step {
        ControlsMouse m;
        int nState;
    };
    // A release over the box toggles and leaves the hover state of the new value: 12 becomes 1,
    // and later 2 becomes 11. The press at (27, 27) hits the box's last corner, which still counts
    // as inside. In the final pair the release lands on the label, so 12 falls back to 10 with the
    // check unchanged.
    const Step steps[] = {
        {{WM_LBUTTONDOWN, 100, 20}, 10}, {{WM_LBUTTONUP, 100, 20}, 10},  // the label does nothing
        {{WM_MOUSEMOVE, 20, 20}, 11},    {{WM_LBUTTONDOWN, 20, 20}, 12}, {{WM_LBUTTONUP, 20, 20}, 1},
        {{WM_MOUSEMOVE, 100, 20}, 0},    {{WM_LBUTTONDOWN, 27, 27}, 2},  {{WM_LBUTTONUP, 27, 27}, 11},
        {{WM_LBUTTONDOWN, 20, 20}, 12},  {{WM_LBUTTONUP, 100, 20}, 10},  // released off the box: no toggle
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        (void)Send(box, steps[i].m);
        EXPECT_EQ(box.GetCheckState(), steps[i].nState) << "step " << i;
    }
    // Two toggles, two notifications of kind 32 with id 9, the third number being the new check
    // value; the presses, moves and the release off the box add none.
    const std::vector<CCommandRecorder::CCommand> want = {{32, 9, 1, 0}, {32, 9, 0, 0}};
    EXPECT_EQ(parent.commands, want);

    EXPECT_EQ(box.SetCheck(1), 1);
    EXPECT_EQ(box.GetCheckState(), 0);
    // The checked picture lies directly below the unchecked one, 15 pixels down: 440 + 15 = 455.
    ExpectUV(box.GetBox().GetUV(), 376, 455, 393, 470, 512, "checked");
    // Here Enable returns 1 for disabling as well, unlike the button's, so the result cannot be
    // read as the enabled value.
    EXPECT_EQ(box.Enable(0), 1);
    EXPECT_EQ(box.GetCheckState(), 3);
    // State 3 still carries the check, which is how enabling again can return to 0 and not to 10.
    EXPECT_EQ(box.IsChecked(), 1);
    EXPECT_EQ(box.SetCheck(0), 0) << "a disabled box keeps its check";
    EXPECT_EQ(box.IsChecked(), 1);
    EXPECT_EQ(box.Enable(1), 1);
    EXPECT_EQ(box.GetCheckState(), 0);
    // The box is already in state 0, so nothing changes and the call returns 0, the same answer as
    // for an unknown state.
    EXPECT_EQ(box.SetCheckState(0), 0);
    EXPECT_EQ(box.SetCheckState(5), 0) << "no such state";
    EXPECT_EQ(parent.commands.size(), 2u) << "SetCheck tells nobody";
}

// The static's format table (a = 0x20 with 0x200, else 0x08; framed 0x140 | a with 0x800, else
// 0x100 | a; unframed 0x200 | a with 0x400, else 0x260 with 0x200, else 0x248), its text inset and
// the shadow colour it leaves on the font.
TEST_F(ControlsTest, StaticsFormatTheirTextByStyle) {
    struct Row {
        DWORD dwStyle;
        DWORD dwFormat;
    };
    // Worked through: 0x300 is framed with 0x200, so 0x100 | 0x20 = 0x120; 0x900 is framed with
    // 0x800, so 0x140 | 0x08 = 0x148; 0x400 is unframed, so 0x200 | 0x08 = 0x208.
    const Row rows[] = {{0, 0x248}, {0x200, 0x260}, {0x400, 0x208}, {0x100, 0x108}, {0x300, 0x120}, {0x900, 0x148}};
    for (const Row& row : rows) EXPECT_EQ(StaticTextFormat(row.dwStyle), row.dwFormat) << std::hex << row.dwStyle;
    ASSERT_NO_FATAL_FAILURE(LoadSkinTextures());

    platform::testing::TempInstallTree tree;
    std::vector<font_test::TestGlyph> glyphs;
    // All printable ASCII characters get the same glyph numbers, so the label's text does not
    // depend on differences between letters.
    for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
    ASSERT_TRUE(tree.WriteFile("Data/fixed.fnt", font_test::FontFileBytes(glyphs)));
    CGUIFont font(&m_renderer, nullptr);
    ASSERT_EQ(font.Load(tree.NativePath("Data/fixed.fnt").c_str(), "Dodum", 13, 1), 1);
    // A starting shadow colour other than the expected one, so that the last check proves the
    // label changed it.
    font.SetShadowColor(0xFF000000u);

    // The text's quad: its left edge, framed and unframed; the unframed draws no pieces.
    const auto textLeft = [&](DWORD dwStyle, std::size_t* pnDraws) {
        CGUIStatic label;
        CRectangle rc(20, 20, 200, 40);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns a float. The added 0x400 gives the framed and unframed label the
        // same 0x08 in their formats, leaving the frame's inset as the difference between them.
        EXPECT_EQ(label.Create("Label", dwStyle | 0x400, &rc, nullptr, 3, &m_renderer), 1);
        (void)label.SetFont(&font);
        EXPECT_EQ(label.GetStyle() & 0x1u, 0x1u) << "mouse-transparent";
        const std::size_t nFirst = m_pLog->DrawCount();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(label.Render(&m_renderer), 0);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        *pnDraws = m_pLog->DrawCount() - nFirst;
        // The text is drawn after the pieces, so the last record is the text with or without a
        // frame.
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(m_pLog->DrawCount() - 1);
        float fLeft = 1e9f;
        // Each vertex starts with its x as a float, nStride bytes after the previous one; the
        // smallest x is the text's left edge whatever the order of the corners.
        for (std::size_t i = 0; i < d.nVertices; ++i) {
            float x = 0.0f;
            std::memcpy(&x, d.upVertices.data() + i * d.nStride, sizeof x);
            fLeft = std::min(fLeft, x);
        }
        return fLeft;
    };
    std::size_t nPlainDraws = 0, nFramedDraws = 0;
    const float fPlain = textLeft(0, &nPlainDraws);
    const float fFramed = textLeft(0x100, &nFramedDraws);
    // Comparing the two labels cancels the position and any offset inside the glyph, so what
    // remains is the framed text's inset of 10 pixels.
    EXPECT_FLOAT_EQ(fFramed - fPlain, 10.0f);
    EXPECT_EQ(nPlainDraws, 1u) << "only the text";
    EXPECT_GE(nFramedDraws, 10u) << "nine pieces and the text";
    // The font is shared and the label does not put the old shadow colour back, so whoever draws
    // with this font next finds the label's colour on it.
    EXPECT_EQ(font.GetShadowColor(), 0xFF4C5844u);
}

}  // namespace
