// The screen base on the recording renderer: the fade as one sequence table, the title-bar layout
// by style, dragging and message consumption, the title buttons' pictures, texture reloads, and the
// modal wait of the screen pattern over the scripted main loop.
#include <kv/win32/Message.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "ui/font/GUIText.h"
#include "ui/services/fake/ScriptedMainLoop.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIButton.h"
#include "ui/toolkit/ModalWait.h"
#include "ui/toolkit/SkinButton.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::MouseAt;

constexpr const char* kBaseDlgAtlasFile = "UI/Temp/Interface.dds";
constexpr double kBaseDlgQuarterTurn = 1.5707963267948966;

// A child that notes the text alpha it was drawn under (-1 while it was not drawn).
class CAlphaProbe : public CGUIWindow {
public:
    int Render(CRenderer* pDevice) override {
        const int nResult = CGUIWindow::Render(pDevice);
        if (nResult != 3) m_fDrawnAlpha = g_fUIAlpha;
        return nResult;
    }
    float m_fDrawnAlpha = -1.0f;
};

class BaseDlgTest : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        ASSERT_TRUE(InitScript());
        RunScriptString((std::string("tex1 = '") + kBaseDlgAtlasFile + "'").c_str());
        g_fFrameTime = 0.05f;
        g_fUIAlpha = 1.0f;
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        g_fFrameTime = 0.0f;
        g_fUIAlpha = 1.0f;
        RecordRendererFixture::TearDown();
    }
    // A screen of 400 x 300 at (100, 100) with the style, and a probe child over its client area.
    void MakeScreen(CBaseDlg& dlg, DWORD dwStyle, CAlphaProbe* pProbe = nullptr) {
        CRectangle rc(100, 100, 500, 400);
        // No device: the pictures are only looked for among the loaded textures.
        ASSERT_EQ(dlg.Create("SCREEN", dwStyle, &rc, nullptr, 77, nullptr), 1);
        if (pProbe != nullptr) toolkit_test::MakeWindow(*pProbe, 20, 40, 60, 80, 0, &dlg, 5);
    }
    // Render with the text alpha spoiled first, so every case shows that Render puts it back.
    int RenderScreen(CBaseDlg& dlg) {
        g_fUIAlpha = 0.25f;
        const int nResult = dlg.Render(&m_renderer);
        EXPECT_EQ(g_fUIAlpha, 1.0f) << "the text alpha after Render";
        return nResult;
    }
};

CRectangle BaseDlgRectOf(CGUIWindow& w) {
    CRectangle rc;
    (void)w.GetRect(&rc);
    return rc;
}

float FadeInAlpha(double fFadeTime) {
    return static_cast<float>(1.0 - std::cos(fFadeTime / 0.3 * kBaseDlgQuarterTurn));
}
float FadeOutAlpha(double fFadeTime) {
    return static_cast<float>(1.0 - std::cos((1.0 - fFadeTime / 0.3) * kBaseDlgQuarterTurn));
}

