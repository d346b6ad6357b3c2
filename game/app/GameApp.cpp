/*
 * Drives the game's Direct3D device life cycle and each frame's drawing and stepping. Device
 * creation loads the textures and sets the default states; a reset sets the states again and
 * restores the buffers that device loss released. OnRenderFrame draws the scene, then the
 * interface, closes the Direct3D scene and only then steps the world in UpdateAfterFrame, so a
 * frame shows the state the previous one left. While a level loads it draws only the background
 * and interface and steps nothing. The soldier code reaches the camera flags and the ladder index
 * through the SoldierApp functions, which go through g_pGameApp.
 */
#include "game/app/GameApp.h"

#include <kv/win32/MessageBox.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/app/AppOwners.h"
#include "game/app/BuildDate.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "models/renderstate/SharedRenderStates.h"
#include "net/services/EquipGrid.h"
#include "physics/services/GlueFrame.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/MovementServices.h"
#include "soldier/services/SoldierSession.h"

// StepStamina works in the range 0 to 100. A value above 100 switches stamina off: it neither
// drains nor recovers, and the own user record is no longer marked.
float g_fStamina = 100.0f;
std::int16_t g_bShowStatus = 1;
float g_fZoomFieldOfView = 20.0f;
// Multiplies the terrain's visible distance and is copied into g_fLodScale after each normally
// drawn frame.
float g_fTerrainDetailFactor = 1.0f;
CVector3 g_vCameraPosition;
CFrustum g_Frustum;
// The physics glue's view of the frame: the detail factor of the zoom, the status toggle of Page
// Down (which also hides the name tags); the shadow switch is the level data's main-scene flag.
float g_fLodScale = 1.0f;
// UpdateAfterFrame overwrites this from g_bShowStatus, so a lasting change has to be made there.
std::int16_t g_bShowHud = 1;

namespace {

constexpr int kTextureFolder = 2;
constexpr int kRootFolder = 0;
constexpr int kTextureStageCount = 8;
// Replaces the level's fog distance under water, whatever the world detail option says.
constexpr float kUnderWaterFogEnd = 750.0f;
constexpr D3DCOLOR kStatusRed = 0xFFFF0000u;
constexpr D3DCOLOR kDebugGreen = 0xFF00FF00u;

// Direct3D takes float states as a DWORD holding the same bits, not a converted number: 1.0f must
// arrive as 0x3F800000, where a cast would give 1.
DWORD FloatBits(float f) {
    DWORD dw = 0;
    std::memcpy(&dw, &f, sizeof dw);
    return dw;
}

// Packs a colour with channels from 0 to 1 into opaque ARGB. Fractions are cut off: (1, 0.5, 0)
// gives 255, 127 and 0, so 0xFFFF7F00.
D3DCOLOR ColorOf(const CVector3& v) {
    // Without the clamp a channel above 1 would spill into the bits of its neighbour.
    auto channel = [](float f) { return static_cast<D3DCOLOR>(std::clamp(f * 255.0f, 0.0f, 255.0f)); };
    return 0xFF000000u | channel(v.x) << 16 | channel(v.y) << 8 | channel(v.z);
}

// One status line at (x, y) in the colour's red, green and blue (the toolkit sets the alpha), the
// font's shadow left as it is.
void DrawStatusLine(int x, int y, D3DCOLOR color, const char* szText, CGUIFont* pFont) {
    GUI::DrawTextAt(x, y, szText, pFont, static_cast<int>((color >> 16) & 0xFF),
                    static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF), 0, -1, -1, -1);
}

// The acquire load makes whatever was written before a matching release store of the flag visible
// to this thread once the flag reads as set.
bool IsLevelLoaded() {
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

bool IsLevelLoading() {
    return g_bLevelLoading.load(std::memory_order_acquire) != 0;
}

}  // namespace

// The texture managers are the application's own: an application dropped without its device
// objects destroyed (a test's, or a start-up that ends early) frees them here, before the
// renderer below releases the device.
CGameApp::~CGameApp() {
    // OnDestroyDeviceObjects leaves both pointers null, so after a normal shutdown these deletes
    // do nothing.
    delete m_pTextureManager;
    delete m_pClanMarkManager;
}

