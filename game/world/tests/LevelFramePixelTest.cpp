// Real pixels (gl backend on llvmpipe, offscreen SDL): the demo map loaded through "/map" on the
// loading thread, so its terrain textures and buffers are made there and only kept as copies
// until the main thread uploads them, then one frame of the scene pass drawn from above the map's
// camera point without the placed objects. Terrain must cover the centre of the frame, not the
// clear colour. A second frame of the whole scene adds the placed objects, and the crate must
// cover the ground at its place. Both frames are left as PNGs in test-output/level/ for review.
// The water frames: the demo map's basin drawn without water, with the fixed-function water and
// with the shader water after its two targets (where the device has water shaders); the basin
// shows water both ways, and the crate's reflection makes the shader frame differ where it falls.
// A camera under water gets the deep colour as the frame function's clear colour. With depth of
// field switched on, the far ground blurs while the focus point stays sharp, and the focus strip
// shows the lookup. A frame goes through the post-processing chain with glare, star and blur on,
// as the options screen sets them, and is left in test-output/level/ beside the plain frames.
// The rain frames: bright streaks over the scene with the rain on, and the flare where the sun
// stands when the eye faces it.
#include "engine/camera/Camera.h"
#include "engine/console/ConsoleCore.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "game/app/tests/fakes/AppOwnersFake.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "game/loading/LoadingThread.h"
#include "game/world/tests/LevelTestSupport.h"
#include "render/passes/Flare.h"
#include "render/passes/RenderPasses.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/water/Rain.h"
#include "render/water/RainObjects.h"
#include "render/water/ScreenRain.h"
#include "render/water/Water.h"

#include <kv/base/Config.h>
#include <kv/d3d8/TargetRefusal.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using loading_test::LogWindow;

constexpr UINT kWidth = 256;
constexpr UINT kHeight = 192;
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

class LevelFrame : public level_test::LevelFixture {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "KvLevelFramePixelTest";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvLevelFramePixelTest", "level", WS_POPUP, 0, 0, kWidth, kHeight,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        LevelFixture::SetUp();
    }
    void TearDown() override {
        loading_test::ResetLoader();
        LevelFixture::TearDown();
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA("KvLevelFramePixelTest", nullptr);
    }
    const char* Backend() const override { return "gl"; }
    void AdjustPresentation(D3DPRESENT_PARAMETERS& pp) override {
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.hDeviceWindow = m_hWnd;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24X8;
        // What the framework's start-up records of its device: "/map" switches the display back
        // (a device reset from these), and the frame needs its depth buffer after that.
        m_app.m_hWnd = m_hWnd;
        m_app.m_bWindowed = true;
        m_app.m_d3dpp = pp;
        CAdapterInfo& adapter = m_app.m_Adapters[m_app.m_dwAdapter];
        adapter.m_Devices[adapter.m_dwCurrentDevice].m_Modes[0].m_DepthStencilFormat = D3DFMT_D24X8;
    }

    // "/map <name>" as the player types it; the main thread pumps and collects the loader, as the
    // main loop does, until the loader has ended.
    void LoadThroughTheConsole(const char* szMap) {
        loading_test::ResetLoader();
        GetLoadingThreadHooks().readLevelData = &ReadLevelData;
        g_bEngineDataLoaded.store(1);  // the engine data are not loaded here
        g_nLevelLoadPauseMs = 0;       // the real clock
        CConsoleCore console;
        EXPECT_EQ(console.ExecuteCommand((std::string("/map ") + szMap).c_str()), 0);
        ASSERT_NE(g_hLoadingThread, nullptr);
        const DWORD dwDeadline = timeGetTime() + 60000;
        MSG msg;
        while (g_hLoadingThread != nullptr && static_cast<int>(dwDeadline - timeGetTime()) > 0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            Sleep(1);
        }
        g_nLevelLoadPauseMs = 5000;
        ASSERT_EQ(g_hLoadingThread, nullptr) << "the loader did not end";
    }

    std::vector<std::uint32_t> Frame() {
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_app.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return px;
    }

    void SavePng(const std::vector<std::uint32_t>& px, const char* szName) {
        const std::string file = platform::testing::TestOutputPath("level", szName);
        EXPECT_TRUE(
            platform::testing::WritePixelsPng(platform::fs::NativeToWindows(file), kWidth, kHeight, px))
            << file;
        std::printf("frame written: %s\n", file.c_str());
    }

    // Everything the loader made waits as a copy: all of it uploaded, and every placed object
    // marked visible.
    void UploadAndShowObjects() {
        (void)platform::d3d::FlushUploads(m_app.m_pd3dDevice.get(), static_cast<size_t>(-1));
        for (CStandardMeshObject* p : g_StandardMeshObjects) p->m_nVisible = 1;
        for (CTreeMeshObject* p : g_TreeMeshObjects) p->m_nVisible = 1;
    }

    HWND m_hWnd = nullptr;
};

DWORD FloatBits(float f) {
    DWORD dw = 0;
    std::memcpy(&dw, &f, sizeof dw);
    return dw;
}

