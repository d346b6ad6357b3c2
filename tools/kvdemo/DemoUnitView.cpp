#include "tools/kvdemo/DemoUnitView.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "models/part/PartModelBatch.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitRender.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvdemo/DemoViewWindow.h"

namespace {

constexpr const char* kUsage =
    "usage: kvdemo --units [--frames N] [--screenshot FILE.png] [--ride 1-7] [--camera 0-3]\n";
constexpr std::uint64_t kFrameNs = 16666667;  // 1/60 s
constexpr float kUnitSpacing = 140.0f;        // along z and to either side: the tank is 200 long, 90 wide
constexpr float kGroundStep = 32.0f;          // the drawn ground's grid, two terrain quads a side
constexpr float kCrateHalf = 8.0f;            // the demo crate: 16 a side, standing on its base
constexpr float kCrateHeight = 16.0f;
constexpr D3DCOLOR kSky = 0xFF8CB4DCu;

bool IsAircraftName(const char* szName) {
    return std::strncmp(szName, "AIRPLANE_", 9) == 0 || std::strncmp(szName, "HEL_", 4) == 0;
}

D3DMATERIAL8 Material(float r, float g, float b) {
    D3DMATERIAL8 m{};
    m.Diffuse = {r, g, b, 1.0f};
    m.Ambient = {r, g, b, 1.0f};
    return m;
}

}  // namespace

CUnitViewApp::CUnitViewApp(FILE* pLog) : m_pLog(pLog) {
    m_strWindowTitle = "";
}

CUnitViewApp::~CUnitViewApp() {
    (void)OnDestroyDeviceObjects();
    m_pScene.reset();
}

bool CUnitViewApp::OpenScene() {
    m_pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    if (!m_pScene->Open(strReason)) {
        std::fprintf(m_pLog, "kvdemo: the test ground does not open: %s\n", strReason.c_str());
        m_pScene.reset();
        return false;
    }
    std::fprintf(m_pLog, "kvdemo: test ground \"Maps\\kv_ground\" with the demo crate\n");
    return true;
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
    const CTerrain& ground = m_pScene->Ground();
    const float* start = testscene::kDriveStart;
    for (int i = 0; i < 7; ++i) {
        const char* szName = kDemoUnitNames[i];
        // The first unit at the start, the others ahead of it in a zigzag, so the view from
        // behind the first one shows them all.
        float x = start[0] + (i == 0 ? 0.0f : (i % 2 == 1 ? -1.0f : 1.0f) * kUnitSpacing);
        float z = start[2] + static_cast<float>(i) * kUnitSpacing;
        float fHeight = 0.0f;
        if (std::strcmp(szName, "BOAT_DemoBoat") == 0) {
            // The boat goes on the water where the ground lies deepest, else beside the others.
            float fLowest = testscene::kWaterHeight;
            for (float gz = kGroundStep; gz < 2048.0f; gz += kGroundStep)
                for (float gx = kGroundStep; gx < 2048.0f; gx += kGroundStep)
                    if (ground.GetHeight(&fHeight, gx, gz) && fHeight < fLowest - 10.0f) {
                        fLowest = fHeight;
                        x = gx;
                        z = gz;
                    }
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
        m_units.push_back(pUnit);
        std::fprintf(m_pLog, "kvdemo: key %d: %s at %.0f %.0f %.0f\n", i + 1, szName, x, y, z);
    }
    g_UnitSyncOwner.assign(m_units.size(), 0);
    g_bLevelLoaded.store(1, std::memory_order_release);
    BuildGround();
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
    m_pScene.reset();
    m_textures.Clear();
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

void CUnitViewApp::BuildGround() {
    m_ground.clear();
    const CTerrain& ground = m_pScene->Ground();
    auto height = [&](float x, float z) {
        float h = 0.0f;
        return ground.GetHeight(&h, x, z) ? h : 0.0f;
    };
    auto vertex = [&](float x, float z) {
        const float d = kGroundStep * 0.5f;
        const CVector3 n =
            CVector3(height(x - d, z) - height(x + d, z), 2.0f * d, height(x, z - d) - height(x, z + d))
                .Normalize();
        return GroundVertex{x, height(x, z), z, n.x, n.y, n.z};
    };
    const float fSide =
        static_cast<float>(testscene::kGroundPatches * testscene::kGroundQuads) * testscene::kGroundQuadSize;
    for (float z = 0.0f; z + kGroundStep <= fSide; z += kGroundStep)
        for (float x = 0.0f; x + kGroundStep <= fSide; x += kGroundStep) {
            const GroundVertex a = vertex(x, z), b = vertex(x + kGroundStep, z);
            const GroundVertex c = vertex(x, z + kGroundStep), d = vertex(x + kGroundStep, z + kGroundStep);
            m_ground.insert(m_ground.end(), {a, c, b, b, c, d});
        }
    // The crate: five sides of a box on the ground.
    const float* p = testscene::kCratePosition;
    const float x0 = p[0] - kCrateHalf, x1 = p[0] + kCrateHalf, z0 = p[2] - kCrateHalf,
                z1 = p[2] + kCrateHalf;
    const float y0 = p[1], y1 = p[1] + kCrateHeight;
    auto quad = [&](CVector3 a, CVector3 b, CVector3 c, CVector3 d, CVector3 n) {
        auto v = [&](const CVector3& q) { return GroundVertex{q.x, q.y, q.z, n.x, n.y, n.z}; };
        m_ground.insert(m_ground.end(), {v(a), v(b), v(c), v(c), v(b), v(d)});
    };
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z0}, {x1, y1, z1}, {0, 1, 0});
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}, {x1, y1, z0}, {0, 0, -1});
    quad({x1, y0, z1}, {x1, y1, z1}, {x0, y0, z1}, {x0, y1, z1}, {0, 0, 1});
    quad({x0, y0, z1}, {x0, y1, z1}, {x0, y0, z0}, {x0, y1, z0}, {-1, 0, 0});
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}, {1, 0, 0});
}