// Returns 0, which is S_OK, for whatever capabilities it is given, so no device is turned down
// here.
HRESULT CGameApp::CheckDeviceCaps(D3DCAPS8*, DWORD, D3DFORMAT) {
    return 0;
}

HRESULT CGameApp::OnInitApp() {
    return 0;
}

HRESULT CGameApp::OnCreateDeviceObjects() {
    if (m_pd3dDevice) (void)m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
    // The shared capabilities the passes and models read (texture stages, lights, the shader
    // versions the water and the post-processing need); no vertex blending, so the models skin in
    // software.
    D3DCAPS8 shared = m_d3dCaps;
    // Only the shared copy is changed; m_d3dCaps keeps what the device reported.
    shared.MaxVertexBlendMatrices = 0;
    (void)StoreDeviceCaps(&shared);
    // Frees the managers of an earlier creation, so that creating twice without a destroy between
    // does not leak them.
    delete m_pTextureManager;
    delete m_pClanMarkManager;
    m_pTextureManager = CreateTextureManager();
    m_pClanMarkManager = CreateTextureManager();
    // The relative names below are loaded with this folder selected; the root is selected again
    // afterwards because the setting outlives this method.
    SetCurrentDataFolder(kTextureFolder);
    if (m_pClanMarkManager) (void)m_pClanMarkManager->LoadTexture(this, "Cland.jpg");
    if (m_pTextureManager) {
        const std::string strClanMark = GetScriptString("tex21");
        m_pDefaultClanMarks[0] =
            m_pTextureManager->GetTexture(m_pTextureManager->LoadTexture(this, strClanMark.c_str()));
        m_pDefaultClanMarks[1] =
            m_pTextureManager->GetTexture(m_pTextureManager->LoadTexture(this, "UI\\Temp\\Clan_1.dds"));
        const std::string strPrefix = GetScriptString("tex28");
        for (int i = 0; i < kUiTextureCount; ++i) {
            char szName[300];
            // Files count from 1 and the array from 0: index 0 loads the prefix followed by
            // "1.dds". A name longer than 299 characters is cut, not overrun.
            std::snprintf(szName, sizeof szName, "%s%d.dds", strPrefix.c_str(), i + 1);
            m_pUiTextures[i] = m_pTextureManager->GetTexture(m_pTextureManager->LoadTexture(this, szName));
        }
    }
    SetCurrentDataFolder(kRootFolder);
    (void)SetRenderState(D3DRS_DITHERENABLE, FALSE);
    (void)SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    (void)SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    SetDefaultStates();
    return 0;
}

// Called on creation and again on reset, because a Direct3D reset puts render and texture stage
// states back to their defaults.
void CGameApp::SetDefaultStates() {
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    (void)SetMaterial(&material);
    // A bias of -1 makes the first two stages sample one mip level sharper than the computed one.
    for (DWORD dwStage = 0; dwStage < 2; ++dwStage)
        (void)SetTextureStageState(dwStage, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    // The state is the index of the largest mip level used: 0 allows full size, 2 skips the two
    // largest. A negative option is raised to 0, since the cast would turn it into a huge index.
    const DWORD dwMaxMip = static_cast<DWORD>(std::max(0, static_cast<int>(g_Option.m_nTextureMipSkip)));
    for (DWORD dwStage = 0; dwStage < kTextureStageCount; ++dwStage)
        (void)SetTextureStageState(dwStage, D3DTSS_MAXMIPLEVEL, dwMaxMip);
}

// Restores the same five groups that OnLostDevice releases; a group added to one must be added to
// the other.
HRESULT CGameApp::OnResetDevice() {
    SetDefaultStates();
    (void)SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.0f));
    (void)SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    (void)SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    (void)SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    (void)SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)SetRenderState(D3DRS_DITHERENABLE, FALSE);
    (void)SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    (void)SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    Owners::RestoreSoldierBuffers();
    AppLinks::RestoreLevelDeviceObjects(this);
    Render::RestoreRenderPasses(this);
    PostProcess::RestoreDeviceObjects();
    CEquipGrid::RestoreInstanceDeviceObjects(this);
    return 0;
}