D3DCOLOR ColourOf(const CVector3& v) {
    const auto channel = [](float f) { return static_cast<D3DCOLOR>(std::clamp(f * 255.0f, 0.0f, 255.0f)); };
    return 0xFF000000u | channel(v.x) << 16 | channel(v.y) << 8 | channel(v.z);
}

// The view and projection of a frame, and the fog the loader switched on with the distances and
// colour the frame sets from the map; depth testing and writing on.
void SetFrameView(CGameApp& app, const CMatrix4& view, const CMatrix4& projection) {
    app.m_matView = view;
    app.m_matProj = projection;
    (void)app.SetTransform(D3DTS_VIEW, &view);
    (void)app.SetTransform(D3DTS_PROJECTION, &projection);
    (void)app.SetRenderState(D3DRS_FOGSTART, FloatBits(g_fFogNear));
    (void)app.SetRenderState(D3DRS_FOGEND,
                             FloatBits(CGameApp::ScaledFogEnd(g_fFogFar, g_Option.m_nWorldDetail)));
    (void)app.SetRenderState(D3DRS_FOGCOLOR, ColourOf(g_vFogColor));
    (void)app.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)app.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// Every cell of a terrain and its copies drawn, at the levels the camera plane gives them.
void ShowAllCells(CTerrain& terrain, const CPlane& cameraPlane) {
    for (auto& patch : terrain.patches)
        for (int i = 0; i < terrain.cellsX * terrain.cellsZ; ++i) patch->cells[i].visible = 1;
    terrain.Update(&cameraPlane, 3000.0f);
}

// The map's camera point ("Camera.LookAt") on the ground, seen from fHeight above it and 220 behind,
// with every cell of the terrain and its copies shown for that view.
struct CameraPointView {
    CVector3 at;
    CVector3 eye;
    CMatrix4 view;
    CMatrix4 projection;
};
CameraPointView LookAtTheCameraPoint(float fHeight) {
    CameraPointView v;
    float fGround = 0.0f;
    EXPECT_TRUE(g_pTerrain->GetHeight(&fGround, g_vCameraLookAt.x, g_vCameraLookAt.z))
        << g_vCameraLookAt.x << " " << g_vCameraLookAt.z;
    v.at = CVector3(g_vCameraLookAt.x, fGround, g_vCameraLookAt.z);
    v.eye = CVector3(v.at.x, v.at.y + fHeight, v.at.z - 220.0f);
    v.view.SetLookAt(v.eye, v.at, CVector3(0, 1, 0));
    v.projection.SetPerspectiveFov(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 1.0f,
                                   5000.0f);
    const CVector3 forward = v.at.Subtract(v.eye).Normalize();
    const CPlane cameraPlane(forward.x, forward.y, forward.z, -forward.Dot(v.eye));
    ShowAllCells(*g_pTerrain, cameraPlane);
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) ShowAllCells(*pLink, cameraPlane);
    return v;
}

// The chain's shaders and targets as a device reset at the frame's size makes them; the display
// size, the switches and the options are put back and the chain released however the test ends.
struct LevelFrameChain {
    CDisplaySettings settings = g_DisplaySettings;
    GameOption option = g_Option;
    explicit LevelFrameChain(CGameApp& app) {
        g_DisplaySettings.m_nWidth = static_cast<int>(kWidth);
        g_DisplaySettings.m_nHeight = static_cast<int>(kHeight);
        app.m_d3dsdBackBuffer.Width = kWidth;
        app.m_d3dsdBackBuffer.Height = kHeight;
        PostProcess::RestoreDeviceObjects();
    }
    LevelFrameChain(const LevelFrameChain&) = delete;
    LevelFrameChain& operator=(const LevelFrameChain&) = delete;
    ~LevelFrameChain() {
        g_bPostProcessAvailable = 0;
        g_fBlurMix = 0.0f;
        g_Option = option;
        PostProcess::InvalidateDeviceObjects();
        g_DisplaySettings = settings;
    }
};

