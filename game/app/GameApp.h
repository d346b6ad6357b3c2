#pragma once
// The client's application object: the Direct3D framework with the game's hooks. The entry
// function creates the one instance (g_pGameApp); the option code reaches it as its renderer.
// Main thread only.
#include "engine/renderer/Renderer.h"

#include <kv/d3d8/D3D8.h>

#include <vector>

class CTextureManager;

class CGameApp : public CRenderer {
public:
    static constexpr D3DCOLOR kConstructionColor = 0xFFA0A0A0u;

    CGameApp() = default;
    ~CGameApp() override;

    // Hooks in the framework's slot order.
    HRESULT CheckDeviceCaps(D3DCAPS8* pCaps, DWORD dwBehavior, D3DFORMAT format) override;  // accepts all: 0
    HRESULT OnInitApp() override;                                                           // 0
    HRESULT OnUpdateFrame() override;                                                       // 0
    // Clears the depth buffer and then the target to the clear colour and draws the scene (empty
    // for now). A failed scene begin shows "BeginScene Failed!" and returns its code; a failed end
    // returns its code.
    HRESULT OnRenderFrame() override;
    HRESULT OnExitApp() override;  // 0

    // The frame's target clear colour: the construction colour until the camera is under water.
    D3DCOLOR m_dwClearColor = kConstructionColor;
    // Made with the device objects; all level and effect textures, and the clan-mark pictures.
    CTextureManager* m_pTextureManager = nullptr;
    CTextureManager* m_pClanMarkManager = nullptr;
    // -1 idle, 0 widening, 1 narrowing.
    int m_nCameraDistanceTransition = -1;
    std::vector<int> m_Values;
};

// The one application object; null before start-up and after shut-down.
extern CGameApp* g_pGameApp;
