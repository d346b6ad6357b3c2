#pragma once
// The client's application object: the Direct3D framework with the game's hooks. The entry
// function creates the one instance (g_pGameApp); the option code reaches it as its renderer.
// Main thread only.
#include "engine/renderer/Renderer.h"

#include <kv/d3d8/D3D8.h>

#include <cstdint>
#include <string>
#include <vector>

class CBaseTexture;
class CTextureManager;

class CGameApp : public CRenderer {
public:
    static constexpr D3DCOLOR kConstructionColor = 0xFFA0A0A0u;
    static constexpr int kUiTextureCount = 4;
    // A system message line is shown fully for this long, then fades out over the next second.
    static constexpr float kMessageSolidSeconds = 4.0f;
    static constexpr float kMessageSeconds = 5.0f;

    CGameApp() = default;
    ~CGameApp() override;

    // Hooks in the framework's slot order.
    HRESULT CheckDeviceCaps(D3DCAPS8* pCaps, DWORD dwBehavior, D3DFORMAT format) override;  // accepts all: 0
    HRESULT OnInitApp() override;                                                           // 0
    // Makes the two texture managers, loads the default clan marks and the four UI textures (a
    // texture that does not load stays null), then sets the default states. 0.
    HRESULT OnCreateDeviceObjects() override;
    // The texture-stage, material and fog states, then every device object of the soldiers, the
    // level, the game managers, the render passes and the equipment grid's preview again. 0.
    HRESULT OnResetDevice() override;
    HRESULT OnUpdateFrame() override;  // 0
    // Draws one frame and then runs the update passes in their fixed order. A failed scene begin
    // shows "BeginScene Failed!" and returns its code; a failed end returns its code before any
    // update runs. While a level loads only the background and the UI are drawn.
    HRESULT OnRenderFrame() override;
    // The mirror of OnResetDevice: what the reset re-creates is released. 0.
    HRESULT OnLostDevice() override;
    // Deletes both texture managers. 0.
    HRESULT OnDestroyDeviceObjects() override;
    HRESULT OnExitApp() override;  // 0

    // The fog end for the level's fog end: x 0.5 for WorldDetail 0, x 0.75 for 1, else unchanged.
    [[nodiscard]] static float ScaledFogEnd(float fFogFar, int nWorldDetail);
    // The stamina step of one frame of fFrameTime seconds (see g_fStamina); clears *pbSprint when
    // the gauge runs empty. pbSprint may be null (no soldier).
    static void StepStamina(float fFrameTime, std::int16_t* pbSprint);

    // Steps 4 to 9 of the drawing half, between the background and the end of the scene: the fog
    // of the level or of the water (which also sets the clear colour under water), and the scene
    // through the post-processing chain while it is available, else the scene pass. The
    // screenshot frame draws them again.
    void ApplyFog();
    void DrawScene();

    // The frame's target clear colour: the construction colour until the camera is under water.
    D3DCOLOR m_dwClearColor = kConstructionColor;
    // Made with the device objects; all level and effect textures, and the clan-mark pictures.
    CTextureManager* m_pTextureManager = nullptr;
    CTextureManager* m_pClanMarkManager = nullptr;
    // The two default clan marks and the four UI textures, owned by the general manager.
    CBaseTexture* m_pDefaultClanMarks[2] = {};
    CBaseTexture* m_pUiTextures[kUiTextureCount] = {};
    // The view transition the soldier update pass carries out: -1 idle, 0 the camera zooms out, 1
    // it zooms in and then goes to first person.
    int m_nViewTransition = -1;
    // Flags the soldier code clears and sets (SoldierApp, soldier/services/SoldierSession.h): the
    // first-person camera flag (cleared when a dodge starts, set when a backward dodge ends) and the
    // view-return flag (cleared when a gesture starts).
    std::int32_t m_bFirstPersonCamera = 0;
    std::int32_t m_bViewReturn = 0;
    // The ladder the local soldier climbs: an index into g_Ladders (game/leveldata/LadderInfo.h),
    // set by the soldier's movement when it gets on one (SoldierApp::SetCurLadder).
    std::int32_t m_nCurLadder = -1;
    std::vector<int> m_Values;
    // The queue of system message lines the frame draws (set by the entry; null: none), and how
    // long its first line has been shown.
    std::vector<std::string>* m_pSystemMessages = nullptr;
    float m_fSystemMessageTime = 0.0f;

private:
    void SetDefaultStates();
    void DrawStatus();
    void DrawSystemMessageBand();
    void UpdateAfterFrame();
};

// The one application object; null before start-up and after shut-down.
extern CGameApp* g_pGameApp;