// The fade with a frame time of 0.05 s, as one sequence: the first show, a hide, a show from 0, a
// hide in the middle of that fade-in, and the immediate calls.
TEST_F(BaseDlgTest, TheFadeRunsByFrameTimeAndEndsWithTheScreenHidden) {
    CBaseDlg dlg;
    CAlphaProbe probe;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, 0x40, &probe));
    EXPECT_EQ(dlg.GetState(), 0) << "a screen exists hidden";

    enum EOp { kSetState, kImmediate, kRender };
    struct Step {
        EOp op;
        int nArg;          // the state for kSetState and kImmediate
        int nResult;       // SetState's or Render's result (kImmediate: unused)
        float fAlpha;      // the alpha the child was drawn under; -1 when nothing was drawn
        int nStateAfter;   // the window state afterwards
        const char* what;
    };
    const float fOpaque = 1.0f, fNone = -1.0f;
    const Step steps[] = {
        {kRender, 0, 3, fNone, 0, "hidden after construction"},
        {kSetState, 5, 1, fNone, 5, "show"},
        {kRender, 0, 0, fOpaque, 5, "the first show is opaque in its first frame"},
        {kRender, 0, 0, fOpaque, 5, "and stays so"},
        {kSetState, 0, 0, fNone, 5, "hide: still shown while it fades"},
        {kRender, 0, 0, FadeOutAlpha(0.0), 5, "fade-out at 0 s"},
        {kRender, 0, 0, FadeOutAlpha(0.05), 5, "fade-out at 0.05 s"},
        {kRender, 0, 0, FadeOutAlpha(0.10), 5, "fade-out at 0.10 s"},
        {kRender, 0, 0, FadeOutAlpha(0.15), 5, "fade-out at 0.15 s"},
        {kRender, 0, 0, FadeOutAlpha(0.20), 5, "fade-out at 0.20 s"},
        {kRender, 0, 3, fNone, 0, "the frame that reaches 0.3 s hides and draws nothing"},
        {kRender, 0, 3, fNone, 0, "hidden"},
        {kSetState, 5, 1, fNone, 5, "show again"},
        {kRender, 0, 0, FadeInAlpha(0.0), 5, "fade-in from 0"},
        {kRender, 0, 0, FadeInAlpha(0.05), 5, "fade-in at 0.05 s"},
        {kRender, 0, 0, FadeInAlpha(0.10), 5, "fade-in at 0.10 s"},
        {kRender, 0, 0, FadeInAlpha(0.15), 5, "fade-in at 0.15 s"},
        {kSetState, 0, 0, fNone, 5, "hide in the middle of the fade-in"},
        {kRender, 0, 0, FadeOutAlpha(0.20), 5, "the fade-out goes on from the same fade time"},
        {kRender, 0, 3, fNone, 0, "and ends at 0.3 s"},
        {kSetState, 7, 0, fNone, 0, "another state changes nothing"},
        {kImmediate, 5, 0, fNone, 5, "shown at once"},
        {kRender, 0, 0, fOpaque, 5, "without a fade, opaque"},
        {kImmediate, 0, 0, fNone, 0, "hidden at once"},
        {kRender, 0, 3, fNone, 0, "hidden"},
    };
    for (const Step& s : steps) {
        probe.m_fDrawnAlpha = -1.0f;
        if (s.op == kSetState) {
            EXPECT_EQ(dlg.SetState(s.nArg), s.nResult) << s.what;
        } else if (s.op == kImmediate) {
            dlg.SetStateImmediate(s.nArg);
        } else {
            EXPECT_EQ(RenderScreen(dlg), s.nResult) << s.what;
        }
        EXPECT_EQ(dlg.GetState(), s.nStateAfter) << s.what;
        if (s.fAlpha < 0.0f) {
            EXPECT_EQ(probe.m_fDrawnAlpha, -1.0f) << s.what;
            continue;
        }
        EXPECT_NEAR(probe.m_fDrawnAlpha, s.fAlpha, 1e-6f) << s.what;
        // The screen and its children carry the alpha in their colour's top byte.
        const DWORD dwAlpha = static_cast<DWORD>(s.fAlpha * 255.0f);
        EXPECT_EQ(dlg.GetColor(), (dwAlpha << 24) | 0xFFFFFFu) << s.what;
        EXPECT_EQ(probe.GetColor(), dlg.GetColor()) << s.what;
    }
    EXPECT_NEAR(FadeInAlpha(0.15), 1.0 - std::cos(0.5 * kBaseDlgQuarterTurn), 1e-7) << "the curve at 0.15 s";
}

// Asked itself while it fades out, the screen still consumes the mouse inside it; once hidden it
// does not. (The window manager no longer asks it: see the next case.)
TEST_F(BaseDlgTest, AFadingOutScreenTakesClicksUntilItIsHidden) {
    CBaseDlg dlg;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, 0x80));
    dlg.SetStateImmediate(5);
    (void)dlg.SetState(0);
    int nDrawn = 0;
    while (RenderScreen(dlg) != 3) {
        ++nDrawn;
        EXPECT_EQ(dlg.MsgProc(WM_MOUSEMOVE, 0, MouseAt(300, 300)), 2) << "frame " << nDrawn;
        ASSERT_LT(nDrawn, 10) << "the fade-out never ended";
    }
    EXPECT_EQ(nDrawn, 5) << "0.3 s of 0.05 s frames";
    EXPECT_EQ(dlg.MsgProc(WM_MOUSEMOVE, 0, MouseAt(300, 300)), 1);
}

