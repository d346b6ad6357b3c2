#include "tools/kvdemo/DemoUnitView.h"

#include <kv/fs/Path.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "models/part/PartModelBatch.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitRender.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/glue/VehicleSound.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/testscene/DriveScript.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "tools/kvdemo/DemoGameRenderer.h"
#include "tools/kvdemo/DemoViewWindow.h"

namespace {

constexpr const char* kUsage =
    "usage: kvdemo --units [--frames N] [--screenshot FILE.png] [--ride 1-7] [--camera 0-3] [--script "
    "FILE]\n";
constexpr std::uint64_t kFrameNs = 16666667;  // 1/60 s
constexpr float kUnitSpacing = 140.0f;        // along z and to either side: the tank is 200 long, 90 wide
constexpr float kRunwayFromCrate = 840.0f;    // the aeroplane's strip: this far along +x from the crate,
constexpr float kRunwayStartZ = 128.0f;       // from here to the ground's far edge at 4096
constexpr float kTankFromCrate = 150.0f;      // the tank's middle, this far along -x from the crate
constexpr D3DCOLOR kSky = 0xFF8CB4DCu;

// A drive script played as a user's keys: the held keys of each row go to the window as key
// presses and releases, so the ridden unit reads them as it reads a user's; a row's count is of
// drawn frames (1/60 s). The mouse columns are not played.
class CScriptedKeys {
public:
    explicit CScriptedKeys(std::vector<testscene::DriveScriptRow> rows) : m_rows(std::move(rows)) {}
    void Start(HWND hWnd) {
        if (!m_rows.empty()) m_injector.emplace(hWnd);
    }
    // Before each frame: presses the keys the current row holds and releases the others. True once,
    // on the first frame after the script's last row (every key released).
    bool BeforeFrame() {
        if (!m_injector) return false;
        int nFrame = m_nFrame;
        UnitControlInput keys;
        bool bInScript = false;
        for (const testscene::DriveScriptRow& row : m_rows) {
            if (nFrame < row.nSteps) {
                keys = row.input;
                bInScript = true;
                break;
            }
            nFrame -= row.nSteps;
        }
        const std::uint8_t wanted[5] = {keys.forward, keys.back, keys.left, keys.right, keys.jump};
        for (std::size_t i = 0; i < std::size(m_held); ++i) {
            if ((wanted[i] != 0) == m_held[i]) continue;
            m_held[i] = wanted[i] != 0;
            if (m_held[i])
                m_injector->KeyDown(kKeys[i]);
            else
                m_injector->KeyUp(kKeys[i]);
        }
        if (bInScript) ++m_nFrame;
        const bool bEnded = !bInScript && !m_bEnded;
        m_bEnded = !bInScript;
        return bEnded;
    }

private:
    static constexpr int kKeys[5] = {'W', 'S', 'A', 'D', VK_SPACE};
    std::vector<testscene::DriveScriptRow> m_rows;
    std::optional<platform::testing::SdlEventInjector> m_injector;
    bool m_held[5] = {false, false, false, false, false};
    int m_nFrame = 0;
    bool m_bEnded = false;
};

// Reads and parses the script file at the native path, relative to where the program was started;
// false, logged, when it cannot.
bool ReadKeyScript(const std::string& strPath, std::vector<testscene::DriveScriptRow>& rows, FILE* pLog) {
    std::error_code ec;
    const std::string strWindows =
        platform::fs::NativeToWindows(std::filesystem::absolute(strPath, ec).string());
    std::string strError;
    if (!testscene::ReadDriveScriptFile(strWindows.c_str(), rows, strError)) {
        std::fprintf(pLog, "kvdemo: the script %s cannot be read: %s\n", strPath.c_str(), strError.c_str());
        return false;
    }
    return true;
}

bool IsAircraftName(const char* szName) {
    return std::strncmp(szName, "AIRPLANE_", 9) == 0 || std::strncmp(szName, "HEL_", 4) == 0;
}

// The running counts of the effect pools the units draw from, as the level loader keeps them.
struct DemoEffectCursor {
    int nDust = 0;
    int nSplash = 0;
    int nShallow = 0;
    int nAfterBurner = 0;
};

// The vehicle's own effects from the pools by their running counts (null past a pool's end): a
// helicopter's rotor dust, a boat's two bow sprays and its wake, an aeroplane's two afterburners.
void GiveDemoUnitEffects(CPhysicUnit& unit, DemoEffectCursor& cursor) {
    if (unit.Kind == kUnitHelicopter) {
        unit.DustEffect = g_DustWindEffects.GetInstance(cursor.nDust++);
    } else if (unit.Kind == kUnitBoat) {
        unit.EffectSlots[0] = g_ShipSplashWaterEffects.GetInstance(cursor.nSplash++);
        unit.EffectSlots[1] = g_ShipSplashWaterEffects.GetInstance(cursor.nSplash++);
        unit.EffectSlots[2] = g_ShipShallowWaterEffects.GetInstance(cursor.nShallow++);
    } else if (unit.Kind == kUnitAirplane) {
        unit.EffectSlots[2] = g_AfterBurnerEffects.GetInstance(cursor.nAfterBurner++);
        unit.EffectSlots[3] = g_AfterBurnerEffects.GetInstance(cursor.nAfterBurner++);
    }
}

}  // namespace

