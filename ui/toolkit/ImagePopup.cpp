/*
 * Shows one picture in a topmost window that the player can drag or dismiss. Create and
 * LoadTextures load the start-up picture with the device they are given, while Show picks a
 * picture and loads it through the application's renderer. Every change of visibility made here
 * goes through SetState, which also updates the global flag that other code reads. MsgProc lets
 * the base act first and then handles Escape, dragging and presses outside.
 */
#include "ui/toolkit/ImagePopup.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstdio>
#include <string>

#include "engine/script/Script.h"
#include "game/services/GameRenderer.h"
#include "ui/toolkit/SkinLook.h"

CImagePopup g_ImagePopup;

namespace {

constexpr DWORD kPopupStyle = CGUIWindow::kStyleTopmost;
const CGUIUVRect kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// The file of the picture: "<file of tex30>0.dds" or the file of "tex9"; empty for another value.
std::string PopupPictureFile(int nWhich) {
    if (nWhich == CImagePopup::kPictureStartUp) {
        char szFile[260];
        // The series number is fixed at 0, so a text of "UI/Start" would give "UI/Start0.dds".
        std::snprintf(szFile, sizeof szFile, "%s%d.dds", GetScriptString("tex30").c_str(), 0);
        return szFile;
    }
    if (nWhich == CImagePopup::kPictureHelp) return GetScriptString("tex9");
    return {};
}

}  // namespace

CImagePopup::CImagePopup() = default;

CImagePopup::~CImagePopup() = default;

int CImagePopup::LoadPicture(CRenderer* pDevice, int nWhich) {
    const std::string strFile = PopupPictureFile(nWhich);
    // An unknown picture number, or a text id with an empty text, stops here and leaves the
    // current picture in place.
    if (strFile.empty()) return 0;
    return LoadTexture(pDevice, strFile.c_str(), kWholeTexture);
}

int CImagePopup::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kSide, kSide);
    if (CGUIWindow::Create("", kPopupStyle, &rc, nullptr, 0) == 0) return 0;
    (void)LoadPicture(pDevice, kPictureStartUp);
    return 1;
}

int CImagePopup::LoadTextures(CRenderer* pDevice) {
    return LoadPicture(pDevice, kPictureStartUp);
}

// The picture is loaded before the state changes, so the popup does not appear with the previous
// one. Hiding ignores nWhich.
void CImagePopup::Show(int nState, int nWhich) {
    // The popup sits below the application object, so it loads through the application's renderer.
    if (nState == kStateShown) (void)LoadPicture(GetGameRenderer(), nWhich);
    (void)SetState(nState);
}

int CImagePopup::SetState(int nState) {
    const int nResult = CGUIWindow::SetState(nState);
    // The flag is taken from the state the base has stored, not from the argument, so it follows
    // what the window really is.
    g_bImagePopupShown = m_nState == kStateShown;
    return nResult;
}

int CImagePopup::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int r = CGUIWindow::MsgProc(msg, wParam, lParam);
    if (r == 2) return 2;
    // The base's 1 is raised to 2 and 0 stays 0, so a message the base did not claim can still go
    // on to other windows.
    const int nPassed = r == 1 ? 2 : r;
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    switch (msg) {
        case WM_KEYDOWN:
            if (wParam != static_cast<WPARAM>(VK_ESCAPE)) return nPassed;
            // The key that closes the picture is used up: the screens behind it (the quit box on
            // Escape) never hear it.
            Show(kStateHidden, kPictureStartUp);
            return 2;
        case WM_MOUSEMOVE:
            if (m_bDragging == 0) return nPassed;
            (void)MoveWindow(m_rcRect.left + x - m_nDragX, m_rcRect.top + y - m_nDragY,
                             m_rcRect.right - m_rcRect.left, m_rcRect.bottom - m_rcRect.top);
            // The pointer is stored after each step, so the next move adds only the new motion.
            // With the left edge at 100 and the stored x at 300, a move to 310 puts the edge at
            // 110 and stores 310.
            m_nDragX = x;
            m_nDragY = y;
            return 2;
        case WM_LBUTTONDOWN:
            if (IsPointInside(x, y)) {
                m_nDragX = x;
                m_nDragY = y;
                m_bDragging = 1;
                return 2;
            }
            m_bDragging = 0;
            Show(kStateHidden, kPictureStartUp);
            // The press that closes the popup is not consumed here: it returns what the base's
            // result gave, unlike Escape.
            return nPassed;
        case WM_LBUTTONUP:
            m_bDragging = 0;
            return nPassed;
        default:
            return nPassed;
    }
}