TEST_F(LevelFrame, TheDemoMapLoadedThroughTheConsoleShowsTerrainAtTheCentreAndTheCrateInPlace) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    for (const auto& box : m_boxes.Entries())
        EXPECT_EQ(box.caption, "ChangeDisplaySettings Error") << box.text;
    ASSERT_NE(g_pTerrain, nullptr);
    ASSERT_NE(g_pTerrain->detailTexture, nullptr);
    ASSERT_NE(g_pTerrain->PatchAt(0, 0)->texture, nullptr);

    // The map's camera point, seen from above and behind it, looking down.
    const CameraPointView mapView = LookAtTheCameraPoint(180.0f);
    ASSERT_FALSE(HasFailure());
    const CVector3& at = mapView.at;
    const CMatrix4& view = mapView.view;
    const CMatrix4& projection = mapView.projection;

    // Everything the loader made waits as a copy; the first scene's budget may not take it all.
    IDirect3DDevice8* pDevice = m_app.m_pd3dDevice.get();
    (void)platform::d3d::FlushUploads(pDevice, static_cast<size_t>(-1));

    // The scene pass under the map's fog, seen with the matrices above; the placed objects only
    // when bObjects is set (without the static-object renderer their passes skip).
    for (CStandardMeshObject* p : g_StandardMeshObjects) p->m_nVisible = 1;
    for (CTreeMeshObject* p : g_TreeMeshObjects) p->m_nVisible = 1;
    CStaticObjectRenderer* const pStatics = g_pStaticObjectRenderer;
    ASSERT_NE(pStatics, nullptr);
    const auto drawScene = [&](bool bObjects) {
        SetFrameView(m_app, view, projection);
        g_pStaticObjectRenderer = bObjects ? pStatics : nullptr;
        Render::RenderScene();
        g_pStaticObjectRenderer = pStatics;
    };
    ASSERT_EQ(m_app.BeginScene(), D3D_OK);
    ASSERT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
    drawScene(false);
    ASSERT_EQ(m_app.EndScene(), D3D_OK);

    const std::vector<std::uint32_t> px = Frame();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kWidth * kHeight));
    SavePng(px, "demo-map-terrain.png");
    const std::uint32_t centre = px[(kHeight / 2) * kWidth + kWidth / 2] | 0xFF000000u;
    EXPECT_NE(centre, kMagenta) << std::hex << centre;
    // Textured ground, not an unbound (black) sampler: some colour in every channel's sum.
    EXPECT_GT(((centre >> 16) & 0xFF) + ((centre >> 8) & 0xFF) + (centre & 0xFF), 24u) << std::hex << centre;
    // Looking down from inside the map, the ground fills the lower half of the frame.
    int nClear = 0;
    for (UINT y = kHeight / 2; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            if ((px[y * kWidth + x] | 0xFF000000u) == kMagenta) ++nClear;
    EXPECT_EQ(nClear, 0);

    // Then the whole scene: the crate stands at its place left of the centre and covers ground
    // there.
    const CStandardMeshObject* pCrate = nullptr;
    for (const CStandardMeshObject* p : g_StandardMeshObjects)
        if (std::string(p->m_pStandardMesh->m_szName) == "kv_crate") pCrate = p;
    ASSERT_NE(pCrate, nullptr);
    ASSERT_EQ(m_app.BeginScene(), D3D_OK);
    ASSERT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
    drawScene(true);
    ASSERT_EQ(m_app.EndScene(), D3D_OK);
    const std::vector<std::uint32_t> scene = Frame();
    ASSERT_EQ(scene.size(), px.size());
    SavePng(scene, "demo-map-scene.png");
    const CMatrix4 viewProjection = view.Multiply(projection);
    const CVector4 middle = viewProjection.Transform(at);
    // The look-at point lands in the middle of the frame, so the matrices are read as the device does.
    EXPECT_NEAR(middle.x / middle.w, 0.0f, 1e-3f);
    EXPECT_NEAR(middle.y / middle.w, 0.0f, 1e-3f);
    const CVector3 crate = pCrate->m_Transform.position;
    const CVector4 clip = viewProjection.Transform(CVector3(crate.x, crate.y + 1.0f, crate.z));
    const UINT cx = static_cast<UINT>((clip.x / clip.w + 1.0f) * 0.5f * kWidth);
    const UINT cy = static_cast<UINT>((1.0f - clip.y / clip.w) * 0.5f * kHeight);
    ASSERT_LT(cx, kWidth);
    ASSERT_LT(cy, kHeight);
    EXPECT_NE(scene[cy * kWidth + cx], px[cy * kWidth + cx]) << cx << " " << cy;
}

// The frame's matrices and fog, the frustum and the scene tree's query for this view, and every
// terrain cell at the levels the camera plane gives them. Returns the view's forward axis.
CVector3 SetSceneView(CGameApp& app, const CMatrix4& v, const CMatrix4& p, const CVector3& vEye) {
    SetFrameView(app, v, p);
    g_Frustum.Build(v, p);
    g_pSceneTree->FrustumTest(g_Frustum.planes);
    const CVector3 forward(v.m[0][2], v.m[1][2], v.m[2][2]);
    ShowAllCells(*g_pTerrain, CPlane(forward.x, forward.y, forward.z, -forward.Dot(vEye)));
    return forward;
}

// Where a world point lands on the frame; false behind the camera or off the frame.
bool PixelOf(const CMatrix4& viewProjection, const CVector3& v, UINT* px, UINT* py) {
    const CVector4 clip = viewProjection.Transform(v);
    if (clip.w <= 0.0f) return false;
    const float fx = (clip.x / clip.w + 1.0f) * 0.5f * kWidth;
    const float fy = (1.0f - clip.y / clip.w) * 0.5f * kHeight;
    if (fx < 0.0f || fy < 0.0f || fx >= kWidth || fy >= kHeight) return false;
    *px = static_cast<UINT>(fx);
    *py = static_cast<UINT>(fy);
    return true;
}

// Pixels whose every channel is 235 or more.
int NearWhite(const std::vector<std::uint32_t>& px) {
    int n = 0;
    for (std::uint32_t c : px)
        n += ((c >> 16) & 0xFF) >= 235 && ((c >> 8) & 0xFF) >= 235 && (c & 0xFF) >= 235 ? 1 : 0;
    return n;
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int n = 0;
    for (int k = 0; k < 24; k += 8)
        n += std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF));
    return n;
}

