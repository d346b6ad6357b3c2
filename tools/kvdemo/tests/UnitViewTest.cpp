// The unit view in-process and headless, on a freshly written demo tree: the seven demo units
// stand on the test ground, W held on the window drives the ridden car forward through the
// physics glue's key reading, key 2 seats the rider in the tank, which S then backs away; the
// helicopter, put over the water basin and lifted on its collective, blows rings of spray on the
// water, seen in the frame (written to test-output/effects/units-heli-rings.png).
#include "tools/kvdemo/DemoUnitView.h"

#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "physics/services/GlueGame.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/DustWindEffect.h"
#include "tools/kvcontent/SharedContentTree.h"

namespace {

CUnitViewApp* s_pApp = nullptr;  // the window's application while the test runs

LRESULT ViewProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (s_pApp != nullptr) {
        s_pApp->m_camera.HandleMessage(hWnd, msg, wParam, lParam);
        if (s_pApp->HandleMessage(hWnd, msg, wParam, lParam)) return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class UnitView : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        ASSERT_EQ(SetupDataFolders(), 1);
        m_pLog = std::tmpfile();
        ASSERT_NE(m_pLog, nullptr);
        m_pApp = std::make_unique<CUnitViewApp>(m_pLog);
        ASSERT_TRUE(m_pApp->OpenScene()) << Log();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ViewProc;
        wc.lpszClassName = "KvUnitViewTest";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvUnitViewTest", "units", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        s_pApp = m_pApp.get();
        (void)m_pApp->m_camera.Create(nullptr, m_hWnd);
        g_pCamera = &m_pApp->m_camera;
        ASSERT_EQ(m_pApp->Create(nullptr, m_hWnd), 0) << Log();
        m_pKeys = std::make_unique<platform::testing::SdlEventInjector>(m_hWnd);
    }
    void TearDown() override {
        m_pKeys.reset();
        if (m_pApp) {
            (void)m_pApp->OnDestroyDeviceObjects();
            (void)m_pApp->ReleaseDevice();
            (void)m_pApp->m_camera.ReleaseInput();
        }
        g_pCamera = nullptr;
        s_pApp = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA("KvUnitViewTest", nullptr);
        m_pApp.reset();
        if (m_pLog) std::fclose(m_pLog);
        (void)g_DataManager.finalize();  // the next case of the process mounts its own tree
    }
    std::string Log() {
        std::string s;
        if (m_pLog == nullptr) return s;
        std::rewind(m_pLog);
        char sz[256];
        while (std::fgets(sz, sizeof sz, m_pLog)) s += sz;
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            m_pApp->AdvanceClock();
            ASSERT_EQ(m_pApp->RunFrame(), 0);
        }
    }
    static CVector3 BodyAt(const CPhysicUnit& unit) {
        CVector3 v;
        EXPECT_TRUE(unit.GetBodyPose(&v, nullptr));
        return v;
    }

    // Pixels near white (spray and rings) in the lower half of a frame, where the water lies
    // below the helicopter.
    static std::size_t CountWhiteBelow(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight) {
        std::size_t n = 0;
        for (UINT y = nHeight / 2; y < nHeight; ++y)
            for (UINT x = 0; x < nWidth; ++x) {
                const std::uint32_t c = frame[static_cast<std::size_t>(y) * nWidth + x];
                if (((c >> 16) & 0xFFu) > 200u && ((c >> 8) & 0xFFu) > 200u && (c & 0xFFu) > 200u) ++n;
            }
        return n;
    }
    std::vector<std::uint32_t> ReadFrame(UINT& nWidth, UINT& nHeight) {
        std::vector<std::uint32_t> frame;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_pApp->m_pd3dDevice.get(), frame, nWidth, nHeight));
        return frame;
    }

    platform::testing::TempInstallTree m_tree;
    FILE* m_pLog = nullptr;
    std::unique_ptr<CUnitViewApp> m_pApp;
    HWND m_hWnd = nullptr;
    std::unique_ptr<platform::testing::SdlEventInjector> m_pKeys;
};