// Direct3D refuses to reset a device while resources in the default pool are still held, so they
// have to be let go here first.
HRESULT CGameApp::OnLostDevice() {
    Owners::ReleaseSoldierBuffers();
    AppLinks::InvalidateLevelDeviceObjects();
    Render::InvalidateRenderPasses();
    PostProcess::InvalidateDeviceObjects();
    CEquipGrid::InvalidateInstanceDeviceObjects();
    return 0;
}

HRESULT CGameApp::OnDestroyDeviceObjects() {
    delete m_pTextureManager;
    delete m_pClanMarkManager;
    m_pTextureManager = nullptr;
    m_pClanMarkManager = nullptr;
    // These pointers were obtained from the managers just deleted, so they must not outlive them.
    std::fill(std::begin(m_pDefaultClanMarks), std::end(m_pDefaultClanMarks), nullptr);
    std::fill(std::begin(m_pUiTextures), std::end(m_pUiTextures), nullptr);
    return 0;
}

HRESULT CGameApp::OnUpdateFrame() {
    return 0;
}

HRESULT CGameApp::OnExitApp() {
    return 0;
}

// A fog distance of 5000 becomes 2500 at detail 0 and 3750 at detail 1; any other detail keeps
// 5000. The terrain's visible distance uses the same result, so ground and fog end shrink
// together.
float CGameApp::ScaledFogEnd(float fFogFar, int nWorldDetail) {
    if (nWorldDetail == 0) return fFogFar * 0.5f;
    if (nWorldDetail == 1) return fFogFar * 0.75f;
    return fFogFar;
}

// The soldier actions clear the camera's two flags: a gesture the view return, a dodge the
// first-person camera.
void SoldierApp::ClearViewReturn() {
    if (g_pGameApp != nullptr) g_pGameApp->m_bViewReturn = 0;
}

void SoldierApp::ClearFirstPersonCamera() {
    if (g_pGameApp != nullptr) g_pGameApp->m_bFirstPersonCamera = 0;
}

// The end of a backward dodge asks for the first-person camera again; the soldier update's view
// changes start the camera's transition; a text input with the focus keeps the soldier's keys.
void SoldierApp::RequestFirstPersonCamera() {
    if (g_pGameApp != nullptr) g_pGameApp->m_bFirstPersonCamera = 1;
}

void SoldierApp::SetViewTransition(int nTransition) {
    if (g_pGameApp != nullptr) g_pGameApp->m_nViewTransition = nTransition;
}

bool SoldierApp::IsTextInputFocused() {
    return Owners::IsEditActive();
}

// Without an application object the answer is -1, and the matching setter drops its value.
int SoldierApp::GetCurLadder() {
    return g_pGameApp != nullptr ? g_pGameApp->m_nCurLadder : -1;
}

void SoldierApp::SetCurLadder(int nLadder) {
    if (g_pGameApp != nullptr) g_pGameApp->m_nCurLadder = nLadder;
}

// Rates are per second: sprinting empties a full bar in about 6.7 seconds, and an empty one
// refills in 10. A null pbSprint, as when there is no local soldier, counts as not sprinting.
void CGameApp::StepStamina(float fFrameTime, std::int16_t* pbSprint) {
    if (g_fStamina > 100.0f) return;
    if (pbSprint && *pbSprint) {
        g_fStamina -= 15.0f * fFrameTime;
        // Running dry also ends the sprint. With 0.1 left and a 0.02 second frame, the drain of
        // 0.3 gives -0.2, which becomes 0, and the cleared flag lets the next step recover.
        if (g_fStamina < 0.0f) {
            g_fStamina = 0.0f;
            *pbSprint = 0;
        }
    } else {
        g_fStamina += 10.0f * fFrameTime;
    }
    g_fStamina = std::min(g_fStamina, 100.0f);
}