TEST_F(LevelFrame, TheDemoMapsBasinShowsWaterBothWaysAndUnderWaterTheFrameClearsToTheDeepColour) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    ASSERT_NE(g_pTerrain, nullptr);
    ASSERT_NE(g_pSceneTree, nullptr);
    // The loader made the water on its thread: the surface at the map's height with every ocean
    // frame, and on a device with water shaders the shader water with its targets.
    ASSERT_NE(g_pWaterSurface, nullptr);
    EXPECT_FLOAT_EQ(g_pWaterSurface->GetHeight(), kvcontent::kDemoMapWaterHeight);
    EXPECT_EQ(g_OceanTextures.size(), static_cast<std::size_t>(kOceanTextureCount));
    const bool bShaders = std::strcmp(platform::GetSetting("KV_REPORT_SHADERS", "1"), "0") != 0;
    EXPECT_EQ(g_pWaterShader != nullptr, bShaders);
    EXPECT_EQ(g_pWaterReflectionTexture != nullptr, bShaders);
    EXPECT_EQ(g_pWaterNormalTexture != nullptr, bShaders);

    // The map's view: from above and behind the camera point, the basin and the crate in sight.
    const CVector3 at(g_vCameraLookAt.x, 0.0f, g_vCameraLookAt.z);
    const CVector3 eye(at.x, at.y + 180.0f, at.z - 220.0f);
    CMatrix4 view, projection;
    view.SetLookAt(eye, at, CVector3(0, 1, 0));
    projection.SetPerspectiveFov(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 1.0f,
                                 5000.0f);
    const CMatrix4 viewProjection = view.Multiply(projection);
    // The water pass reads the eye from the camera; the camera and the option go back however the
    // test ends.
    CCamera camera;
    struct CameraSwap {
        CCamera* pSaved = g_pCamera;
        ~CameraSwap() {
            g_pCamera = pSaved;
            g_Option.m_nWaterEffect = 0;
        }
    } swap;
    g_pCamera = &camera;
    camera.m_vEye = eye;
    UploadAndShowObjects();

    // The frame's matrices, fog and the scene tree's query for this view (the water draws over
    // the patches of the visible list).
    const auto setView = [&](const CMatrix4& v, const CMatrix4& p) {
        (void)SetSceneView(m_app, v, p, camera.m_vEye);
    };
    // The two water targets as the frame function fills them, each in a scene of its own.
    const auto fillTargets = [&] {
        for (void (*pfnTarget)() :
             {&Render::RenderWaterReflectionTarget, &Render::RenderWaterRefractionTarget}) {
            ASSERT_EQ(m_app.BeginScene(), D3D_OK);
            (void)m_app.SetRenderState(D3DRS_FOGENABLE, TRUE);
            pfnTarget();
            (void)m_app.SetRenderState(D3DRS_FOGENABLE, FALSE);
            ASSERT_EQ(m_app.EndScene(), D3D_OK);
            g_pSceneTree->FrustumTest(g_Frustum.planes);  // the frame's own query after the targets
        }
    };
    const auto drawFrame = [&](bool bWater, bool bShader, const char* szPng) {
        g_bWaterEnable = bWater ? 1 : 0;
        g_Option.m_nWaterEffect = bShader ? 1 : 0;
        setView(view, projection);
        if (bShader) fillTargets();
        EXPECT_EQ(m_app.BeginScene(), D3D_OK);
        EXPECT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
        Render::RenderScene();
        EXPECT_EQ(m_app.EndScene(), D3D_OK);
        std::vector<std::uint32_t> px = Frame();
        SavePng(px, szPng);
        return px;
    };
    const std::vector<std::uint32_t> dry = drawFrame(false, false, "demo-map-no-water.png");
    const std::vector<std::uint32_t> fixed = drawFrame(true, false, "demo-map-water-fixed-function.png");
    EXPECT_EQ(g_bUnderWater, 0);
    ASSERT_EQ(dry.size(), static_cast<std::size_t>(kWidth * kHeight));
    ASSERT_EQ(fixed.size(), dry.size());

    // The basin's deepest point shows water in place of its floor; the flat ground far from it
    // stays as it was.
    UINT bx = 0, by = 0, gx = 0, gy = 0;
    const CVector3 basin(kvcontent::kDemoMapBasinCentre[0] + 32.0f, kvcontent::kDemoMapWaterHeight,
                         kvcontent::kDemoMapBasinCentre[1]);
    ASSERT_TRUE(PixelOf(viewProjection, basin, &bx, &by));
    ASSERT_TRUE(PixelOf(viewProjection, CVector3(560.0f, 0.0f, 470.0f), &gx, &gy));
    const std::size_t nBasin = by * kWidth + bx;
    const std::size_t nGround = gy * kWidth + gx;
    EXPECT_GT(ChannelDistance(fixed[nBasin], dry[nBasin]), 24)
        << std::hex << fixed[nBasin] << " " << dry[nBasin];
    EXPECT_LT(ChannelDistance(fixed[nGround], dry[nGround]), 8)
        << std::hex << fixed[nGround] << " " << dry[nGround];

    if (bShaders) {
        const std::vector<std::uint32_t> shader = drawFrame(true, true, "demo-map-water-shader.png");
        ASSERT_EQ(shader.size(), dry.size());
        EXPECT_GT(ChannelDistance(shader[nBasin], dry[nBasin]), 24) << std::hex << shader[nBasin];
        // The water shows what its reflection target holds (the mirrored ground over the shallow
        // colour), lightened by the water's blue-grey: as bright as the ground it mirrors, never a
        // dark hole.
        const auto brightness = [](std::uint32_t c) {
            return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
        };
        EXPECT_GT(brightness(shader[nBasin]), brightness(dry[nGround]) * 3 / 4)
            << std::hex << shader[nBasin] << " beside the ground's " << dry[nGround];
        EXPECT_LT(ChannelDistance(shader[nGround], dry[nGround]), 8) << std::hex << shader[nGround];
        EXPECT_EQ(g_bMainScenePass, 1);
        // The crate mirrored in the water plane: where its upper part lands (in front of the crate,
        // over the basin), the shader water shows the reflection target and the fixed-function
        // water does not.
        const CStandardMeshObject* pCrate = nullptr;
        for (const CStandardMeshObject* p : g_StandardMeshObjects)
            if (std::string(p->m_pStandardMesh->m_szName) == "kv_crate") pCrate = p;
        ASSERT_NE(pCrate, nullptr);
        const CVector3 crate = pCrate->m_Transform.position;
        UINT rx = 0, ry = 0;
        ASSERT_TRUE(PixelOf(
            viewProjection,
            CVector3(crate.x, 2.0f * kvcontent::kDemoMapWaterHeight - (crate.y + 12.0f), crate.z), &rx, &ry));
        const std::size_t nReflection = ry * kWidth + rx;
        EXPECT_GT(ChannelDistance(shader[nReflection], fixed[nReflection]), 24)
            << rx << " " << ry << " " << std::hex << shader[nReflection] << " " << fixed[nReflection];
    }

    // Under water: the eye inside the basin below the surface, looking down through a view whose
    // far plane ends before any ground, so nothing but the clear colour shows. The frame function
    // takes the water pass's test into its clear colour, so the frame after it is the deep colour.
    g_bWaterEnable = 1;
    g_Option.m_nWaterEffect = 0;
    app_fake::Get().waterDeepColor = g_vWaterDeepColor;
    camera.m_vEye = CVector3(kvcontent::kDemoMapBasinCentre[0], kvcontent::kDemoMapWaterHeight - 8.0f,
                             kvcontent::kDemoMapBasinCentre[1]);
    CMatrix4 underView, nearProjection;
    underView.SetLookAt(camera.m_vEye, camera.m_vEye.Add(CVector3(0.0f, -1.0f, 0.0f)), CVector3(0, 0, 1));
    nearProjection.SetPerspectiveFov(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight),
                                     0.5f, 4.0f);
    m_app.m_dwClearColor = kMagenta;
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        setView(underView, nearProjection);
        ASSERT_EQ(m_app.OnRenderFrame(), 0) << nFrame;
    }
    EXPECT_EQ(g_bUnderWater, 1);
    const D3DCOLOR dwDeep = ColourOf(g_vWaterDeepColor);
    EXPECT_EQ(m_app.m_dwClearColor | 0xFF000000u, dwDeep);
    const std::vector<std::uint32_t> under = Frame();
    SavePng(under, "demo-map-under-water.png");
    ASSERT_EQ(under.size(), dry.size());
    int nNotDeep = 0;
    for (std::uint32_t c : under)
        if (ChannelDistance(c, dwDeep) > 3) ++nNotDeep;
    EXPECT_EQ(nNotDeep, 0) << std::hex << under[under.size() / 2];
}