// A screen that notes the messages the window manager offered it and its controls' clicks.
class CCommandScreen : public CBaseDlg {
public:
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        m_offered.push_back(msg);
        return CBaseDlg::MsgProc(msg, wParam, lParam);
    }
    int OnCommand(int nKind, int nId, int a, int b) override {
        if (nKind == kCommandClicked) m_clicked.push_back(nId);
        return CBaseDlg::OnCommand(nKind, nId, a, b);
    }
    std::vector<UINT> m_offered;
    std::vector<int> m_clicked;
};

// The screen the player leaves fades out in front of the one that replaces it. What he presses or
// types meanwhile is for the new screen: its button, where the two overlap, takes the click, and the
// fading screen is not offered the press nor the key. A press begun on the fading screen before it
// was left still ends with its release there.
TEST_F(BaseDlgTest, AScreenFadingOutLeavesNewInputToTheScreenBehindIt) {
    using toolkit_test::MakeWindow;
    CCommandScreen left, next;  // both at (100, 100, 500, 400); the first made is in front
    ASSERT_NO_FATAL_FAILURE(MakeScreen(left, 0x40));
    ASSERT_NO_FATAL_FAILURE(MakeScreen(next, 0x40));
    CGUIButton leftButton, nextButton;
    ASSERT_NO_FATAL_FAILURE(MakeWindow(leftButton, 20, 250, 120, 280, 0, &left, CBaseDlg::kCancelId));
    ASSERT_NO_FATAL_FAILURE(MakeWindow(nextButton, 200, 250, 300, 280, 0, &next, CBaseDlg::kOkId));
    left.SetStateImmediate(5);
    next.SetStateImmediate(5);
    ASSERT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{&left, &next}));
    const auto frame = [&] {
        (void)RenderScreen(next);
        return RenderScreen(left);
    };
    (void)frame();

    // Pressed on the screen in front; the screen is left (an answer came) before the release.
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(170, 365)), 2);
    (void)left.SetState(0);
    ASSERT_NE(frame(), 3);
    ASSERT_TRUE(left.IsFadingOut());
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONUP, 0, MouseAt(170, 365)), 0);
    EXPECT_EQ(left.m_clicked, std::vector<int>{CBaseDlg::kCancelId}) << "the press begun on it ended there";

    // A click and Enter while it fades: the screen behind takes them.
    left.m_offered.clear();
    ASSERT_NE(frame(), 3);
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_MOUSEMOVE, 0, MouseAt(350, 365)), 2);
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(350, 365)), 2);
    ASSERT_NE(frame(), 3);
    ASSERT_TRUE(left.IsFadingOut()) << "the click came within the fade";
    (void)GUI::MsgProc(nullptr, WM_LBUTTONUP, 0, MouseAt(350, 365));
    (void)GUI::MsgProc(nullptr, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(next.m_clicked, std::vector<int>{CBaseDlg::kOkId});
    EXPECT_EQ(left.m_clicked, std::vector<int>{CBaseDlg::kCancelId}) << "nothing more on the fading screen";
    EXPECT_EQ(left.m_offered, std::vector<UINT>{WM_LBUTTONUP}) << "of the new input only the release";
    EXPECT_EQ(next.m_offered.back(), static_cast<UINT>(WM_KEYDOWN));

    // Once the fade has ended the screen is hidden, as before.
    int nFrames = 0;
    while (frame() != 3) ASSERT_LT(++nFrames, 10) << "the fade-out never ended";
    EXPECT_FALSE(left.IsFadingOut());
    EXPECT_EQ(left.GetState(), CGUIWindow::kStateHidden);
}

