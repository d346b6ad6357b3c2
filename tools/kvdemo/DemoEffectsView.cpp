#include "tools/kvdemo/DemoEffectsView.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Message.h>

#include <algorithm>

#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "models/terrain/Terrain.h"
#include "physics/testscene/RegressionScene.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/SmokeEffect.h"
#include "tools/kvdemo/DemoViewWindow.h"

namespace {

constexpr const char* kEffectsUsage =
    "usage: kvdemo --effects [--frames N] [--screenshot FILE.png] [--start NAME]\n";
constexpr float kEffectsFrameTime = 1.0f / 60.0f;
constexpr std::uint64_t kEffectsFrameNs = 16666667;
constexpr D3DCOLOR kEffectsSky = 0xFF8CB4DCu;
constexpr float kEffectsCrateTop = 16.0f;  // the demo crate's height above the ground

// The view's application, for the effect manager's GetGameRenderer.
CRenderer* s_pEffectsViewRenderer = nullptr;

// The single smoke instance as a rising column of thirty puffs at the point (the view's own start:
// the game never lights it).
void LightDemoSmoke(CSmokeEffect& smoke, const CVector3& vPoint) {
    const auto r = [] { return static_cast<float>(kv_rand()) / KV_RAND_MAX; };
    for (CParticle& p : smoke.m_Particles) {
        p = CParticle();
        p.m_vPos = p.m_vPrevPos = vPoint.Add(CVector3((r() - 0.5f) * 8.0f, r() * 4.0f, (r() - 0.5f) * 8.0f));
        p.m_vVelocity = CVector3((r() - 0.5f) * 6.0f, 10.0f + r() * 10.0f, (r() - 0.5f) * 6.0f);
        p.m_fLife = p.m_fLifeSpan = 2.0f + r() * 2.0f;
        p.m_fSize = 4.0f + r() * 2.0f;
        p.m_fGrowth = 3.0f;
        p.m_fGravity = 0.0f;
        p.m_fDrag = 0.3f;
        p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = 0.8f;
    }
    smoke.m_bActive = 1;
}

}  // namespace

CRenderer* GetGameRenderer() {
    return s_pEffectsViewRenderer;
}

std::vector<std::string> DemoEffectNames() {
    std::vector<std::string> names = {"smoke", "light"};
    for (const std::string& strName : CDemoTrailShow::Names()) names.push_back(strName);
    return names;
}

void PrintEffectPoolTable(FILE* pOut) {
    std::fprintf(pOut, "%-28s %5s %6s\n", "pool", "size", "active");
    std::fprintf(pOut, "%-28s %5d %6d\n", "g_pSmokeEffect", g_pSmokeEffect != nullptr ? 1 : 0,
                 g_pSmokeEffect != nullptr && g_pSmokeEffect->m_bActive != 0 ? 1 : 0);
    for (const EffectPoolRow& row : kEffectFillOrder)
        std::fprintf(pOut, "%-28s %5d %6d\n", row.pPool->GetName(), row.pPool->GetSize(),
                     row.pPool->CountActive());
}

CEffectsViewApp::CEffectsViewApp(FILE* pLog) : m_pLog(pLog) {
    m_strWindowTitle = "";
    s_pEffectsViewRenderer = this;
}

CEffectsViewApp::~CEffectsViewApp() {
    (void)OnDestroyDeviceObjects();
    s_pEffectsViewRenderer = nullptr;
}

bool CEffectsViewApp::OpenScene() {
    m_pScene = OpenDemoGroundScene(m_pLog);
    return m_pScene != nullptr;
}

void CEffectsViewApp::AdvanceClock() {
    if (m_pScene) m_pScene->Clock().AdvanceNs(kEffectsFrameNs);
}

HRESULT CEffectsViewApp::OnCreateDeviceObjects() {
    if (!m_pScene) return E_FAIL;
    if (m_bEffectsBuilt) return 0;
    m_ground.Build(m_pScene->Ground());
    InitEffects();
    m_bEffectsBuilt = true;
    // The scenes across the screen and away from the camera as it stands at the start.
    const float* c = testscene::kCratePosition;
    float fFoot = c[1];
    (void)m_pScene->Ground().GetHeight(&fFoot, c[0], c[2]);
    const CVector3 vLook = m_camera.m_vTarget.Subtract(m_camera.m_vEye);
    const CVector3 vAway = CVector3(vLook.x, 0.0f, vLook.z).Normalize();
    const CVector3 vAcross(vAway.z, 0.0f, -vAway.x);  // up x away: to the right on the screen
    m_trails.Place(CVector3(c[0], fFoot + kEffectsCrateTop, c[2]), vAcross, vAway, &m_pScene->Ground());
    // The hovering box beside the crate, towards the camera's right.
    m_lightShadow.Build(this, g_pEffectTextureManager, CVector3(c[0], fFoot, c[2]).Add(vAcross.Scale(-24.0f)));
    return 0;
}

HRESULT CEffectsViewApp::OnLostDevice() {
    InvalidateEffectModels();
    m_lightShadow.OnLostDevice();
    return CRenderer::OnLostDevice();
}