CUnitViewApp::CUnitViewApp(FILE* pLog) : m_pLog(pLog) {
    m_strWindowTitle = "";
    SetDemoGameRenderer(this);
}

CUnitViewApp::~CUnitViewApp() {
    (void)OnDestroyDeviceObjects();
    m_pScene.reset();
    SetDemoGameRenderer(nullptr);
}

bool CUnitViewApp::OpenScene() {
    m_pScene = OpenDemoGroundScene(m_pLog);
    return m_pScene != nullptr;
}

void CUnitViewApp::AdvanceClock() {
    if (m_pScene) m_pScene->Clock().AdvanceNs(kFrameNs);
}

HRESULT CUnitViewApp::OnCreateDeviceObjects() {
    if (!m_pScene) return E_FAIL;
    if (!m_units.empty()) return 0;
    CPhysicWorld& world = m_pScene->World();
    // Units made from here on get their part models on this device, as the map loader's do.
    world.m_pApp = this;
    world.m_pTextures = &m_textures;
    g_pPhysicWorld = &world;
    // The effects the units are given, and the basin's water they raise spray from.
    InitEffects();
    m_bEffectsBuilt = true;
    g_bLevelHasWater = 1;
    DemoEffectCursor cursor;
    const CTerrain& ground = m_pScene->Ground();
    const float* start = testscene::kDriveStart;
    for (int i = 0; i < 7; ++i) {
        const char* szName = kDemoUnitNames[i];
        // The first unit at the start, the others ahead of it in a zigzag, so the view from
        // behind the first one shows them all.
        float x = start[0] + (i == 0 ? 0.0f : (i % 2 == 1 ? -1.0f : 1.0f) * kUnitSpacing);
        float z = start[2] + static_cast<float>(i) * kUnitSpacing;
        float fHeight = 0.0f;
        if (std::strncmp(szName, "TANK_", 5) == 0) {
            // The tank stands beside the crate, facing along it, for its size against it.
            x = testscene::kCratePosition[0] - kTankFromCrate;
            z = testscene::kCratePosition[2];
        }
        if (std::strncmp(szName, "AIRPLANE_", 9) == 0) {
            // The aeroplane stands at the near end of a clear, flat strip beside the crate, facing
            // along it: its take-off roll takes some 2500 units.
            x = testscene::kCratePosition[0] + kRunwayFromCrate;
            z = kRunwayStartZ;
        }
        if (std::strcmp(szName, "BOAT_DemoBoat") == 0) {
            // The boat goes on the water in the middle of the basin, clear of its banks.
            x = testscene::kBasinStart[0];
            z = testscene::kBasinStart[2];
        }
        if (!ground.GetHeight(&fHeight, x, z)) fHeight = 0.0f;
        const float y = std::max(fHeight, testscene::kWaterHeight) + 4.0f;
        std::string strReason;
        CPhysicUnit* pUnit = m_pScene->AddUnit(szName, CVector3(x, y, z), 0.0f, strReason);
        if (pUnit == nullptr) {
            std::fprintf(m_pLog, "kvdemo: %s is not added: %s\n", szName, strReason.c_str());
            return E_FAIL;
        }
        if (CPartModelBatch* pBatch = pUnit->GetPartModelBatch())
            if (pBatch->CreateBuffers(this) != 1) std::fprintf(m_pLog, "kvdemo: %s has no buffers\n", szName);
        // The seats the map loader takes from the item table: here those of the physics file, so
        // the glue sees who drives (the helicopter's rotor blows dust only with a driver).
        pUnit->SeatCount = static_cast<decltype(pUnit->SeatCount)>(pUnit->GetNumRide());
        GiveDemoUnitEffects(*pUnit, cursor);
        m_vehicleSounds.push_back(std::make_unique<CVehicleSound>());
        pUnit->VehicleSound = m_vehicleSounds.back().get();
        m_units.push_back(pUnit);
        std::fprintf(m_pLog, "kvdemo: key %d: %s at %.0f %.0f %.0f\n", i + 1, szName, x, y, z);
    }
    g_UnitSyncOwner.assign(m_units.size(), 0);
    g_bLevelLoaded.store(1, std::memory_order_release);
    m_ground.Build(m_pScene->Ground());
    const CVector3 vCrate(testscene::kCratePosition[0], testscene::kCratePosition[1],
                          testscene::kCratePosition[2]);
    if (m_crate.Create(this, &m_textures, vCrate, m_pLog))
        std::fprintf(m_pLog, "kvdemo: the demo crate drawn at %.0f %.0f %.0f\n", vCrate.x, vCrate.y,
                     vCrate.z);
    (void)Ride(0);
    return 0;
}

