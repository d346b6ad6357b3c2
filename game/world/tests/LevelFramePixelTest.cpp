// Real pixels (gl backend on llvmpipe, offscreen SDL): the demo map loaded through "/map" on the
// loading thread, so its terrain textures and buffers are made there and only kept as copies
// until the main thread uploads them, then one frame of the scene pass drawn from above the map's
// camera point without the placed objects. Terrain must cover the centre of the frame, not the
// clear colour. A second frame of the whole scene adds the placed objects, and the crate must
// cover the ground at its place. Both frames are left as PNGs in test-output/level/ for review.
#include "engine/console/ConsoleCore.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "game/loading/LoadingThread.h"
#include "game/world/tests/LevelTestSupport.h"
#include "render/passes/RenderPasses.h"

#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// Every cell of a terrain and its copies drawn, at the levels the camera plane gives them.
void ShowAllCells(CTerrain& terrain, const CPlane& cameraPlane) {
    for (auto& patch : terrain.patches)
        for (int i = 0; i < terrain.cellsX * terrain.cellsZ; ++i) patch->cells[i].visible = 1;
    terrain.Update(&cameraPlane, 3000.0f);
}

TEST_F(LevelFrame, TheDemoMapLoadedThroughTheConsoleShowsTerrainAtTheCentreAndTheCrateInPlace) {
    LogWindow window;
    LoadThroughTheConsole(kvcontent::kDemoMapName);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    for (const auto& box : m_boxes.Entries())
        EXPECT_EQ(box.caption, "ChangeDisplaySettings Error") << box.text;
    ASSERT_NE(g_pTerrain, nullptr);
    ASSERT_NE(g_pTerrain->detailTexture, nullptr);
    ASSERT_NE(g_pTerrain->PatchAt(0, 0)->texture, nullptr);

    // The map's camera point ("Camera.LookAt"), seen from above and behind it, looking down.
    float fGround = 0.0f;
    ASSERT_TRUE(g_pTerrain->GetHeight(&fGround, g_vCameraLookAt.x, g_vCameraLookAt.z))
        << g_vCameraLookAt.x << " " << g_vCameraLookAt.z;
    const CVector3 at(g_vCameraLookAt.x, fGround, g_vCameraLookAt.z);
    const CVector3 eye(at.x, at.y + 180.0f, at.z - 220.0f);
    CMatrix4 view, projection;
    view.SetLookAt(eye, at, CVector3(0, 1, 0));
    projection.SetPerspectiveFov(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 1.0f,
                                 5000.0f);
    const CVector3 forward = at.Subtract(eye).Normalize();
    const CPlane cameraPlane(forward.x, forward.y, forward.z, -forward.Dot(eye));
    ShowAllCells(*g_pTerrain, cameraPlane);
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) ShowAllCells(*pLink, cameraPlane);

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
        m_app.m_matView = view;
        m_app.m_matProj = projection;
        (void)m_app.SetTransform(D3DTS_VIEW, &view);
        (void)m_app.SetTransform(D3DTS_PROJECTION, &projection);
        // The fog the loader switched on, with the distances and colour the frame sets from the map.
        (void)m_app.SetRenderState(D3DRS_FOGSTART, FloatBits(g_fFogNear));
        (void)m_app.SetRenderState(D3DRS_FOGEND,
                                   FloatBits(CGameApp::ScaledFogEnd(g_fFogFar, g_Option.m_nWorldDetail)));
        (void)m_app.SetRenderState(D3DRS_FOGCOLOR, ColourOf(g_vFogColor));
        (void)m_app.SetRenderState(D3DRS_ZENABLE, TRUE);
        (void)m_app.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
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

}  // namespace