// A card out of video memory for render targets: the water keeps to its plain way (not shader water
// reading empty stages) and post-processing switched on still shows the world (not a frame drawn
// into a target that does not exist). The frame with both on is left in test-output/level/.
TEST_F(LevelFrame, WithoutRenderTargetsTheWaterAndThePostProcessingSwitchStillShowTheWorld) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    const CameraPointView look = LookAtTheCameraPoint(180.0f);
    ASSERT_FALSE(HasFailure());
    UploadAndShowObjects();
    CCamera camera;
    struct Restore {
        CCamera* pSaved = g_pCamera;
        IDirect3DDevice8* pDevice;
        ~Restore() {
            g_pCamera = pSaved;
            g_Option.m_nWaterEffect = 0;
            platform::d3d::SetTargetsRefusedForTests(pDevice, false);
        }
    } restore{g_pCamera, m_app.m_pd3dDevice.get()};
    g_pCamera = &camera;
    camera.m_vEye = look.eye;
    const auto frame = [&] {
        SetSceneView(m_app, look.view, look.projection, camera.m_vEye);
        EXPECT_EQ(m_app.BeginScene(), D3D_OK);
        EXPECT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
        m_app.DrawScene();
        EXPECT_EQ(m_app.EndScene(), D3D_OK);
        return Frame();
    };
    g_bWaterEnable = 1;
    g_Option.m_nWaterEffect = 0;
    const std::vector<std::uint32_t> plain = frame();

    platform::d3d::SetTargetsRefusedForTests(m_app.m_pd3dDevice.get(), true);
    ASSERT_EQ(InitWater(&m_app, nullptr), 1);
    EXPECT_EQ(g_pWaterReflectionTexture, nullptr);
    EXPECT_EQ(g_pWaterShader, nullptr) << "shader water without its targets";
    const LevelFrameChain chain(m_app);
    ASSERT_EQ(PostProcess::g_Targets.pScene, nullptr);
    g_Option.m_nWaterEffect = 1;
    g_bPostProcessAvailable = 1;
    g_Option.m_nGlare = g_Option.m_nStar = g_Option.m_nBlur = 1;
    const std::vector<std::uint32_t> refused = frame();
    g_bPostProcessAvailable = 0;
    SavePng(refused, "demo-map-without-targets.png");
    ASSERT_EQ(refused.size(), plain.size());
    // The same world as the plain frame with the plain water: no clear colour, no black water.
    int nMagenta = 0, nDifferent = 0;
    for (std::size_t i = 0; i < refused.size(); ++i) {
        if ((refused[i] | 0xFF000000u) == kMagenta) ++nMagenta;
        if (ChannelDistance(refused[i], plain[i]) > 24) ++nDifferent;
    }
    EXPECT_EQ(nMagenta, 0);
    EXPECT_LT(nDifferent, static_cast<int>(refused.size() / 50));
}

