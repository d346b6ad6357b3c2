#include "ui/toolkit/BaseDlg.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "ui/font/GUIText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinButton.h"
#include "ui/toolkit/SkinLook.h"
#include "ui/toolkit/WindowText.h"

namespace {

constexpr int kBaseDlgAtlas = 512;
constexpr int kBaseDlgBorder = 12;
constexpr DWORD kTitlePieceStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleFocusParent;
constexpr DWORD kCaptionFormat = 0x248;
constexpr int kCaptionIndent = 16;
// The fade's curve: 1 / 0.3 in single precision, and a quarter turn.
constexpr float kInverseFadeSeconds = 3.3333333f;
constexpr double kQuarterTurn = 1.5707963267948966;

// The title pieces' pictures (x, y, width, height of the atlas) and the width their right piece
// leaves: with a title button the narrow right piece of row 83, else the wide one of row 56.
struct CTitleLayout {
    int rightWidth;
    int rightX, rightY;
};
constexpr CTitleLayout kTitleWithButton = {239, 97, 83};
constexpr CTitleLayout kTitleWithoutButton = {323, 13, 56};
constexpr int kTitleRowY = 56;
constexpr int kTitleHeight = 26;
constexpr int kTitleLeftWidth = 11;

// The title buttons: 17 x 17 at top 7; the id-30 one 56 pixels left of the right edge, the close
// button there too, or 37 pixels left of it beside the other.
constexpr int kTitleButtonTop = 7;
constexpr int kTitleButtonFirstInset = 56;
constexpr int kTitleButtonSecondInset = 37;

// A frame time as a step of the fade: never backwards (a clock step), never NaN.
float FadeStep(float fFrameTime) {
    return fFrameTime > 0.0f ? fFrameTime : 0.0f;
}

}  // namespace

CBaseDlg::CBaseDlg() {
    m_nState = kStateHidden;
    const std::string file = GetScriptString("tex1");
    toolkit::CopyWindowText(m_FrameSkin.file, CSkinElement::kFileSize, file.c_str());
    m_FrameSkin.atlasWidth = kBaseDlgAtlas;
    m_FrameSkin.atlasHeight = kBaseDlgAtlas;
    m_FrameSkin.x = 271;
    m_FrameSkin.y = 409;
    m_FrameSkin.width = 25;
    m_FrameSkin.height = 25;
}

// The members go in reverse order: the title pieces, the close button, the title button; then the
// frame. Each leaves this window's child list on its way.
CBaseDlg::~CBaseDlg() = default;

CGUIWindow* CBaseDlg::GetTitlePiece(int nIndex) {
    switch (nIndex) {
        case kTitleLeft:
            return &m_TitleLeft;
        case kTitleMiddle:
            return &m_TitleMiddle;
        case kTitleRight:
            return &m_TitleRight;
        default:
            return nullptr;
    }
}

void CBaseDlg::LayoutTitlePieces(CRenderer* pDevice, bool bWithButton, bool bCreate) {
    const CTitleLayout& layout = bWithButton ? kTitleWithButton : kTitleWithoutButton;
    const int nWidth = m_rcRect.right - m_rcRect.left;
    const int nSplit = nWidth - layout.rightWidth;
    struct CPiece {
        CGUIWindow* pWindow;
        CRectangle rc;
        CGUIUVRect uv;
    };
    const CPiece pieces[3] = {
        {&m_TitleLeft, CRectangle(0, 0, kTitleLeftWidth, kTitleHeight),
         CGUIUVRect(0, kTitleRowY, kTitleLeftWidth, kTitleHeight, kBaseDlgAtlas, kBaseDlgAtlas)},
        {&m_TitleMiddle, CRectangle(kTitleLeftWidth, 0, nSplit, kTitleHeight),
         CGUIUVRect(kTitleLeftWidth, kTitleRowY, 1, kTitleHeight, kBaseDlgAtlas, kBaseDlgAtlas)},
        {&m_TitleRight, CRectangle(nSplit, 0, nWidth, kTitleHeight),
         CGUIUVRect(layout.rightX, layout.rightY, layout.rightWidth, kTitleHeight, kBaseDlgAtlas, kBaseDlgAtlas)},
    };
    for (const CPiece& piece : pieces) {
        CRectangle rc = piece.rc;
        if (bCreate) (void)piece.pWindow->Create("", kTitlePieceStyle, &rc, this, 0);
        (void)piece.pWindow->LoadTexture(pDevice, m_FrameSkin.file, piece.uv);
    }
}

int CBaseDlg::Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                     CRenderer* pDevice) {
    if (CreateFrame(kBaseDlgBorder, kBaseDlgBorder, szName, dwStyle, pRect, pParent, nId) == 0) return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, m_FrameSkin);
    const bool bTitleButton = (dwStyle & kStyleTitleButton) != 0;
    const bool bCloseButton = (dwStyle & kStyleCloseButton) != 0;
    LayoutTitlePieces(pDevice, bTitleButton || bCloseButton, true);

    const int nWidth = m_rcRect.right - m_rcRect.left;
    const auto makeButton = [&](DWORD dwButtonStyle, int nId2, int nInset) {
        auto pButton = std::make_unique<CSkinButton>();
        CRectangle rc(nWidth - nInset, kTitleButtonTop, nWidth - nInset + CSkinButton::kPictureSize,
                      kTitleButtonTop + CSkinButton::kPictureSize);
        (void)pButton->Create("", dwButtonStyle, &rc, this, nId2, pDevice);
        return pButton;
    };
    if (bTitleButton) m_pTitleButton = makeButton(CSkinButton::kStyleOtherLook, kTitleButtonId, kTitleButtonFirstInset);
    if (bCloseButton)
        m_pCloseButton = makeButton(CSkinButton::kStyleCloseLook, kCloseButtonId,
                                    bTitleButton ? kTitleButtonSecondInset : kTitleButtonFirstInset);
    return 1;
}