HRESULT CUnitViewApp::OnLostDevice() {
    for (CPhysicUnit* pUnit : m_units)
        if (CPartModelBatch* pBatch = pUnit->GetPartModelBatch()) (void)pBatch->ReleaseBuffers();
    return CRenderer::OnLostDevice();
}

HRESULT CUnitViewApp::OnResetDevice() {
    const HRESULT hr = CRenderer::OnResetDevice();
    for (CPhysicUnit* pUnit : m_units)
        if (CPartModelBatch* pBatch = pUnit->GetPartModelBatch();
            pBatch != nullptr && pBatch->m_pVertexBuffer == nullptr)
            (void)pBatch->CreateBuffers(this);
    return hr;
}

HRESULT CUnitViewApp::OnDestroyDeviceObjects() {
    // The units' models hold buffers of this device: the scene's world goes first.
    if (g_pPhysicWorld == (m_pScene ? &m_pScene->World() : nullptr)) g_pPhysicWorld = nullptr;
    g_pLocalRideUnit = nullptr;
    g_pLocalChar = nullptr;
    g_bLevelLoaded.store(0, std::memory_order_release);
    m_units.clear();
    m_crate.Release();
    m_pScene.reset();
    m_vehicleSounds.clear();
    m_textures.Clear();
    if (m_bEffectsBuilt) ReleaseEffects();
    m_bEffectsBuilt = false;
    g_bLevelHasWater = 0;
    return 0;
}

bool CUnitViewApp::Ride(int nUnit) {
    if (nUnit < 0 || nUnit >= UnitCount()) return false;
    if (m_nRidden >= 0) {
        CPhysicUnit* pOld = m_units[static_cast<std::size_t>(m_nRidden)];
        (void)pOld->SetLocalSeat(-1);
        pOld->Seats[0].Rider = -1;
    }
    for (CPhysicUnit* pUnit : m_units) pUnit->Seats[0].Rider = -1;
    CPhysicUnit* pUnit = m_units[static_cast<std::size_t>(nUnit)];
    pUnit->Seats[0].Rider = 0;
    (void)pUnit->SetLocalSeat(0);
    m_nRidden = nUnit;
    m_rider.nRideUnit = nUnit;
    m_rider.nSeat = 0;
    m_rider.nStance = 3;
    g_pLocalChar = &m_rider;
    g_pLocalRideUnit = pUnit;
    // Aircraft show their mode 1 from inside; the chase view shows them from behind.
    g_nVehicleCameraMode = IsAircraftName(kDemoUnitNames[nUnit]) ? 2 : 1;
    g_vCameraEye = m_camera.m_vEye;
    SetViewModes();
    std::fprintf(m_pLog, "kvdemo: riding %s\n", kDemoUnitNames[nUnit]);
    return true;
}

void CUnitViewApp::SetCameraMode(int nMode) {
    g_nVehicleCameraMode = nMode;
    SetViewModes();
    std::fprintf(m_pLog, "kvdemo: camera mode %d\n", g_nVehicleCameraMode);
}

void CUnitViewApp::SetViewModes() {
    // The ridden unit shows its first-person models in the views from inside, every other unit
    // its third-person ones.
    const bool bInside = g_nVehicleCameraMode == 0 || (g_nVehicleCameraMode == 1 && m_nRidden >= 0 &&
                                                       IsAircraftName(kDemoUnitNames[m_nRidden]));
    for (int i = 0; i < UnitCount(); ++i) {
        CPhysicUnit* pUnit = m_units[static_cast<std::size_t>(i)];
        (void)pUnit->SetViewMode(i == m_nRidden && bInside ? 0 : 1, 0);
        if (CPartModelBatch* pBatch = pUnit->GetPartModelBatch()) (void)pBatch->UpdateAllVertices();
    }
}