// Must run before the scene is drawn. OnRenderFrame has already cleared the target by then, so a
// clear colour set here first shows in the next frame.
void CGameApp::ApplyFog() {
    if (g_bUnderWater != 0) {
        m_dwClearColor = ColorOf(AppLinks::GetWaterDeepColor());
        (void)SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
        (void)SetRenderState(D3DRS_FOGEND, FloatBits(kUnderWaterFogEnd));
        (void)SetRenderState(D3DRS_FOGCOLOR, m_dwClearColor);
        return;
    }
    (void)SetRenderState(D3DRS_FOGSTART, FloatBits(g_fFogNear));
    (void)SetRenderState(D3DRS_FOGEND, FloatBits(ScaledFogEnd(g_fFogFar, g_Option.m_nWorldDetail)));
    (void)SetRenderState(D3DRS_FOGCOLOR, ColorOf(AppLinks::GetFogColor()));
}

void CGameApp::DrawScene() {
    // The chain answers 0 when it did not draw (switched off, or its scene target is missing): the
    // plain scene then, so that the switch never leaves a frame without the world.
    if (g_bPostProcessAvailable != 0 && PostProcess::RenderChain() != 0) return;
    Render::RenderScene();
}

void CGameApp::DrawStatus() {
    if (!g_bShowStatus) return;
    CProfilerScope profile("DrawStatus");
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)GUI::BeginText(this);
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    if (Owners::IsLevelPanelShown() && AppLinks::IsEngineDataLoaded() && !Owners::IsResultWindowShown()) {
        char szLine[256];
        // Half the round trip is shown as the one-way time, so 80 ms prints as 40; without a
        // session the line shows 1000.
        const int nPing = Owners::HasSession() ? Owners::GetPingMilliseconds() / 2 : 1000;
        std::snprintf(szLine, sizeof szLine, "Last Build(%s %s) KVPoint :%d Ping :%d", kBuildDate, kBuildTime,
                      static_cast<int>(HardwarePoint), nPing);
        DrawStatusLine(360, 750, kStatusRed, szLine, pFont);
    }
    // A slot's index fixes its row, 15 pixels apart from y 35, so slot 10 is at 185 and empty
    // slots leave gaps.
    for (int i = 0; i < 100; ++i)
        if (m_strDebugText[i][0] != '\0')
            DrawStatusLine(5, 35 + 15 * i, kDebugGreen, m_strDebugText[i], pFont);
    GUI::EndText(this);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
}

// Shows the queue's first message only. The early returns come before the clock is advanced, so a
// message that cannot be drawn loses none of its time.
void CGameApp::DrawSystemMessageBand() {
    if (!m_pSystemMessages || m_pSystemMessages->empty() || !Owners::HasMessageFont()) return;
    if (Owners::IsResultWindowShown()) return;
    // Both edges of the band scale with the width, not the height: at 2048 pixels w is 2 and the
    // band runs from 30 to 140.
    const float w = static_cast<float>(m_d3dsdBackBuffer.Width) / 1024.0f;
    // Past the solid time the alpha equals the seconds left: 0.25 seconds before the end it is
    // 0.25.
    const float fAlpha = m_fSystemMessageTime <= kMessageSolidSeconds
                             ? 1.0f
                             : std::max(0.0f, kMessageSeconds - m_fSystemMessageTime);
    Owners::DrawSystemMessage(w * 15.0f, w * 70.0f, static_cast<float>(m_d3dsdBackBuffer.Width), fAlpha,
                              m_pSystemMessages->front().c_str());
    m_fSystemMessageTime += g_fFrameTime;
    // The message is removed only after it was drawn from its own text, and the clock restarts so
    // that the next one begins solid.
    if (m_fSystemMessageTime > kMessageSeconds) {
        m_pSystemMessages->erase(m_pSystemMessages->begin());
        m_fSystemMessageTime = 0.0f;
    }
}