TEST_F(LevelFrame, TheDemoMapWithDepthOfFieldBlursTheFarGroundAndShowsTheFocusStrip) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    ASSERT_NE(g_pTerrain, nullptr);
    // Low over the ground, so that the upper half of the frame reaches far beyond the focus.
    const CameraPointView mapView = LookAtTheCameraPoint(40.0f);
    ASSERT_FALSE(HasFailure());
    const CVector3& at = mapView.at;
    const CVector3& eye = mapView.eye;
    const CMatrix4& view = mapView.view;
    const CMatrix4& projection = mapView.projection;
    (void)platform::d3d::FlushUploads(m_app.m_pd3dDevice.get(), static_cast<size_t>(-1));
    for (CStandardMeshObject* p : g_StandardMeshObjects) p->m_nVisible = 1;
    for (CTreeMeshObject* p : g_TreeMeshObjects) p->m_nVisible = 1;

    // The chain as a device reset makes it, and the switches as the options screen sets them,
    // focused on the camera point; the focus put back however the test ends.
    struct FocusKeeper {
        float fFocus = g_fDofFocusDistance;
        ~FocusKeeper() { g_fDofFocusDistance = fFocus; }
    } focus;
    const LevelFrameChain chain(m_app);
    ASSERT_NE(g_dwDofPixelShader, PostProcess::kNoShader) << "the shaders of the installation did not load";
    ASSERT_NE(PostProcess::g_Targets.pDofDepth, nullptr);
    g_Option.m_nGlare = g_Option.m_nStar = g_Option.m_nAfterImage = g_Option.m_nCameraImage =
        g_Option.m_nBlur = 0;
    g_Option.m_nDepthOfField = 1;
    g_fDofFocusDistance = std::sqrt(at.Subtract(eye).LengthSq());
    // One frame as the client draws it, with the master switch off (the plain scene) or on (the
    // chain: the focus lookup, the scene into its target, the depth target and the blurs composed
    // over it, the result into the back buffer and the strip over that).
    const auto frame = [&](std::int16_t bPostProcess) {
        g_bPostProcessAvailable = bPostProcess;
        EXPECT_EQ(m_app.BeginScene(), D3D_OK);
        EXPECT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
        SetFrameView(m_app, view, projection);
        m_app.DrawScene();
        EXPECT_EQ(m_app.EndScene(), D3D_OK);
        g_bPostProcessAvailable = 0;
        return Frame();
    };

    const std::vector<std::uint32_t> sharp = frame(0);
    SavePng(sharp, "demo-map-depth-of-field-off.png");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::uint32_t> blurred = frame(1);
    EXPECT_EQ(g_bMainScenePass, 1);
    SavePng(blurred, "demo-map-depth-of-field.png");
    ASSERT_EQ(blurred.size(), sharp.size());

    // The depth target as the scene's passes drew it: the focus point in the middle sharp (0), the
    // farthest ground in view far beyond the focus (blurred) by the amount the focus lookup gives
    // for its depth.
    ASSERT_EQ(m_app.BeginScene(), D3D_OK);
    (void)m_app.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)m_app.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)m_app.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    (void)m_app.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    (void)m_app.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)m_app.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)m_app.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    (void)m_app.SetTexture(0, PostProcess::g_Targets.pDofDepth);
    PostProcess::DrawFullScreenQuad(0xFFFFFFFFu);
    (void)m_app.SetTexture(0, nullptr);
    ASSERT_EQ(m_app.EndScene(), D3D_OK);
    const std::vector<std::uint32_t> amounts = Frame();
    SavePng(amounts, "demo-map-depth-of-field-amounts.png");
    ASSERT_EQ(amounts.size(), sharp.size());
    const std::size_t nCentre = (kHeight / 2) * kWidth + kWidth / 2;
    EXPECT_LE(static_cast<int>(amounts[nCentre] & 0xFF), 2) << std::hex << amounts[nCentre];
    // The farthest ground the middle column shows is the map's skyline ahead: of the map's ground
    // straight ahead, the point that stands highest in the view (the bank along the map's edge).
    // The ground drawn beyond the edge lies behind it.
    CVector3 skyline = at;
    for (float z = at.z; ; z += 4.0f) {
        float fHeight = 0.0f;
        if (!g_pTerrain->GetHeight(&fHeight, eye.x, z)) break;
        if ((fHeight - eye.y) * (skyline.z - eye.z) > (skyline.y - eye.y) * (z - eye.z))
            skyline = CVector3(eye.x, fHeight, z);
    }
    const CVector3 forward = at.Subtract(eye).Normalize();
    const float fSkylineDepth = skyline.Subtract(eye).Dot(forward);
    std::uint8_t lookup[PostProcess::kDofLookupEntries] = {};
    PostProcess::FillDofFocusLookup(g_fDofFocusDistance, lookup);
    const int nExpected = lookup[std::clamp(static_cast<int>(std::lround(fSkylineDepth / g_fDofMaxDepth * 255.0f)), 0,
                                            PostProcess::kDofLookupEntries - 1)];
    // Well inside the far blur (whose most is 127), far from sharp.
    ASSERT_GE(nExpected, 40) << "the skyline at depth " << fSkylineDepth << " lies too near the focus";
    UINT hx = 0, hy = 0;
    ASSERT_TRUE(PixelOf(view.Multiply(projection), skyline, &hx, &hy));
    // The rows just below it show the bank's top.
    int nFarAmount = 0;
    for (UINT y = hy + 1; y < std::min(hy + 4, kHeight); ++y)
        nFarAmount = std::max(nFarAmount, static_cast<int>(amounts[y * kWidth + kWidth / 2] & 0xFF));
    EXPECT_NEAR(nFarAmount, nExpected, 10) << "the skyline at row " << hy << ", depth " << fSkylineDepth;

    // In the frame, the focus point stays as it was and the skyline softens.
    EXPECT_LE(ChannelDistance(blurred[nCentre], sharp[nCentre]), 6)
        << std::hex << blurred[nCentre] << " " << sharp[nCentre];
    int nChanged = 0;
    for (UINT y = hy > 2 ? hy - 2 : 0; y < std::min(hy + 4, kHeight); ++y)
        for (UINT x = 0; x < kWidth; ++x)
            if (ChannelDistance(blurred[y * kWidth + x], sharp[y * kWidth + x]) > 6) ++nChanged;
    EXPECT_GT(nChanged, 0) << "the skyline is blurred";
    // The strip: a focus of about 224 has no near branch, so depth 0 (left) is sharp (black) and the last
    // depth (right) has the far maximum, 127.
    const std::uint32_t left = blurred[5 * kWidth + 1];
    const std::uint32_t right = blurred[5 * kWidth + kWidth - 2];
    EXPECT_LE(static_cast<int>((left >> 8) & 0xFF), 4) << std::hex << left;
    EXPECT_NEAR(static_cast<int>((right >> 8) & 0xFF), 127, 4) << std::hex << right;
}