TEST_F(UnitView, WDrivesTheCarAndKeyTwoSeatsTheRiderInTheTank) {
    ASSERT_EQ(m_pApp->UnitCount(), 7);
    Frames(30);  // the units settle on the ground
    CPhysicUnit* pCar = g_pLocalRideUnit;
    ASSERT_NE(pCar, nullptr);
    EXPECT_STREQ(pCar->UnitName, "CAR_Demo");
    const CVector3 vParked = BodyAt(*pCar);

    m_pKeys->KeyDown('W');
    Frames(300);
    m_pKeys->KeyUp('W');
    const CVector3 vDriven = BodyAt(*pCar);
    EXPECT_GT(vDriven.z - vParked.z, 20.0f)
        << "the car did not drive forward: " << vParked.z << " to " << vDriven.z;
    EXPECT_LT(std::fabs(vDriven.x - vParked.x), vDriven.z - vParked.z) << "the car drove sideways";

    m_pKeys->KeyDown('2');
    m_pKeys->KeyUp('2');
    Frames(30);
    CPhysicUnit* pTank = g_pLocalRideUnit;
    ASSERT_NE(pTank, nullptr);
    EXPECT_STREQ(pTank->UnitName, "TANK_DemoTank");
    EXPECT_EQ(pCar->LocalSeat, -1);
    EXPECT_EQ(pTank->LocalSeat, 0);
    const CVector3 vTankParked = BodyAt(*pTank);
    m_pKeys->KeyDown('S');
    Frames(300);
    m_pKeys->KeyUp('S');
    EXPECT_LT(BodyAt(*pTank).z, vTankParked.z - 5.0f)
        << "the tank did not back away: " << vTankParked.z << " to " << BodyAt(*pTank).z;
    EXPECT_NE(Log().find("riding TANK_DemoTank"), std::string::npos) << Log();
}

TEST_F(UnitView, TheHelicopterOverTheBasinBlowsRingsOnTheWater) {
    ASSERT_EQ(m_pApp->UnitCount(), 7);
    Frames(30);
    ASSERT_TRUE(m_pApp->Ride(5));
    CPhysicUnit* pHeli = g_pLocalRideUnit;
    ASSERT_NE(pHeli, nullptr);
    ASSERT_STREQ(pHeli->UnitName, "HEL_DemoHeli");
    auto* pDust = static_cast<CDustWindEffect*>(pHeli->DustEffect);
    ASSERT_NE(pDust, nullptr);
    // 100 above the basin's water, clear of the boat in its middle, spun up to hover: what it
    // touched on its pad is forgotten.
    PhysicPose pose;
    pose.position[0] = testscene::kBasinStart[0];
    pose.position[1] = testscene::kWaterHeight + 100.0f;
    pose.position[2] = testscene::kBasinStart[2] - 110.0f;
    pHeli->PlaceAt(pose);
    pHeli->ClearContacts();
    pHeli->ClearNearItems();
    pHeli->Throttle = 1.0f;
    // W keeps the collective a little above hover (held below 1.2, let go above): the rotor
    // blows on the water until a ring spreads there.
    auto ringAlive = [pDust] {
        for (const float fLife : pDust->m_fRingLives)
            if (fLife > 0.0f) return true;
        return false;
    };
    bool bHeld = false;
    int nFrames = 0;
    while (nFrames < 600 && !(pDust->m_bActive != 0 && ringAlive() && pDust->m_fTotalTime > 0.5f)) {
        if ((pHeli->Throttle < 1.2f) != bHeld) {
            bHeld = !bHeld;
            if (bHeld)
                m_pKeys->KeyDown('W');
            else
                m_pKeys->KeyUp('W');
        }
        Frames(1);
        ++nFrames;
    }
    CVector3 vHeli;
    ASSERT_TRUE(pHeli->GetBodyPose(&vHeli, nullptr));
    ASSERT_TRUE(ringAlive()) << "no ring after " << nFrames << " frames, collective " << pHeli->Throttle
                             << " at " << vHeli.x << " " << vHeli.y << " " << vHeli.z << ", dust "
                             << pDust->m_bActive << " over water " << pDust->m_nOverWater << "\n"
                             << Log();
    EXPECT_EQ(pDust->m_nOverWater, CDustWindEffect::kOverWater);
    EXPECT_NEAR(pDust->m_vPosition.y, testscene::kWaterHeight, 0.01f) << "the rings lie on the water";
    UINT nWidth = 0, nHeight = 0;
    const std::vector<std::uint32_t> withRings = ReadFrame(nWidth, nHeight);
    // The same view with the dust left out of one frame: the white below is the spray's.
    pDust->m_bActive = 0;
    Frames(1);
    const std::vector<std::uint32_t> without = ReadFrame(nWidth, nHeight);
    if (bHeld) m_pKeys->KeyUp('W');
    ASSERT_EQ(withRings.size(), static_cast<std::size_t>(nWidth) * nHeight);
    ASSERT_EQ(without.size(), withRings.size());
    const std::size_t nWhite = CountWhiteBelow(withRings, nWidth, nHeight);
    const std::size_t nBare = CountWhiteBelow(without, nWidth, nHeight);
    EXPECT_GT(nWhite, nBare + 50u) << "rings and spray " << nWhite << ", without " << nBare;
    const std::string strFile = platform::testing::TestOutputPath("effects", "units-heli-rings.png");
    EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(strFile), nWidth, nHeight,
                                                  withRings));
    std::printf("frame written: %s\n", strFile.c_str());
}