void CUnitViewApp::DrawGround() {
    const GameGlue::MapLightSettings light = GameGlue::GetMapLightSettings();
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = {-light.vLightDirection.x, -light.vLightDirection.y, -light.vLightDirection.z};
    sun.Diffuse = {light.vDiffuse.x, light.vDiffuse.y, light.vDiffuse.z, 1.0f};
    (void)SetLight(0, &sun);
    (void)LightEnable(0, TRUE);
    (void)SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)SetRenderState(D3DRS_AMBIENT, 0xFF606060u);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)SetTexture(0, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)SetTransform(D3DTS_WORLD, &identity);
    (void)SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    constexpr std::size_t kCrateVertices = 30;
    const std::size_t nGround = m_ground.size() - kCrateVertices;
    const D3DMATERIAL8 grass = Material(0.35f, 0.55f, 0.25f);
    (void)SetMaterial(&grass);
    // DrawPrimitiveUP takes at most 65535 primitives a call.
    for (std::size_t i = 0; i < nGround; i += 3 * 60000) {
        const std::size_t n = std::min<std::size_t>(3 * 60000, nGround - i);
        (void)DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(n / 3), &m_ground[i],
                              sizeof(GroundVertex));
    }
    const D3DMATERIAL8 wood = Material(0.6f, 0.42f, 0.22f);
    (void)SetMaterial(&wood);
    (void)DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(kCrateVertices / 3), &m_ground[nGround],
                          sizeof(GroundVertex));
    const D3DMATERIAL8 white = Material(1.0f, 1.0f, 1.0f);
    (void)SetMaterial(&white);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    (void)LightEnable(0, FALSE);
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
}

HRESULT CUnitViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || m_units.empty()) return E_FAIL;
    g_fFrameTime = m_fElapsedTime;
    (void)Physic::Framemove();
    if (Physic::UpdateCameraForPhysicUnit() == 0) (void)m_camera.UpdateMouseLook(nullptr, nullptr);
    SetupCamera(&m_camera);
    m_frustum.Build(m_matView, m_matProj);
    (void)Physic::Update(m_fElapsedTime, &m_frustum);

    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSky, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    const D3DMATERIAL8 white = Material(1.0f, 1.0f, 1.0f);
    (void)SetMaterial(&white);
    (void)SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    (void)SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    DrawGround();
    // The number keys pick the unit here, not a seat of it.
    g_fSeatKeyPollTime = 0.0f;
    (void)Physic::Render(this);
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
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--units") continue;
        if (TakeDemoViewOption(args, i, options)) continue;
        if (args[i] == "--ride" && i + 1 < args.size()) {
            nRide = std::atoi(args[++i].c_str());
        } else if (args[i] == "--camera" && i + 1 < args.size()) {
            nCamera = std::atoi(args[++i].c_str());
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
    CDemoViewRun run;
    run.szTitle = "Korvane units";
    run.options = options;
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    run.ready = [&app, pLog, nRide, nCamera](bool bMade) {
        if (!bMade || app.UnitCount() != 7) {
            std::fprintf(pLog, "kvdemo: the device or the units could not be made\n");
            return false;
        }
        std::fprintf(pLog,
                     "kvdemo: keys 1 to 7 pick a unit, W S A D and Space drive it, V changes the view\n");
        if (nRide != 1) (void)app.Ride(nRide - 1);
        if (nCamera >= 0) app.SetCameraMode(nCamera);
        return true;
    };
    run.beforeFrame = [&app] { app.AdvanceClock(); };
    return RunDemoViewWindow(app, app.m_camera, run, pLog);
}
