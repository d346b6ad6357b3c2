/*
 * Builds, re-skins, centres and waits on the lobby's boxes, working on controls that the caller
 * owns and passes by reference. CreateBox makes the box first and then its children, since each
 * child needs it as parent. Creation and ReloadBox go through the same skin and picture functions,
 * so a reloaded box takes the same atlas cells as a new one. WaitForAnswer runs the main loop
 * until the box's result, its disappearance or the program's end stops it. No state is kept here
 * between calls.
 */
#include "screens/lobby/BoxParts.h"

#include <kv/win32/Message.h>

#include <string>
#include <utility>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "ui/console/BackBufferSize.h"
#include "ui/services/MainLoop.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

namespace {

constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
constexpr int kPanelBorder = 20;
constexpr int kButtonX = 374;
constexpr int kButtonWidth = 127;
constexpr int kButtonHeight = 28;
constexpr int kButtonRowY[4] = {353, 382, 411, 353};  // normal, hover, pressed, disabled

// Looked up on every call and not cached, so a reload sees a changed script value.
std::string AtlasFile() {
    return GetScriptString("tex1");
}

}  // namespace

int LobbyBoxes::CreateInnerPanel(CGUIFrameWindow& panel, CGUIWindow* pParent, const CRectangle& rc,
                                 CRenderer* pDevice) {
    // The rectangle is passed on by non-const pointer, so a copy keeps the caller's layout
    // untouched.
    CRectangle rcPanel = rc;
    if (panel.CreateFrame(kPanelBorder, kPanelBorder, "", kPartStyle, &rcPanel, pParent, 0) == 0) return 0;
    SkinInnerPanel(panel, pDevice);
    return 1;
}

void LobbyBoxes::SkinInnerPanel(CGUIFrameWindow& panel, CRenderer* pDevice) {
    (void)panel.SetSkin(pDevice, AtlasFile().c_str(), 24, 0, 41, 41, kAtlasSize, kAtlasSize);
}

int LobbyBoxes::CreatePicture(CGUIWindow& picture, CGUIWindow* pParent, CRenderer* pDevice) {
    CRectangle rc(53, 72, 99, 112);
    if (picture.Create("", kPartStyle, &rc, pParent, 0) == 0) return 0;
    LoadPictureTexture(picture, pDevice);
    return 1;
}

void LobbyBoxes::LoadPictureTexture(CGUIWindow& picture, CRenderer* pDevice) {
    (void)picture.LoadTexture(pDevice, AtlasFile().c_str(),
                              CGUIUVRect(70, 0, 46, 40, kAtlasSize, kAtlasSize));
}

void LobbyBoxes::SetButtonPictures(CImageButton& button) {
    // One lookup serves all four states, and the local string keeps the pointer from c_str() valid
    // through the loop.
    const std::string file = AtlasFile();
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, file.c_str(), kButtonX, kButtonRowY[nState], kButtonWidth, kButtonHeight);
}

int LobbyBoxes::CreateButton(CImageButton& button, const char* szTextId, const CRectangle& rc,
                             CGUIWindow* pParent, int nId, CRenderer* pDevice) {
    SetButtonPictures(button);
    CRectangle rcButton = rc;
    return button.Create(GetScriptString(szTextId).c_str(), 0, &rcButton, pParent, nId, pDevice);
}

void LobbyBoxes::ReloadButtons(CImageButton& ok, CImageButton* pCancel, CRenderer* pDevice) {
    const std::pair<CImageButton*, const char*> buttons[] = {{&ok, "m156"}, {pCancel, "m157"}};
    for (const auto& [pButton, szTextId] : buttons) {
        // A box without a Cancel button passes null for it.
        if (pButton == nullptr) continue;
        SetButtonPictures(*pButton);
        (void)pButton->LoadTextures(pDevice);
        (void)pButton->SetText(GetScriptString(szTextId).c_str());
    }
}

void LobbyBoxes::CentreOnBackBuffer(CGUIWindow& box) {
    int nWidth = 0, nHeight = 0;
    if (!GetBackBufferSize(GetGameRenderer(), nWidth, nHeight)) return;
    CRectangle rc;
    (void)box.GetRect(&rc);
    // On a 1024 x 768 back buffer a box of 430 x 195 goes to (1024 - 430) / 2 = 297 and (768 -
    // 195) / 2 = 286.
    const int nBoxWidth = rc.right - rc.left, nBoxHeight = rc.bottom - rc.top;
    (void)box.MoveWindow((nWidth - nBoxWidth) / 2, (nHeight - nBoxHeight) / 2, nBoxWidth, nBoxHeight);
}

int LobbyBoxes::WaitForAnswer(CBaseDlg& box, const int& nResult, const CModalWait& wait) {
    for (;;) {
        // This must stay the first check: a pass of the main loop may have deleted the box, and
        // nResult may live inside it.
        if (wait.bBoxGone) return wait.nResultWhenGone;
        // Comes before the visibility check, because a handler may store its answer and hide the
        // box in the same pass; the other order would turn that answer into -1.
        if (nResult >= 0) return nResult;
        // A handler hid the box without answering: nothing could answer it any more.
        if (box.IsVisible() == 0 || box.GetFadeMode() == CBaseDlg::kFadeOut) return -1;
        if (MainLoop() != 0) {
            // The quit flag is set already; the window procedure only notes the close again.
            (void)SendMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
            return -1;
        }
    }
}

int LobbyBoxes::CreateBox(CBaseDlg& box, const char* szName, DWORD dwStyle, int nId, const CBoxLayout& layout,
                          const char* szText, const CBoxControls& c, CRenderer* pDevice) {
    CRectangle rc(0, 0, kBoxWidth, layout.nHeight);
    if (box.Create(szName, dwStyle, &rc, nullptr, nId, pDevice) == 0) return 0;
    (void)CreateInnerPanel(c.panel, &box, layout.rcPanel, pDevice);
    (void)CreatePicture(c.picture, &box, pDevice);
    CRectangle rcText = layout.rcText;
    (void)c.text.Create(szText != nullptr ? szText : "", layout.dwTextStyle, &rcText, &box, 0, pDevice);
    (void)CreateButton(c.ok, "m156", layout.rcOk, &box, CBaseDlg::kOkId, pDevice);
    (void)CreateButton(c.cancel, "m157", layout.rcCancel, &box, CBaseDlg::kCancelId, pDevice);
    return 1;
}

// The text control is left out, so the message on display stays as it is.
void LobbyBoxes::ReloadBox(const CBoxControls& c, CRenderer* pDevice) {
    SkinInnerPanel(c.panel, pDevice);
    LoadPictureTexture(c.picture, pDevice);
    ReloadButtons(c.ok, &c.cancel, pDevice);
}