LRESULT CUnitViewApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam >= '1' && wParam <= '7') {
        (void)Ride(static_cast<int>(wParam - '1'));
        return 1;
    }
    if (msg == WM_KEYDOWN && (wParam == 'V' || wParam == 'v')) {
        SetCameraMode((g_nVehicleCameraMode + 1) % 4);
        return 1;
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

HRESULT CUnitViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || m_units.empty()) return E_FAIL;
    g_fFrameTime = m_fElapsedTime;
    (void)Physic::Framemove();
    if (Physic::UpdateCameraForPhysicUnit() == 0) (void)m_camera.UpdateMouseLook(nullptr, nullptr);
    SetupCamera(&m_camera);
    m_frustum.Build(m_matView, m_matProj);
    g_Frustum = m_frustum;
    (void)Physic::Update(m_fElapsedTime, &m_frustum);
    UpdateEffects();

    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSky, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    const D3DMATERIAL8 white = DemoMaterial(1.0f, 1.0f, 1.0f);
    (void)SetMaterial(&white);
    (void)SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    (void)SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    m_ground.Draw(*this);
    m_crate.Draw(*this);
    (void)SetMaterial(&white);
    // The number keys pick the unit here, not a seat of it.
    g_fSeatKeyPollTime = 0.0f;
    (void)Physic::Render(this);
    // The effect pass as the client's pass sequence leaves it: blending on, no culling, the
    // texture modulated by the vertex colour.
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    RenderEffects();
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    (void)Physic::RenderFirstPersonUnit(this);
    (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)EndScene();
    ++m_nFramesDrawn;
    return 0;
}

int RunUnitViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    CDemoViewOptions options;
    int nRide = 1;
    int nCamera = -1;  // the ridden unit's own start view
    std::vector<testscene::DriveScriptRow> script;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--units") continue;
        if (TakeDemoViewOption(args, i, options)) continue;
        if (args[i] == "--ride" && i + 1 < args.size()) {
            nRide = std::atoi(args[++i].c_str());
        } else if (args[i] == "--camera" && i + 1 < args.size()) {
            nCamera = std::atoi(args[++i].c_str());
        } else if (args[i] == "--script" && i + 1 < args.size()) {
            if (!ReadKeyScript(args[++i], script, pLog)) return 2;
        } else {
            std::fprintf(pLog, "%s", kUsage);
            return 2;
        }
    }
    if (!options.IsValid() || nRide < 1 || nRide > 7 || nCamera < -1 || nCamera > 3) {
        std::fprintf(pLog, "%s", kUsage);
        return 2;
    }
    LoadDisplaySettings(&g_DisplaySettings);
    (void)InitEngine();
    CUnitViewApp app(pLog);
    if (!app.OpenScene()) return 1;
    PlaceOrbitCamera(app.m_camera, CVector3(testscene::kDriveStart[0], 20.0f, testscene::kDriveStart[2]),
                     120.0f, 20.0f, 0.0f);
    g_fVehicleCameraPitch = 18.0f;
    CScriptedKeys keys(std::move(script));
    CDemoViewRun run;
    run.szTitle = "Korvane units";
    run.options = options;
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    run.ready = [&app, &keys, pLog, nRide, nCamera](bool bMade) {
        if (!bMade || app.UnitCount() != 7) {
            std::fprintf(pLog, "kvdemo: the device or the units could not be made\n");
            return false;
        }
        std::fprintf(pLog,
                     "kvdemo: keys 1 to 7 pick a unit, W S A D and Space drive it, V changes the view\n");
        if (nRide != 1) (void)app.Ride(nRide - 1);
        if (nCamera >= 0) app.SetCameraMode(nCamera);
        keys.Start(app.m_hWnd);
        return true;
    };
    run.beforeFrame = [&app, &keys, pLog] {
        if (keys.BeforeFrame()) {
            testscene::UnitReport report;
            if (app.RiddenUnit() != nullptr && testscene::ReportUnit(*app.RiddenUnit(), report))
                std::fprintf(pLog,
                             "kvdemo: the script has ended: the ridden unit at %.0f %.0f %.0f, speed %.0f\n",
                             report.position.x, report.position.y, report.position.z, report.fSpeed);
        }
        app.AdvanceClock();
    };
    return RunDemoViewWindow(app, app.m_camera, run, pLog);
}