// Frame times from a stopped or stepped clock: the alpha stays within 0 to 1, never NaN, and a
// fade-out ends only by time going forward.
TEST_F(BaseDlgTest, OddFrameTimesKeepTheAlphaInRange) {
    struct Case {
        float fFrameTime;
        bool bEnds;  // the fade-out ends within ten frames
    };
    const Case cases[] = {
        {0.0f, false},
        {-0.5f, false},
        {-std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {1e30f, true},
        {std::numeric_limits<float>::infinity(), true},
    };
    for (const Case& c : cases) {
        CBaseDlg dlg;
        CAlphaProbe probe;
        ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, 0x40, &probe));
        g_fFrameTime = c.fFrameTime;
        dlg.SetStateImmediate(5);
        (void)dlg.SetState(0);
        bool bEnded = false;
        for (int i = 0; i < 10 && !bEnded; ++i) {
            probe.m_fDrawnAlpha = -1.0f;
            bEnded = RenderScreen(dlg) == 3;
            if (bEnded) break;
            EXPECT_GE(probe.m_fDrawnAlpha, 0.0f) << c.fFrameTime;
            EXPECT_LE(probe.m_fDrawnAlpha, 1.0f) << c.fFrameTime;
        }
        EXPECT_EQ(bEnded, c.bEnds) << c.fFrameTime;
        // And a fade-in from there, for the same frame time.
        dlg.SetStateImmediate(0);
        (void)dlg.SetState(5);
        for (int i = 0; i < 3; ++i) {
            probe.m_fDrawnAlpha = -1.0f;
            EXPECT_EQ(RenderScreen(dlg), 0);
            EXPECT_GE(probe.m_fDrawnAlpha, 0.0f) << c.fFrameTime;
            EXPECT_LE(probe.m_fDrawnAlpha, 1.0f) << c.fFrameTime;
        }
    }
}

// The title bar by style, for a screen 400 pixels wide.
TEST_F(BaseDlgTest, TheTitleBarIsLaidOutByStyle) {
    struct Case {
        DWORD dwStyle;
        int nTitleButtonLeft;  // -1: no id-30 button
        int nCloseLeft;        // -1: no close button
        int nSplit;            // where the right piece begins
        int nRightX, nRightY, nRightWidth;
    };
    const Case cases[] = {
        {0x40, -1, 400 - 56, 400 - 239, 97, 83, 239}, {0x50, 400 - 56, 400 - 37, 400 - 239, 97, 83, 239},
        {0xD0, 400 - 56, 400 - 37, 400 - 239, 97, 83, 239}, {0x10, 400 - 56, -1, 400 - 239, 97, 83, 239},
        {0x80, -1, -1, 400 - 323, 13, 56, 323},        {0x82, -1, -1, 400 - 323, 13, 56, 323},
    };
    for (const Case& c : cases) {
        const std::string what = "style " + std::to_string(c.dwStyle);
        CBaseDlg dlg;
        ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, c.dwStyle));
        for (auto [pButton, nLeft, nId] : {std::tuple{dlg.GetTitleButton(), c.nTitleButtonLeft, 30},
                                           std::tuple{dlg.GetCloseButton(), c.nCloseLeft, 10}}) {
            if (nLeft < 0) {
                EXPECT_EQ(pButton, nullptr) << what;
                continue;
            }
            ASSERT_NE(pButton, nullptr) << what;
            const CRectangle rc = BaseDlgRectOf(*pButton);
            EXPECT_EQ(rc.left, nLeft) << what;
            EXPECT_EQ(rc.right, nLeft + 17) << what;
            EXPECT_EQ(rc.top, 7) << what;
            EXPECT_EQ(rc.bottom, 24) << what;
            EXPECT_EQ(pButton->GetID(), nId) << what;
            EXPECT_EQ(pButton->GetParent(), &dlg) << what;
        }
        struct Piece {
            int nIndex, l, r, x, y, w;
        };
        const Piece pieces[] = {{CBaseDlg::kTitleLeft, 0, 11, 0, 56, 11},
                                {CBaseDlg::kTitleMiddle, 11, c.nSplit, 11, 56, 1},
                                {CBaseDlg::kTitleRight, c.nSplit, 400, c.nRightX, c.nRightY, c.nRightWidth}};
        for (const Piece& p : pieces) {
            CGUIWindow* pPiece = dlg.GetTitlePiece(p.nIndex);
            ASSERT_NE(pPiece, nullptr);
            const CRectangle rc = BaseDlgRectOf(*pPiece);
            EXPECT_EQ(rc.left, p.l) << what << " piece " << p.nIndex;
            EXPECT_EQ(rc.right, p.r) << what << " piece " << p.nIndex;
            EXPECT_EQ(rc.bottom, 26) << what;
            EXPECT_EQ(pPiece->GetStyle(), 9u) << "mouse-transparent, focus to the parent";
            const CGUIUVRect expected(p.x, p.y, p.w, 26, 512, 512);
            EXPECT_FLOAT_EQ(pPiece->GetUV().m_fTopLeftU, expected.m_fTopLeftU) << what << " piece " << p.nIndex;
            EXPECT_FLOAT_EQ(pPiece->GetUV().m_fTopLeftV, expected.m_fTopLeftV) << what << " piece " << p.nIndex;
            EXPECT_FLOAT_EQ(pPiece->GetUV().m_fBottomRightU, expected.m_fBottomRightU) << what << " piece " << p.nIndex;
        }
    }
}