// Ridden with W held on the window, the aeroplane runs down its strip, leaves the ground and climbs;
// the chase camera's frame of it in the air goes to test-output/vehicles/plane-in-the-air.png.
// The boat, ridden with W held, gets under way along the basin at a boat's speed; its frame goes to
// test-output/vehicles/boat-under-way.png. In both the ridden unit's paint shows in the middle of
// the view, and the boat has the water's blue under it.
TEST_F(UnitView, TheAeroplaneTakesOffAndTheBoatGetsUnderWay) {
    ASSERT_EQ(m_pApp->UnitCount(), 7);
    Frames(30);
    const struct {
        int nUnit;
        const char* szName;
        const char* szFile;
    } rides[] = {{4, "AIRPLANE_DemoPlane", "plane-in-the-air.png"},
                 {6, "BOAT_DemoBoat", "boat-under-way.png"}};
    for (const auto& ride : rides) {
        SCOPED_TRACE(ride.szName);
        ASSERT_TRUE(m_pApp->Ride(ride.nUnit));
        CPhysicUnit* pUnit = g_pLocalRideUnit;
        ASSERT_NE(pUnit, nullptr);
        ASSERT_STREQ(pUnit->UnitName, ride.szName);
        const CVector3 vStart = BodyAt(*pUnit);
        const bool bPlane = ride.nUnit == 4;
        m_pKeys->KeyDown('W');
        // The aeroplane until it is 150 over its start (at most 25 s), the boat for six seconds.
        int nFrames = 0;
        while (bPlane ? nFrames < 1500 && BodyAt(*pUnit).y < vStart.y + 150.0f : nFrames < 360) {
            Frames(1);
            ++nFrames;
        }
        m_pKeys->KeyUp('W');
        const CVector3 vEnd = BodyAt(*pUnit);
        if (bPlane) {
            EXPECT_GT(vEnd.y, vStart.y + 150.0f) << "it flies after " << nFrames << " frames";
            EXPECT_GT(vEnd.z - vStart.z, 1500.0f) << "after its take-off run";
        } else {
            // Some 150 to 250 units a second, 25 to 40 km/h, after six seconds from rest.
            EXPECT_GT(pUnit->GetSpeed(), 23.0f) << "under way";
            EXPECT_LT(pUnit->GetSpeed(), 40.0f) << "at a boat's speed";
            EXPECT_GT(vEnd.z - vStart.z, 500.0f);
        }
        UINT nWidth = 0, nHeight = 0;
        const std::vector<std::uint32_t> frame = ReadFrame(nWidth, nHeight);
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(nWidth) * nHeight);
        // The unit's yellow paint in the middle of the view, where the chase camera holds it; under
        // the boat, the water's blue across the bottom of the frame.
        std::size_t nPaint = 0, nWater = 0;
        for (UINT y = nHeight / 4; y < nHeight; ++y)
            for (UINT x = 0; x < nWidth; ++x) {
                const std::uint32_t c = frame[static_cast<std::size_t>(y) * nWidth + x];
                const std::uint32_t r = (c >> 16) & 0xFFu, g = (c >> 8) & 0xFFu, b = c & 0xFFu;
                if (x >= nWidth / 4 && x < 3 * nWidth / 4 && y < 7 * nHeight / 8 && r > 150u && g > 130u &&
                    b < 110u)
                    ++nPaint;
                if (y >= 3 * nHeight / 4 && b > r + 50u && b > g) ++nWater;
            }
        EXPECT_GT(nPaint, 100u) << "the ridden unit in view";
        if (!bPlane) {
            EXPECT_GT(nWater, nWidth * (nHeight / 4) / 3) << "on the water";
        }
        std::printf("%s: %zu paint pixels, %zu water pixels\n", ride.szName, nPaint, nWater);
        const std::string strFile = platform::testing::TestOutputPath("vehicles", ride.szFile);
        EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(strFile), nWidth, nHeight,
                                                      frame));
        std::printf("frame written: %s\n", strFile.c_str());
    }
}

}  // namespace