HRESULT CEffectsViewApp::OnResetDevice() {
    const HRESULT hr = CRenderer::OnResetDevice();
    RestoreEffectModels(this);
    m_lightShadow.OnResetDevice(this);
    return hr;
}

HRESULT CEffectsViewApp::OnDestroyDeviceObjects() {
    if (m_bEffectsBuilt) {
        m_lightShadow.Release();
        ReleaseEffects();
    }
    m_bEffectsBuilt = false;
    return 0;
}

CVector3 CEffectsViewApp::GroundUnderScreenCentre() const {
    const CVector3 vEye = m_camera.m_vEye;
    const CVector3 vLook = m_camera.m_vTarget.Subtract(vEye).Normalize();
    const CTerrain& ground = m_pScene->Ground();
    for (float t = 0.0f; t < 4000.0f; t += 1.0f) {
        const CVector3 p = vEye.Add(vLook.Scale(t));
        float fHeight = 0.0f;
        if (ground.GetHeight(&fHeight, p.x, p.z) && p.y <= fHeight) return CVector3(p.x, fHeight, p.z);
    }
    return m_camera.m_vPosition;
}

bool CEffectsViewApp::Start(const std::string& strName) {
    if (!m_bEffectsBuilt) return false;
    if (strName == "light") {
        const CVector3 vPoint = GroundUnderScreenCentre();
        if (!m_lightShadow.AddLight(vPoint)) return false;
        std::fprintf(m_pLog, "kvdemo: started light at %.0f %.0f %.0f\n", vPoint.x, vPoint.y, vPoint.z);
        return true;
    }
    if (strName != "smoke") {
        if (!m_trails.Start(strName)) return false;
        std::fprintf(m_pLog, "kvdemo: started %s over the crate\n", strName.c_str());
        return true;
    }
    if (g_pSmokeEffect == nullptr) return false;
    const CVector3 vPoint = GroundUnderScreenCentre();
    LightDemoSmoke(*g_pSmokeEffect, vPoint);
    std::fprintf(m_pLog, "kvdemo: started %s at %.0f %.0f %.0f\n", strName.c_str(), vPoint.x, vPoint.y, vPoint.z);
    return true;
}

LRESULT CEffectsViewApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam >= '0' && wParam <= '3' && m_bEffectsBuilt) {
        (void)m_trails.Throw(static_cast<int>(wParam - '0'), m_nThrows++ % 4);
        return 1;
    }
    if (msg == WM_KEYDOWN && wParam == 'L' && m_bEffectsBuilt) {
        (void)Start("light");
        return 1;
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

HRESULT CEffectsViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || !m_bEffectsBuilt) return E_FAIL;
    SetupCamera(&m_camera);
    g_Frustum.Build(m_matView, m_matProj);
    g_fFrameTime = kEffectsFrameTime;
    m_trails.Step(kEffectsFrameTime);
    UpdateEffects();
    m_lightShadow.Step(kEffectsFrameTime);

    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kEffectsSky, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_ground.Draw(*this);
    m_lightShadow.Draw(*this);
    // What the pass sequence leaves for the effects: blending on, no culling.
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    RenderEffects();
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)EndScene();
    ++m_nFramesDrawn;
    return 0;
}

int RunEffectsViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    CDemoViewOptions options;
    std::vector<std::string> starts;
    const std::vector<std::string> names = DemoEffectNames();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--effects") continue;
        if (TakeDemoViewOption(args, i, options)) continue;
        if (args[i] == "--start" && i + 1 < args.size() &&
            std::find(names.begin(), names.end(), args[i + 1]) != names.end()) {
            starts.push_back(args[++i]);
        } else {
            std::fprintf(pLog, "%s", kEffectsUsage);
            return 2;
        }
    }
    if (!options.IsValid()) {
        std::fprintf(pLog, "%s", kEffectsUsage);
        return 2;
    }
    LoadDisplaySettings(&g_DisplaySettings);
    (void)InitEngine();
    kv_srand(61);
    CEffectsViewApp app(pLog);
    if (!app.OpenScene()) return 1;
    PlaceOrbitCamera(app.m_camera,
                     CVector3(testscene::kCratePosition[0], testscene::kCratePosition[1] + 8.0f,
                              testscene::kCratePosition[2] + 40.0f),
                     160.0f, 20.0f, 30.0f);
    CDemoViewRun run;
    run.szTitle = "Korvane effects";
    run.options = options;
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    run.ready = [&app, &starts, pLog](bool bMade) {
        if (!bMade) {
            std::fprintf(pLog, "kvdemo: the device could not be made\n");
            return false;
        }
        for (const std::string& strName : starts)
            if (!app.Start(strName)) std::fprintf(pLog, "kvdemo: %s could not be started\n", strName.c_str());
        PrintEffectPoolTable(stdout);
        std::fflush(stdout);
        return true;
    };
    run.beforeFrame = [&app] { app.AdvanceClock(); };
    return RunDemoViewWindow(app, app.m_camera, run, pLog);
}