// Dragging by the title bar, and what a visible screen consumes.
TEST_F(BaseDlgTest, TheTitleBarDragsAFocusedScreenAndTheScreenConsumesTheMouseInsideIt) {
    struct Step {
        UINT msg;
        int x, y;
        int nResult;
        bool bDragging;
        int nLeft, nTop;  // the screen's rectangle afterwards
        const char* what;
    };
    const Step steps[] = {
        {WM_LBUTTONDOWN, 150, 110, 2, false, 100, 100, "the first press only focuses"},
        {WM_LBUTTONUP, 150, 110, 0, false, 100, 100, "a release is not claimed"},
        {WM_MOUSEMOVE, 150, 300, 2, false, 100, 100, "a move inside is consumed"},
        {WM_RBUTTONDOWN, 150, 300, 2, false, 100, 100, "so is a right press inside"},
        {WM_KEYDOWN, 0, 0, 0, false, 100, 100, "a key is not"},
        {WM_MOUSEMOVE, 50, 50, 0, false, 100, 100, "nor a move outside"},
        {WM_LBUTTONDOWN, 150, 130, 2, false, 100, 100, "below the 29-pixel title bar: no drag"},
        {WM_LBUTTONDOWN, 150, 129, 2, true, 100, 100, "the title bar's last row starts the drag"},
        {WM_MOUSEMOVE, 160, 134, 2, true, 110, 105, "the screen follows"},
        {WM_MOUSEMOVE, 700, 600, 2, true, 650, 571, "also outside the screen"},
        {WM_LBUTTONUP, 700, 600, 0, false, 650, 571, "the release ends it"},
        {WM_MOUSEMOVE, 10, 10, 0, false, 650, 571, "and the screen stays"},
    };
    CBaseDlg dlg;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, 0x40));
    dlg.SetStateImmediate(5);
    for (const Step& s : steps) {
        EXPECT_EQ(dlg.MsgProc(s.msg, 0, MouseAt(s.x, s.y)), s.nResult) << s.what;
        EXPECT_EQ(dlg.IsDragging(), s.bDragging) << s.what;
        const CRectangle rc = BaseDlgRectOf(dlg);
        EXPECT_EQ(rc.left, s.nLeft) << s.what;
        EXPECT_EQ(rc.top, s.nTop) << s.what;
        EXPECT_EQ(rc.right - rc.left, 400) << s.what << ": the size stays";
        EXPECT_EQ(rc.bottom - rc.top, 300) << s.what << ": the size stays";
        // Hit tests follow the rectangle of the last Render, as the frame loop keeps it.
        (void)dlg.Render(&m_renderer);
    }
}

TEST_F(BaseDlgTest, AScreenWithTheNoDragStyleOrHiddenOrDisabledDoesNotDrag) {
    CBaseDlg fixed;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(fixed, 0x80));
    fixed.SetStateImmediate(5);
    EXPECT_EQ(fixed.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(150, 110)), 2) << "focuses";
    EXPECT_EQ(fixed.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(150, 110)), 2) << "consumed, but no drag";
    EXPECT_FALSE(fixed.IsDragging());
    (void)fixed.MsgProc(WM_MOUSEMOVE, 0, MouseAt(200, 200));
    EXPECT_EQ(BaseDlgRectOf(fixed).left, 100);

    CBaseDlg hidden;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(hidden, 0x40));
    EXPECT_EQ(hidden.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(150, 110)), 1) << "hidden";
    hidden.SetStateImmediate(5);
    (void)hidden.Enable(0);
    EXPECT_EQ(hidden.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(150, 110)), 1) << "disabled";
    EXPECT_FALSE(hidden.IsDragging());
}