TEST_F(LevelFrame, TheDemoMapThroughGlareStarAndBlurIsWrittenForReview) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    const CameraPointView look = LookAtTheCameraPoint(180.0f);
    ASSERT_FALSE(HasFailure());
    for (CStandardMeshObject* p : g_StandardMeshObjects) p->m_nVisible = 1;
    for (CTreeMeshObject* p : g_TreeMeshObjects) p->m_nVisible = 1;
    (void)platform::d3d::FlushUploads(m_app.m_pd3dDevice.get(), static_cast<size_t>(-1));

    // The chain's shaders and targets as a device reset at the frame's size makes them, and the
    // switches as the options screen sets them: post-processing on with glare, star and blur.
    const LevelFrameChain chain(m_app);
    ASSERT_NE(g_dwBlurPixelShader, PostProcess::kNoShader) << "the shaders of the installation did not load";
    ASSERT_NE(PostProcess::g_Targets.pScene, nullptr);
    const auto frame = [&](std::int16_t bPostProcess) {
        g_bPostProcessAvailable = bPostProcess;
        g_Option.m_nGlare = g_Option.m_nStar = g_Option.m_nBlur = bPostProcess;
        g_fBlurMix = 1.0f;
        EXPECT_EQ(m_app.BeginScene(), D3D_OK);
        EXPECT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
        SetFrameView(m_app, look.view, look.projection);
        m_app.DrawScene();
        EXPECT_EQ(m_app.EndScene(), D3D_OK);
        return Frame();
    };
    const std::vector<std::uint32_t> plain = frame(0);
    const std::vector<std::uint32_t> post = frame(1);
    SavePng(post, "demo-map-glare-star-blur.png");
    ASSERT_EQ(post.size(), plain.size());
    // The chain drew the whole frame (no clear colour left) and changed it.
    int nMagenta = 0, nChanged = 0;
    for (std::size_t i = 0; i < post.size(); ++i) {
        if ((post[i] | 0xFF000000u) == kMagenta) ++nMagenta;
        if (ChannelDistance(post[i], plain[i]) > 6) ++nChanged;
    }
    EXPECT_EQ(nMagenta, 0);
    EXPECT_GT(nChanged, static_cast<int>(post.size() / 100));
}

