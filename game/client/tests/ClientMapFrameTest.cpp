// The client program draws a map: WinMain in-process on llvmpipe (the gl backend, offscreen SDL)
// on a generated installation, "/map Montana" typed once the engine data are in, the real loader,
// and the client's own frames. The free camera is put a little above the ground behind the demo
// crate, looking at it: sky must fill the top of the frame, terrain the bottom, neither the clear
// colour, the crate must be lit by the map's sun (its pixels change when the sun's light is taken
// away), and the crosshair's red point must sit on the screen's centre pixel over it. The frame is
// written to test-output/level/client-map-frame.png.
#include "engine/camera/Camera.h"
#include "engine/console/ConsoleCore.h"
#include "engine/math/Matrix4.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/ClientEntry.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/world/LevelContainers.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentWriter.h"

#include <kv/app/WinMain.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/RuntimeFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the main thread's poller found, read by the test once WinMain has returned.
struct MapFrameShot {
    int nStep = 0;          // 0 waiting for the engine data, 1 loading, 2 drawing, 3 done
    int nFramesSeen = 0;    // frames drawn since the camera was placed
    float fLastTime = -1.0f;
    std::vector<std::uint32_t> lit;
    std::vector<std::uint32_t> unlit;
    UINT nWidth = 0;
    UINT nHeight = 0;
    int nCrateX = -1;
    int nCrateY = -1;
    std::uint32_t dwClear = 0;
    CVector3 savedDiffuse;
    CVector3 savedAmbient;
};
MapFrameShot s_mapShot;

constexpr int kSettleFrames = 8;

const CStandardMeshObject* DemoCrate() {
    for (const CStandardMeshObject* p : g_StandardMeshObjects)
        if (std::string(p->m_pStandardMesh->m_szName) == "kv_crate") return p;
    return nullptr;
}

// The free camera 300 units before the crate and 60 above the ground, looking at its middle.
bool PlaceCameraAtCrate() {
    const CStandardMeshObject* pCrate = DemoCrate();
    if (pCrate == nullptr || g_pTerrain == nullptr || g_pCamera == nullptr) return false;
    const CVector3 crate = pCrate->m_Transform.position;
    float fGround = 0.0f;
    const float x = crate.x, z = crate.z - 300.0f;
    if (!g_pTerrain->GetHeight(&fGround, x, z)) fGround = crate.y;
    const CVector3 eye(x, std::max(fGround, crate.y) + 60.0f, z);
    const CVector3 look = CVector3(crate.x, crate.y + 10.0f, crate.z).Subtract(eye).Normalize();
    CCamera& c = *g_pCamera;
    // The free camera's angles: yaw about the vertical (0 looks along +z), pitch down positive.
    c.m_fYaw = -std::atan2(look.x, look.z) * 57.29578f;
    c.m_fPitch = std::asin(-look.y) * 57.29578f;
    c.m_vPosition = eye;
    c.m_vVelocity = CVector3();
    return true;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void MapFramePoller() {
    MapFrameShot& s = s_mapShot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bEngineDataLoaded.load() == 0 || !client_test::CloseStartUpPicture()) return;
        CConsoleCore console;
        (void)console.ExecuteCommand((std::string("/map ") + kvcontent::kDemoMapName).c_str());
        s.nStep = 1;
        return;
    }
    if (s.nStep == 1) {
        if (g_bLevelLoaded.load() == 0 || !PlaceCameraAtCrate()) return;
        s.nStep = 2;
        s.fLastTime = g_pGameApp->m_fTime;
        return;
    }
    (void)PlaceCameraAtCrate();
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (++s.nFramesSeen == kSettleFrames) {
        s.lit = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        s.dwClear = g_pGameApp->m_dwClearColor | 0xFF000000u;
        // Where the crate's middle lands with the matrices the frame drew with.
        const CStandardMeshObject* pCrate = DemoCrate();
        const CVector3 crate = pCrate->m_Transform.position;
        const CVector4 clip =
            g_pGameApp->m_matView.Multiply(g_pGameApp->m_matProj).Transform(CVector3(crate.x, crate.y + 10.0f, crate.z));
        if (clip.w > 0.0f) {
            s.nCrateX = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(s.nWidth));
            s.nCrateY = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(s.nHeight));
        }
        // The same frame without the sun's light.
        s.savedDiffuse = g_vDiffuse;
        s.savedAmbient = g_vAmbient;
        g_vDiffuse = CVector3();
        g_vAmbient = CVector3();
    } else if (s.nFramesSeen == 2 * kSettleFrames) {
        UINT w = 0, h = 0;
        s.unlit = client_test::ReadClientBackBuffer(&w, &h);
        g_vDiffuse = s.savedDiffuse;
        g_vAmbient = s.savedAmbient;
        s.nStep = 3;
        (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
    }
}

std::uint32_t Opaque(std::uint32_t c) {
    return c | 0xFF000000u;
}
int ChannelSum(std::uint32_t c) {
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

class ClientMapFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_mapShot = MapFrameShot{};
    }
};

TEST_F(ClientMapFrameTest, TheDemoMapLoadedWithMapShowsSkyTerrainAndTheSunLitCrate) {
    int nResult = -1;
    const std::string strLog = RunClient(&MapFramePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    MapFrameShot& s = s_mapShot;
    ASSERT_EQ(s.nStep, 3) << "the map was not drawn (step " << s.nStep << ")\n" << strLog;
    ASSERT_EQ(s.lit.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    ASSERT_EQ(s.unlit.size(), s.lit.size());

    WriteFrame("client-map-frame.png", s.nWidth, s.nHeight, s.lit);

    // Sky at the top, terrain at the bottom: neither is the clear colour, and they differ.
    const std::uint32_t top = Opaque(s.lit[(s.nHeight / 16) * s.nWidth + s.nWidth / 2]);
    const std::uint32_t bottom = Opaque(s.lit[(s.nHeight - s.nHeight / 16) * s.nWidth + s.nWidth / 2]);
    EXPECT_NE(top, s.dwClear) << std::hex << top;
    EXPECT_NE(bottom, s.dwClear) << std::hex << bottom;
    EXPECT_NE(top, bottom) << std::hex << top;
    EXPECT_GT(ChannelSum(bottom), 24) << "textured ground, not an unbound sampler: " << std::hex << bottom;

    // The crosshair's red centre point lands exactly on the centre pixel, over the crate: red alone.
    // (Its brightness follows what the scene's water left bound on the stages after the first two.)
    const std::uint32_t centre = Opaque(s.lit[(s.nHeight / 2) * s.nWidth + s.nWidth / 2]);
    EXPECT_GE((centre >> 16) & 0xFFu, 0x10u) << std::hex << centre;
    EXPECT_EQ(centre & 0xFFFFu, 0u) << std::hex << centre;

    // The crate is in the frame and the sun lights it; it is sampled beside the crosshair's point
    // and off its two lines.
    s.nCrateX += 4;
    s.nCrateY += 4;
    ASSERT_GE(s.nCrateX, 0);
    ASSERT_LT(s.nCrateX, static_cast<int>(s.nWidth));
    ASSERT_GE(s.nCrateY, 0);
    ASSERT_LT(s.nCrateY, static_cast<int>(s.nHeight));
    const size_t nCrate = static_cast<size_t>(s.nCrateY) * s.nWidth + static_cast<size_t>(s.nCrateX);
    EXPECT_GT(ChannelSum(Opaque(s.lit[nCrate])), ChannelSum(Opaque(s.unlit[nCrate])))
        << std::hex << s.lit[nCrate] << " unlit " << s.unlit[nCrate];
}

}  // namespace