// The title buttons' four pictures per look, and the state changes of a pressed close button.
TEST_F(BaseDlgTest, TheTitleButtonsShowTheirAtlasPicturesByState) {
    CBaseDlg dlg;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, 0x50));
    struct Case {
        CSkinButton* pButton;
        int x;
    };
    const int rows[4] = {461, 478, 495, 461};
    for (const Case& c : {Case{dlg.GetCloseButton(), 18}, Case{dlg.GetTitleButton(), 0}}) {
        ASSERT_NE(c.pButton, nullptr);
        for (int nState : {2, 1, 3, 0}) {
            EXPECT_EQ(c.pButton->SetButtonState(nState), 1);
            EXPECT_EQ(c.pButton->SetButtonState(nState), 0) << "the current state";
            // The top-left piece starts at the picture's corner; the frame's borders are 8.
            const CGUIUVRect& uv = c.pButton->GetPiece(CGUIFrameWindow::kPieceTopLeft)->GetUV();
            EXPECT_FLOAT_EQ(uv.m_fTopLeftU, static_cast<float>(c.x) / 512.0f) << "x " << c.x << " state " << nState;
            EXPECT_FLOAT_EQ(uv.m_fTopLeftV, static_cast<float>(rows[nState]) / 512.0f) << "state " << nState;
            EXPECT_FLOAT_EQ(uv.m_fBottomRightU, static_cast<float>(c.x + 8) / 512.0f);
        }
        EXPECT_EQ(c.pButton->SetButtonState(4), 0) << "a state above 3 is stored without a picture";
        EXPECT_EQ(c.pButton->GetButtonState(), 4);
    }
    // A press and a release on the close button tell the screen (it ignores it) and show the
    // pressed picture in between.
    CSkinButton& close = *dlg.GetCloseButton();
    (void)close.SetButtonState(0);
    dlg.SetStateImmediate(5);
    (void)dlg.SetFocus(true);
    EXPECT_EQ(dlg.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(100 + 400 - 37 + 5, 110)), 2);
    EXPECT_EQ(close.GetButtonState(), CGUIButton::kButtonPressed);
    EXPECT_FLOAT_EQ(close.GetPiece(CGUIFrameWindow::kPieceTopLeft)->GetUV().m_fTopLeftV, 495.0f / 512.0f);
    EXPECT_FALSE(dlg.IsDragging()) << "the button took the press";

    // A button of neither look has no pictures.
    CSkinButton plain;
    CRectangle rc(0, 0, 17, 17);
    ASSERT_EQ(plain.Create("", 0, &rc, nullptr, 1, nullptr), 1);
    EXPECT_EQ(plain.Picture(0, 0), nullptr);
    EXPECT_EQ(plain.SetButtonState(2), 1);
    EXPECT_FLOAT_EQ(plain.GetPiece(CGUIFrameWindow::kPieceTopLeft)->GetUV().m_fTopLeftV, 0.0f);
}

// LoadTextures takes the file "tex1" names now (here one the UI textures hold already); a missing
// id gives the missing-text file, which loads nothing.
TEST_F(BaseDlgTest, LoadTexturesTakesTheAtlasFileAgain) {
    GUI::g_pGUITextureManager.reset(CreateTextureManager());
    auto* pTexture = new CTexture;
    ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
    const int nLoaded = GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, "UI/Kor/Interface.dds", "");
    ASSERT_GE(nLoaded, 0);

    CBaseDlg dlg;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(dlg, 0x40));
    EXPECT_STREQ(dlg.GetFrameSkin().file, kBaseDlgAtlasFile);
    EXPECT_EQ(dlg.GetTitlePiece(CBaseDlg::kTitleRight)->GetTextureIndex(), -1);
    struct Case {
        const char* szScript;
        std::string expected;
        int nTexture;
    };
    const Case cases[] = {
        {"tex1 = 'UI/Kor/Interface.dds'", "UI/Kor/Interface.dds", nLoaded},
        {"tex1 = nil", GetScriptString("no such id"), -1},
    };
    for (const Case& c : cases) {
        RunScriptString(c.szScript);
        // No device: only the loaded textures are looked through, so nothing is read from disk.
        dlg.LoadTextures(nullptr);
        EXPECT_EQ(dlg.GetFrameSkin().file, c.expected);
        EXPECT_EQ(dlg.GetCloseButton()->Picture(CSkinButton::kStyleCloseLook, 2)->file, c.expected);
        EXPECT_EQ(dlg.GetFrameSkin().x, 271);
        for (int nPiece : {CBaseDlg::kTitleLeft, CBaseDlg::kTitleMiddle, CBaseDlg::kTitleRight})
            EXPECT_EQ(dlg.GetTitlePiece(nPiece)->GetTextureIndex(), c.nTexture) << c.expected;
        EXPECT_EQ(dlg.GetPiece(CGUIFrameWindow::kPieceCentre)->GetTextureIndex(), c.nTexture) << c.expected;
        EXPECT_EQ(dlg.GetCloseButton()->GetPiece(CGUIFrameWindow::kPieceCentre)->GetTextureIndex(), c.nTexture);
        EXPECT_FLOAT_EQ(dlg.GetTitlePiece(CBaseDlg::kTitleRight)->GetUV().m_fTopLeftU, 97.0f / 512.0f);
    }
}