// Rain switched on as the options screen would, over the map's view: the falling sheets add bright
// streaks over the scene, the wet-ground target filled the way the frame function fills it. Then
// the eye turned to the sun with the rain off: after its fade-in the flare brightens the frame
// where the sun stands. Both frames are left in test-output/level/.
TEST_F(LevelFrame, RainShowsBrightStreaksAndFacingTheSunShowsTheFlare) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    ASSERT_NE(g_pRain, nullptr) << "the terrain reader makes the rain";
    ASSERT_NE(g_pScreenRain, nullptr);
    ASSERT_NE(g_pRain->m_pSheetA, nullptr) << "Sprite\\rain_sheet_a.dds";
    ASSERT_NE(g_Flare.pTexture, nullptr) << "Sprite\\Flare.dds";
    g_bWaterEnable = 0;

    const CVector3 at(g_vCameraLookAt.x, 0.0f, g_vCameraLookAt.z);
    const CVector3 eye(at.x, at.y + 180.0f, at.z - 220.0f);
    CMatrix4 view, projection;
    view.SetLookAt(eye, at, CVector3(0, 1, 0));
    projection.SetPerspectiveFov(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 1.0f,
                                 5000.0f);
    CCamera camera;
    struct RainSwap {
        CCamera* pSaved = g_pCamera;
        ~RainSwap() {
            g_pCamera = pSaved;
            g_bRainEnabled = 0;
            g_fFrameTime = 0.0f;
        }
    } swap;
    g_pCamera = &camera;
    camera.m_vEye = eye;
    UploadAndShowObjects();
    const auto setView = [&](const CMatrix4& v) { return SetSceneView(m_app, v, projection, camera.m_vEye); };
    const auto drawScene = [&](const char* szPng) {
        EXPECT_EQ(m_app.BeginScene(), D3D_OK);
        EXPECT_EQ(m_app.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
        Render::RenderScene();
        EXPECT_EQ(m_app.EndScene(), D3D_OK);
        std::vector<std::uint32_t> px = Frame();
        if (szPng != nullptr) SavePng(px, szPng);
        return px;
    };

    // The dry frame, then the rain: the sheets step as the update passes step them, the target
    // step runs in a scene of its own, and the scene draws the sheets and the screen drops.
    const CVector3 forward = setView(view);
    const std::vector<std::uint32_t> dry = drawScene(nullptr);
    g_bRainEnabled = 1;
    for (int f = 0; f < 8; ++f) {
        g_pRain->Update(0.05f, eye, forward);
        g_pScreenRain->Update(0.05f, eye);
    }
    ASSERT_EQ(m_app.BeginScene(), D3D_OK);
    (void)m_app.SetRenderState(D3DRS_FOGENABLE, TRUE);
    Render::RenderRainReflectionTarget();
    (void)m_app.SetRenderState(D3DRS_FOGENABLE, FALSE);
    ASSERT_EQ(m_app.EndScene(), D3D_OK);
    EXPECT_EQ(g_bMainScenePass, 1);
    setView(view);
    const std::vector<std::uint32_t> rain = drawScene("demo-map-rain.png");
    ASSERT_EQ(rain.size(), dry.size());
    int nBrighter = 0;
    for (std::size_t i = 0; i < rain.size(); ++i) {
        const auto sum = [](std::uint32_t c) {
            return static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF));
        };
        if (sum(rain[i]) > sum(dry[i]) + 90) ++nBrighter;
    }
    EXPECT_GT(nBrighter, static_cast<int>(rain.size() / 100)) << "bright streaks over the scene";
    // Streaks, not a white wall: few pixels turn near-white that were not so dry.
    EXPECT_LT(NearWhite(rain) - NearWhite(dry), static_cast<int>(rain.size() / 25))
        << "rain turns the frame white";

    // The sun: 1000 units from the eye along the light direction, in the middle of the view.
    g_bRainEnabled = 0;
    const CVector3 sun = eye.Add(g_vLightDirection.Normalize().Scale(kFlareSunDistance));
    CMatrix4 sunView;
    sunView.SetLookAt(eye, sun, CVector3(0, 1, 0));
    g_fFrameTime = 0.05f;
    std::vector<std::uint32_t> first, flare;
    for (int f = 0; f < 5; ++f) {
        setView(sunView);
        std::vector<std::uint32_t> px = drawScene(f == 4 ? "demo-map-flare.png" : nullptr);
        if (f == 0) first = px;  // the fade-in's first frame: brightness 0
        if (f == 4) flare = px;
    }
    EXPECT_EQ(g_Flare.bHidden, 0) << "nothing of the map stands between the eye and the sun";
    ASSERT_EQ(flare.size(), first.size());
    const std::size_t nMiddle = (kHeight / 2) * kWidth + kWidth / 2;
    EXPECT_GT(ChannelDistance(flare[nMiddle], first[nMiddle]), 60)
        << std::hex << flare[nMiddle] << " " << first[nMiddle];
    EXPECT_GE(flare[nMiddle] & 0xFFu, 0xF0u) << std::hex << flare[nMiddle];
    // The sun is a bright spot with a glow around it, not a white frame.
    EXPECT_LT(NearWhite(flare), static_cast<int>(flare.size() / 10)) << "the flare turns the frame white";
}

}  // namespace
