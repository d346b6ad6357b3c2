#include "game/app/GameApp.h"

#include <kv/win32/MessageBox.h>

CGameApp::~CGameApp() = default;

HRESULT CGameApp::CheckDeviceCaps(D3DCAPS8*, DWORD, D3DFORMAT) {
    return 0;
}

HRESULT CGameApp::OnInitApp() {
    return 0;
}

HRESULT CGameApp::OnUpdateFrame() {
    return 0;
}

HRESULT CGameApp::OnRenderFrame() {
    (void)Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    (void)Clear(0, nullptr, D3DCLEAR_TARGET, m_dwClearColor, 1.0f, 0);
    const HRESULT hrBegin = BeginScene();
    if (FAILED(hrBegin)) {
        MessageBoxA(m_hWnd, "BeginScene Failed!", "BeginScene Failed!", MB_OK);
        return hrBegin;
    }
    const HRESULT hrEnd = EndScene();
    if (FAILED(hrEnd)) return hrEnd;
    return 0;
}

HRESULT CGameApp::OnExitApp() {
    return 0;
}