// A box of the screen pattern: OK 9000 gives 1, Cancel 9001 and close 10 give 0.
class CPatternBox : public CBaseDlg {
public:
    int OnCommand(int nKind, int nId, int a, int b) override {
        (void)CBaseDlg::OnCommand(nKind, nId, a, b);
        if (nKind != kCommandClicked) return 0;
        if (nId == kOkId) m_nResult = 1;
        if (nId == kCancelId || nId == kCloseButtonId) m_nResult = 0;
        if (nId == kOkId || nId == kCancelId || nId == kCloseButtonId) (void)SetState(kStateHidden);
        return 0;
    }
    int m_nResult = -1;
    CGUIButton m_Ok;
};

int TakeBaseDlgCloses() {
    int n = 0;
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++n;
    return n;
}

TEST_F(BaseDlgTest, AModalWaitRunsTheLoopUntilOkOrTheEnd) {
    (void)TakeBaseDlgCloses();
    CPatternBox box;
    ASSERT_NO_FATAL_FAILURE(MakeScreen(box, 0x40));
    CRectangle rcOk(100, 250, 227, 278);  // (200..327, 350..378) on the screen
    ASSERT_EQ(box.m_Ok.Create("OK", 0, &rcOk, &box, CBaseDlg::kOkId, nullptr), 1);
    box.m_nResult = -1;
    (void)box.SetState(5);
    (void)box.SetFocus(true);

    std::vector<int> seen;
    const auto dispatch = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        seen.push_back(box.m_nResult);
        (void)GUI::MsgProc(nullptr, msg, wParam, lParam);
    };
    ui_fake::ScriptMainLoop({{WM_MOUSEMOVE, 0, MouseAt(250, 360)},
                             {WM_LBUTTONDOWN, 0, MouseAt(250, 360)},
                             {WM_MOUSEMOVE, 0, MouseAt(251, 361)},
                             {WM_LBUTTONUP, 0, MouseAt(251, 361)},
                             {WM_MOUSEMOVE, 0, MouseAt(1, 1)}},
                            dispatch);
    EXPECT_EQ(GUI::WaitForResult(box.m_nResult), 1);
    EXPECT_EQ(seen, (std::vector<int>{-1, -1, -1, -1})) << "no answer before the release on OK";
    EXPECT_EQ(ui_fake::MainLoopPasses(), 4) << "the wait ends with the pass that answered";
    EXPECT_EQ(TakeBaseDlgCloses(), 0);

    // The program ends during the wait: WM_CLOSE to the main window, the result as it stands.
    box.m_nResult = -1;
    (void)box.SetState(5);
    seen.clear();
    ui_fake::ScriptMainLoop({{WM_MOUSEMOVE, 0, MouseAt(250, 360)}, ui_fake::LoopEnd()}, dispatch);
    EXPECT_EQ(GUI::WaitForResult(box.m_nResult), -1);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 2);
    EXPECT_EQ(TakeBaseDlgCloses(), 1);

    // An answer already given: no pass at all.
    box.m_nResult = 0;
    ui_fake::ScriptMainLoop({}, dispatch);
    EXPECT_EQ(GUI::WaitForResult(box.m_nResult), 0);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0);
}

}  // namespace
