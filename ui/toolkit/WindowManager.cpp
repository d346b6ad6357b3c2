#include "ui/toolkit/WindowManager.h"

#include "game/services/GUISkin.h"

#include "engine/texture/TextureManager.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <array>

#include "game/services/IMEInput.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowWalk.h"

namespace {

// Made on first use and never freed: windows with static storage (the tooltip, the image popup)
// leave the list in their destructors at program exit, whatever order the files' objects go in.
std::vector<CGUIWindow*>& MakeWindowList() {
    static auto* pList = new std::vector<CGUIWindow*>();
    return *pList;
}

// A screen hidden with its fade (CBaseDlg::SetState(0)) that is still drawn while it fades.
bool IsFadingOut(CGUIWindow& window) {
    const auto* pScreen = dynamic_cast<const CBaseDlg*>(&window);
    return pScreen != nullptr && pScreen->IsFadingOut();
}

bool IsButtonRelease(UINT msg) {
    return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
}

}  // namespace

std::vector<CGUIWindow*>& GUI::g_GUIWindowList = MakeWindowList();
std::unique_ptr<CTextureManager> GUI::g_pGUITextureManager;
CIMEInput* GUI::g_pIMEInput = nullptr;

namespace {

platform::ThreadRole s_guiThread;
// The text input object Initialize made (g_pIMEInput points to it), deleted by Shutdown.
std::unique_ptr<CIMEInput> s_pOwnedIME;

}  // namespace

platform::ThreadRole& GUI::GetThreadRole() {
    return s_guiThread;
}

int GUI::Initialize(CRenderer* pDevice, HWND hWnd) {
    s_guiThread.BindToCurrentThread();
    (void)g_GUISkin.CreateFonts(pDevice, hWnd);
    if (g_pIMEInput == nullptr) {
        s_pOwnedIME = std::make_unique<CIMEInput>(hWnd);
        g_pIMEInput = s_pOwnedIME.get();
    }
    if (!g_pGUITextureManager) g_pGUITextureManager.reset(CreateTextureManager());
    return 1;
}

int GUI::Shutdown() {
    KV_ASSERT_THREAD(s_guiThread);
    g_pGUITextureManager.reset();
    // The image list's textures and buffer go with the interface's, while the device still lives.
    CImageList::DestroyInstance();
    g_GUIWindowList.clear();
    g_pIMEInput = nullptr;
    s_pOwnedIME.reset();
    return 1;
}

CIMEInput* GUI::GetIME() {
    return g_pIMEInput;
}

int GUI::OpenWindow(CGUIWindow* pWindow) {
    KV_ASSERT_THREAD(s_guiThread);
    if (pWindow == nullptr) return 0;
    if (CGUIWindow* pParent = pWindow->GetParent()) {
        // A screen lists its frames and pictures before the controls they surround: the controls
        // go ahead of them, or the first clicks would only focus a frame and the frame's art would
        // cover the controls.
        if (pParent->AddChild(pWindow) == 0) return 0;
        (void)pParent->KeepBeforeDecoration(pWindow);
        return 1;
    }
    g_GUIWindowList.push_back(pWindow);
    return 1;
}

int GUI::CloseWindow(CGUIWindow* pWindow) {
    KV_ASSERT_THREAD(s_guiThread);
    if (pWindow == nullptr) return 1;
    if (pWindow->GetParent() != nullptr) return 0;
    const auto it = std::find(g_GUIWindowList.begin(), g_GUIWindowList.end(), pWindow);
    if (it != g_GUIWindowList.end()) g_GUIWindowList.erase(it);
    return 1;
}

int GUI::ActivateWindow(CGUIWindow* pWindow) {
    KV_ASSERT_THREAD(s_guiThread);
    return ActivateInList(g_GUIWindowList, pWindow) ? 1 : 0;
}

int GUI::RaiseWindow(CGUIWindow* pWindow) {
    KV_ASSERT_THREAD(s_guiThread);
    std::vector<CGUIWindow*>& list = g_GUIWindowList;
    if (list.empty() || list.front() == pWindow) return 0;
    const auto it = std::find(list.begin(), list.end(), pWindow);
    if (it == list.end()) return 0;
    const bool bTopmost = (pWindow->GetStyle() & CGUIWindow::kStyleTopmost) != 0;
    list.erase(it);
    // A topmost window goes to the very front; another one ahead of every window without the bit.
    auto at = list.begin();
    if (!bTopmost)
        at = std::find_if(list.begin(), list.end(),
                          [](CGUIWindow* p) { return (p->GetStyle() & CGUIWindow::kStyleTopmost) == 0; });
    list.insert(at, pWindow);
    return 1;
}

int GUI::MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(s_guiThread);
    if (g_pIMEInput != nullptr && g_pIMEInput->MsgProc(hWnd, msg, wParam, lParam) == 1) return 2;
    // A handler may open, close or delete windows (a modal box runs the main loop): walk the list as
    // it was and offer the message only to windows that are still in it.
    toolkit::CWindowSnapshot front(g_GUIWindowList);
    for (std::size_t i = 0; i < front.Size(); ++i) {
        CGUIWindow* pWindow = front[i];
        if (!toolkit::IsListed(g_GUIWindowList, i, pWindow)) continue;
        if (IsFadingOut(*pWindow)) {
            // The player has left this screen: what he presses or types now is meant for the screen
            // that replaced it, which often lies behind it while it fades. Only a button's release
            // still reaches it, so that a press or a drag begun on it ends; the release goes on to
            // the windows behind as well, where the press may have been taken.
            if (IsButtonRelease(msg)) (void)pWindow->MsgProc(msg, wParam, lParam);
            continue;
        }
        if (pWindow->MsgProc(msg, wParam, lParam) == 2) return 2;
    }
    return 0;
}

int GUI::RenderAll(CRenderer* pDevice) {
    KV_ASSERT_THREAD(s_guiThread);
    toolkit::CWindowSnapshot front(g_GUIWindowList);
    for (std::size_t i = front.Size(); i-- > 0;) {
        CGUIWindow* pWindow = front[i];
        if (toolkit::IsListed(g_GUIWindowList, i, pWindow)) (void)pWindow->Render(pDevice);
    }
    return 0;
}

CGUIWindow* GUI::GetVisibleWindows(std::vector<CGUIWindow*>& out) {
    KV_ASSERT_THREAD(s_guiThread);
    CGUIWindow* pFront = nullptr;
    for (CGUIWindow* pWindow : g_GUIWindowList) {
        if (!pWindow->IsVisible()) continue;
        out.push_back(pWindow);
        if (pFront == nullptr) pFront = pWindow;
    }
    return pFront;
}

int GUI::ListVisibleWindowIds(int* pIds, int nMax) {
    KV_ASSERT_THREAD(s_guiThread);
    if (pIds == nullptr || nMax <= 0) return 0;
    int nCount = 0;
    for (CGUIWindow* pWindow : g_GUIWindowList) {
        if (nCount == nMax) break;
        if (pWindow->IsVisible()) pIds[nCount++] = pWindow->GetID();
    }
    return nCount;
}