void CBaseDlg::LoadTextures(CRenderer* pDevice) {
    const std::string file = GetScriptString("tex1");
    toolkit::CopyWindowText(m_FrameSkin.file, CSkinElement::kFileSize, file.c_str());
    (void)toolkit::SetFrameSkin(*this, pDevice, m_FrameSkin);
    if (m_pTitleButton) m_pTitleButton->LoadTextures(pDevice);
    if (m_pCloseButton) m_pCloseButton->LoadTextures(pDevice);
    LayoutTitlePieces(pDevice, m_pTitleButton != nullptr || m_pCloseButton != nullptr, false);
}

void CBaseDlg::SetStateImmediate(int nState) {
    m_fFadeTime = 0.0f;
    m_nFadeMode = kFadeNone;
    // A fade-out leaves its last, nearly transparent colour behind; a screen shown without a fade
    // must be opaque.
    if (nState == kStateShown) (void)SetColor(kDefaultColor);
    (void)CGUIWindow::SetState(nState);
}

int CBaseDlg::SetState(int nState) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (nState == kStateShown) {
        m_nFadeMode = kFadeIn;
        (void)CGUIWindow::SetState(kStateShown);
        return 1;
    }
    if (nState == kStateHidden) m_nFadeMode = kFadeOut;
    return 0;
}

int CBaseDlg::SetFocus(bool bFocus) {
    return CGUIWindow::SetFocus(bFocus);
}

int CBaseDlg::OnCommand(int nKind, int nId, int a, int b) {
    (void)CGUIWindow::OnCommand(nKind, nId, a, b);
    return 0;
}

void CBaseDlg::ApplyFadeAlpha(float fAlpha) {
    // A frame time from a clock step can put the fade time outside 0..0.3 s: the curve then leaves
    // 0..1, and the colour's alpha byte must not wrap.
    fAlpha = std::clamp(fAlpha, 0.0f, 1.0f);
    const auto nAlpha = static_cast<DWORD>(fAlpha * 255.0f);
    (void)SetColor((nAlpha << 24) | 0xFFFFFFu);
    g_fUIAlpha = fAlpha;
}

int CBaseDlg::Render(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nState == kStateShown) {
        g_fUIAlpha = 1.0f;
        if (m_nFadeMode == kFadeOut) {
            if (m_fFadeTime < kFadeSeconds) {
                ApplyFadeAlpha(static_cast<float>(
                    1.0 - std::cos((1.0f - m_fFadeTime * kInverseFadeSeconds) * kQuarterTurn)));
                m_fFadeTime += FadeStep(g_fFrameTime);
            }
            // The fade-out ends in the frame that reaches 0.3 s: that frame draws nothing.
            if (m_fFadeTime >= kFadeSeconds) {
                m_fFadeTime = 0.0f;
                (void)CGUIWindow::SetState(kStateHidden);
                m_nFadeMode = kFadeNone;
                g_fUIAlpha = 1.0f;
                return 3;
            }
        } else if (m_nFadeMode == kFadeIn) {
            if (m_fFadeTime < kFadeSeconds) {
                ApplyFadeAlpha(
                    static_cast<float>(1.0 - std::cos(m_fFadeTime * kInverseFadeSeconds * kQuarterTurn)));
                m_fFadeTime += FadeStep(g_fFrameTime);
            } else {
                m_fFadeTime = 0.0f;
                (void)SetColor(kDefaultColor);
                m_nFadeMode = kFadeNone;
            }
        }
    }
    const int nResult = CGUIFrameWindow::Render(pDevice);
    if (nResult == 3) {
        g_fUIAlpha = 1.0f;
        return 3;
    }
    CRectangle rcCaption(m_rcWindow.left + kCaptionIndent, m_rcWindow.top, m_rcWindow.right,
                         m_rcWindow.top + kTitleBarHeight);
    toolkit::DrawControlText(pDevice, &rcCaption, m_szText, g_GUISkin.GetBoldFont(), 255, 255, 255, kCaptionFormat);
    g_fUIAlpha = 1.0f;
    return nResult;
}

int CBaseDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    int nResult = CGUIFrameWindow::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    // A visible screen consumes every mouse message that falls inside it.
    if (nResult == 1) nResult = 2;
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (x >= m_rcWindow.left && x <= m_rcWindow.right && y >= m_rcWindow.top &&
                y <= m_rcWindow.top + kTitleBarHeight && m_nFocused != 0 && (m_dwStyle & kStyleNoDrag) == 0) {
                m_nDragX = x;
                m_nDragY = y;
                m_nDragging = 1;
                return 2;
            }
            m_nDragging = 0;
            break;
        case WM_MOUSEMOVE:
            if (m_nDragging != 0) {
                CRectangle rc;
                (void)GetRect(&rc);
                (void)MoveWindow(rc.left + x - m_nDragX, rc.top + y - m_nDragY, rc.right - rc.left, rc.bottom - rc.top);
                m_nDragX = x;
                m_nDragY = y;
                return 2;
            }
            break;
        case WM_LBUTTONUP:
            m_nDragging = 0;
            break;
        default:
            break;
    }
    return nResult;
}