HRESULT CGameApp::OnRenderFrame() {
    (void)Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    (void)Clear(0, nullptr, D3DCLEAR_TARGET, m_dwClearColor, 1.0f, 0);
    const HRESULT hrBegin = BeginScene();
    if (FAILED(hrBegin)) {
        // A system box: it runs no frame of its own, so the failure code then ends the loop.
        MessageBoxA(m_hWnd, "BeginScene Failed!", "BeginScene Failed!", MB_OK);
        return hrBegin;
    }
    Render::RenderBackground();
    // Returning here also skips UpdateAfterFrame, so this thread does not step a world that is
    // still being loaded.
    if (IsLevelLoading()) {
        Render::RenderUI();
        const HRESULT hrEnd = EndScene();
        return FAILED(hrEnd) ? hrEnd : 0;
    }
    ApplyFog();
    DrawScene();
    Render::RenderCrossHair();
    (void)SetTexture(0, nullptr);
    Render::RenderControlPoints();
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_ZENABLE, FALSE);
    Render::RenderEngageGauges();
    Render::RenderUI();
    (void)SetTexture(0, nullptr);
    (void)SetTexture(1, nullptr);
    DrawStatus();
    DrawSystemMessageBand();
    const HRESULT hrEnd = EndScene();
    if (FAILED(hrEnd)) return hrEnd;
    // Has to follow EndScene: the target passes inside open scenes of their own, and Direct3D
    // scenes cannot nest.
    UpdateAfterFrame();
    return 0;
}

void CGameApp::UpdateAfterFrame() {
    if (IsLevelLoaded()) {
        (void)Physic::Framemove();
        // The flag is read again because it may have been cleared during the physics step.
        if (IsLevelLoaded()) Update::UpdateCharControl();
    }
    Update::UpdateClient();
    g_fLodScale = g_fTerrainDetailFactor;
    g_bShowHud = g_bShowStatus != 0 ? 1 : 0;
    // Draws one off-screen target in a scene of its own, with fog on for the pass and off
    // afterwards. If the scene cannot begin, the target is skipped for this frame.
    auto renderTarget = [this](void (*pfnRender)(), bool bAlphaAfter) {
        if (FAILED(BeginScene())) return;
        (void)SetRenderState(D3DRS_FOGENABLE, TRUE);
        pfnRender();
        (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
        if (bAlphaAfter) (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        (void)EndScene();
    };
    // The water targets while the map has water, the target exists and the shader water is on.
    const bool bWaterShader = g_bWaterEnable != 0 && g_Option.m_nWaterEffect != 0;
    if (bWaterShader && AppLinks::HasWaterReflectionTarget())
        renderTarget(&Render::RenderWaterReflectionTarget, true);
    if (Owners::IsRainReflectionOn()) renderTarget(&Render::RenderRainReflectionTarget, false);
    Update::UpdateOcclusion();
    if (IsLevelLoaded() && Owners::HasSceneTree()) Owners::SceneTreeFrustumTest(g_Frustum);
    // Unlike the reflection target, this one is drawn after the occlusion update and the frustum
    // test.
    if (bWaterShader && AppLinks::HasWaterRefractionTarget())
        renderTarget(&Render::RenderWaterRefractionTarget, true);
    if (IsLevelLoaded()) {
        {
            CProfilerScope profile("UpdateTerrain");
            AppLinks::UpdateTerrain(ScaledFogEnd(g_fFogFar, g_Option.m_nWorldDetail) *
                                    g_fTerrainDetailFactor);
        }
        Update::UpdateChar();
        Update::UpdateCable();
        UpdateDecorations();
        Update::UpdatePhysic();
        Update::UpdateGlbalObj();
        Update::UpdateEffect();
        Update::UpdateCrossHair(g_pLocalChar);
        (void)Physic::UpdateUnitSync();
        Update::UpdateLight();
        Update::UpdateSound();
        Update::UpdateRain();
        Update::UpdateFlag();
        UpdateItemSoundRanges();
        // Uses the same limit of 100 as StepStamina, so the record is marked only while stamina is
        // in force.
        if (g_fStamina <= 100.0f && Owners::HasSession() && !Owners::IsSpectating())
            Owners::MarkOwnUserRecord();
        StepStamina(g_fFrameTime, g_pLocalChar ? &g_pLocalChar->m_bSprint : nullptr);
    }
    // Outside the level check, so the music pass also runs when no level is loaded.
    Update::UpdateBGM();
}
