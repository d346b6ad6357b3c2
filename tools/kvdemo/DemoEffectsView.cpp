/*
 * Runs a window that shows the effects over a test ground and a crate, started by key or by name.
 * RunEffectsViewProgram checks the arguments, opens the scene, places the camera and hands the
 * window loop its callbacks. Creating the device objects builds the effects from that scene and
 * camera, so both must be ready first, and the names given are started after that. Most keys and
 * the names meet in Start, which passes a name to the group that knows it. A frame steps
 * everything by a fixed time, then draws the ground, decals, lights, effects and damage feedback
 * in that order.
 */
#include "tools/kvdemo/DemoEffectsView.h"
#include "tools/kvdemo/DemoGameRenderer.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Message.h>

#include <algorithm>

#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "models/terrain/Terrain.h"
#include "physics/testscene/RegressionScene.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/SmokeEffect.h"
#include "render/effects/WaterSplashEffect.h"
#include "tools/kvdemo/DemoViewWindow.h"

#include <kv/win32/Message.h>

namespace {

// Printed with exit status 2 for a bad argument. The names accepted come from DemoEffectNames, not
// from this text, so a new effect needs both.
constexpr const char* kEffectsUsage =
    "usage: kvdemo --effects [--frames N] [--screenshot FILE.png] [--start NAME]\n"
    "  the damage feedback: --start flash|blood|bands|fade|intro|hit; keys 4 flash, 5 blood,\n"
    "  6 bands in and out, 7 fade to black, 8 round intro, 9 a hit from the front, right, behind, left\n"
    "  the decals: --start hole|scorch|spray|decals; keys H bullet hole, N scorch, M blood spray\n"
    "  hits: --start impact|metal|blood0|blood1|splash; keys I a dust impact and T a metal one under\n"
    "  the screen centre, U and Y a blood burst of kind 0 and 1 on the crate, W a splash on the basin\n";
// The same step as kEffectsFrameNs in seconds. The effects take this one and the scene clock the
// other, so change both together or they drift apart.
constexpr float kEffectsFrameTime = 1.0f / 60.0f;
// 1000000000 / 60 = 16666666.67, rounded to the nearest nanosecond.
constexpr std::uint64_t kEffectsFrameNs = 16666667;
// D3DCOLOR order is alpha, red, green, blue: opaque, 140, 180, 220.
constexpr D3DCOLOR kEffectsSky = 0xFF8CB4DCu;
constexpr float kEffectsCrateTop = 16.0f;  // the demo crate's height above the ground

// The damage feedback's kinds by their demo names ("hit" shows the arrow from the front and blood).
struct DemoDamageName {
    const char* szName;
    // Goes to g_DamageEffect.Trigger as it is, except DAMAGEEFFECT_HITDIRECTION, which StartDamage
    // sends to ShowDemoHit because it needs a direction too.
    int nKind;
};
constexpr DemoDamageName kDemoDamageNames[] = {
    {"flash", DAMAGEEFFECT_FLASH}, {"blood", DAMAGEEFFECT_BLOOD}, {"bands", DAMAGEEFFECT_BANDS},
    {"fade", DAMAGEEFFECT_FADE},   {"intro", DAMAGEEFFECT_INTRO}, {"hit", DAMAGEEFFECT_HITDIRECTION}};

// The letter keys that start an effect by the name --start takes (F and J are the view's toggles).
struct DemoEffectKey {
    // Compared with the virtual key code of WM_KEYDOWN, which for letters is the capital's ASCII
    // code, so a small letter here would not match its key.
    char cKey;
    const char* szName;
};
// HandleMessage takes the first row that matches, and tests F, J and the digits before it gets
// here, so a row for one of those would have no effect.
constexpr DemoEffectKey kDemoEffectKeys[] = {
    {'C', "cannon"}, {'E', "casings"},   {'L', "light"},  {'H', "hole"},    {'N', "scorch"},
    {'M', "spray"},  {'X', "explosion"}, {'V', "small"},  {'G', "grenade"}, {'O', "fireball"},
    {'B', "big"},    {'K', "flame"},     {'I', "impact"}, {'T', "metal"},   {'U', "blood0"},
    {'Y', "blood1"}, {'W', "splash"}};

// The single smoke instance as a rising column of thirty puffs at the point (the view's own start:
// the game never lights it).
void LightDemoSmoke(CSmokeEffect& smoke, const CVector3& vPoint) {
    // A random share from 0 to 1. It draws on the kv_rand sequence that RunEffectsViewProgram
    // seeds with a fixed number, so equal runs give equal columns.
    const auto r = [] { return static_cast<float>(kv_rand()) / KV_RAND_MAX; };
    for (CParticle& p : smoke.m_Particles) {
        // Clears what an earlier start left in the puff; starting smoke again while it rises
        // begins the whole column anew.
        p = CParticle();
        // Up to 4 units to each side and 0 to 4 up. The previous position is set to the same
        // point, so the puff starts with no movement between the two.
        p.m_vPos = p.m_vPrevPos = vPoint.Add(CVector3((r() - 0.5f) * 8.0f, r() * 4.0f, (r() - 0.5f) * 8.0f));
        // Sideways -3 to 3, upwards 10 to 20, so the column always rises faster than it spreads.
        p.m_vVelocity = CVector3((r() - 0.5f) * 6.0f, 10.0f + r() * 10.0f, (r() - 0.5f) * 6.0f);
        // Remaining life and full span start equal, between 2 and 4: a draw of 0.5 gives 3.
        p.m_fLife = p.m_fLifeSpan = 2.0f + r() * 2.0f;
        p.m_fSize = 4.0f + r() * 2.0f;
        p.m_fGrowth = 3.0f;
        p.m_fGravity = 0.0f;
        p.m_fDrag = 0.3f;
        p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = 0.8f;
    }
    // Set once the puffs are filled in; PrintEffectPoolTable counts the smoke as active by this
    // flag.
    smoke.m_bActive = 1;
}

}  // namespace

// RunEffectsViewProgram refuses a --start name that is not in this list, so a name added to a
// branch of Start must also appear here. "decals" is added by hand because it stands for three
// marks together and is not one of the decal show's own names.
std::vector<std::string> DemoEffectNames() {
    std::vector<std::string> names = {"smoke", "light"};
    for (const std::string& strName : CDemoTrailShow::Names()) names.push_back(strName);
    for (const std::string& strName : CDemoExplosionShow::Names()) names.push_back(strName);
    for (const char* pszName : {"muzzle", "cannon", "casings"}) names.push_back(pszName);
    for (const char* pszName : {"impact", "metal", "blood0", "blood1", "splash"}) names.push_back(pszName);
    for (const DemoDamageName& d : kDemoDamageNames) names.emplace_back(d.szName);
    for (const std::string& strName : CDemoDecalShow::Names()) names.push_back(strName);
    names.emplace_back("decals");
    return names;
}

// The smoke is a single instance and not a pool, so its row is written by hand: size 1 when it
// exists, 0 when the pointer is null. The pools follow in the order of kEffectFillOrder.
void PrintEffectPoolTable(FILE* pOut) {
    std::fprintf(pOut, "%-28s %5s %6s\n", "pool", "size", "active");
    std::fprintf(pOut, "%-28s %5d %6d\n", "g_pSmokeEffect", g_pSmokeEffect != nullptr ? 1 : 0,
                 g_pSmokeEffect != nullptr && g_pSmokeEffect->m_bActive != 0 ? 1 : 0);
    for (const EffectPoolRow& row : kEffectFillOrder)
        std::fprintf(pOut, "%-28s %5d %6d\n", row.pPool->GetName(), row.pPool->GetSize(),
                     row.pPool->CountActive());
}

// Registers itself as the demo's game renderer until the destructor takes it back, so a second
// view made meanwhile would replace the first.
CEffectsViewApp::CEffectsViewApp(FILE* pLog) : m_pLog(pLog) {
    m_strWindowTitle = "";
    SetDemoGameRenderer(this);
}

// Inside a destructor the call reaches this class's own version, while its members still live. The
// level flag is cleared here in the body, before the members, and with them the scene, are
// destroyed.
CEffectsViewApp::~CEffectsViewApp() {
    (void)OnDestroyDeviceObjects();
    SetDemoGameRenderer(nullptr);
    g_bLevelLoaded.store(0, std::memory_order_release);
}

// Must succeed before the device objects are made, since OnCreateDeviceObjects fails without a
// scene. On failure the level flag stays as it was.
bool CEffectsViewApp::OpenScene() {
    m_pScene = OpenDemoGroundScene(m_pLog);
    // The casings move and collide only in a loaded level: the test ground is the view's level.
    if (m_pScene != nullptr) g_bLevelLoaded.store(1, std::memory_order_release);
    return m_pScene != nullptr;
}

// Called before each frame by the window loop, so scene time depends on the number of frames and
// not on real time.
void CEffectsViewApp::AdvanceClock() {
    if (m_pScene) m_pScene->Clock().AdvanceNs(kEffectsFrameNs);
}

// Fails without a scene and does nothing when the effects are already built;
// OnDestroyDeviceObjects clears the flag so that they can be built again.
HRESULT CEffectsViewApp::OnCreateDeviceObjects() {
    if (!m_pScene) return E_FAIL;
    if (m_bEffectsBuilt) return 0;
    m_ground.Build(m_pScene->Ground());
    InitEffects();
    (void)g_DamageEffect.LoadTextures(this);
    // From here on Start, the keys and OnRenderFrame are let through, and OnDestroyDeviceObjects
    // has something to release.
    m_bEffectsBuilt = true;
    // The scenes across the screen and away from the camera as it stands at the start.
    const float* c = testscene::kCratePosition;
    // Starts at the crate's own height so that the value is defined even if the ground gives none
    // at this spot, as the result of GetHeight is not checked.
    float fFoot = c[1];
    (void)m_pScene->Ground().GetHeight(&fFoot, c[0], c[2]);
    // The scenes keep the directions of this moment: RunEffectsViewProgram places the camera
    // before the window starts, and a later camera move does not turn them.
    const CVector3 vLook = m_camera.m_vTarget.Subtract(m_camera.m_vEye);
    // The height is dropped so that the scenes lie level. The camera must not look straight down,
    // or nothing would be left to normalise.
    const CVector3 vAway = CVector3(vLook.x, 0.0f, vLook.z).Normalize();
    // For a camera looking along (0, 0, 1) this gives (1, 0, 0); it has unit length because vAway
    // has.
    const CVector3 vAcross(vAway.z, 0.0f, -vAway.x);  // up x away: to the right on the screen
    m_trails.Place(CVector3(c[0], fFoot + kEffectsCrateTop, c[2]), vAcross, vAway, &m_pScene->Ground());
    m_explosions.Place(CVector3(c[0], fFoot + kEffectsCrateTop, c[2]), &m_pScene->Ground());
    // A missing weapon model is only logged; the rest of the view is still built.
    if (!m_guns.Load(this, g_pEffectTextureManager))
        std::fprintf(m_pLog, "kvdemo: no weapon in Data\\items.bin gives the casings a model\n");
    // The hovering box beside the crate, towards the camera's right.
    m_lightShadow.Build(this, g_pEffectTextureManager,
                        CVector3(c[0], fFoot, c[2]).Add(vAcross.Scale(-24.0f)));
    m_decals.Build(this, g_pEffectTextureManager);
    return 0;
}

// The parts built on the device are told first and the base class last; OnResetDevice goes the
// other way round, so that they are restored on a device that is back.
HRESULT CEffectsViewApp::OnLostDevice() {
    InvalidateEffectModels();
    m_lightShadow.OnLostDevice();
    m_decals.OnLostDevice();
    return CRenderer::OnLostDevice();
}

HRESULT CEffectsViewApp::OnResetDevice() {
    // Kept and returned at the end: the caller learns the base class's result, not how the
    // restores after it went.
    const HRESULT hr = CRenderer::OnResetDevice();
    RestoreEffectModels(this);
    m_lightShadow.OnResetDevice(this);
    m_decals.OnResetDevice(this);
    return hr;
}

// Can run twice, once for the device and again from the destructor. The flag keeps the second run
// from releasing the effects again; the guns are released on both.
HRESULT CEffectsViewApp::OnDestroyDeviceObjects() {
    m_guns.Release();
    if (m_bEffectsBuilt) {
        m_lightShadow.Release();
        m_decals.Release();
        ReleaseEffects();
        g_DamageEffect.ReleaseTextures();
    }
    m_bEffectsBuilt = false;
    return 0;
}

// Walks the line of sight in steps of one unit and takes the first sample at or below the terrain,
// set to the terrain's height. Samples where the ground has no height are passed over. From 100
// above flat ground, looking down at 45 degrees, a step drops 0.707, so sample 142 is the first
// below and the point lies 0.4 beyond the true meeting point.
CVector3 CEffectsViewApp::GroundUnderScreenCentre() const {
    const CVector3 vEye = m_camera.m_vEye;
    const CVector3 vLook = m_camera.m_vTarget.Subtract(vEye).Normalize();
    const CTerrain& ground = m_pScene->Ground();
    for (float t = 0.0f; t < 4000.0f; t += 1.0f) {
        const CVector3 p = vEye.Add(vLook.Scale(t));
        float fHeight = 0.0f;
        if (ground.GetHeight(&fHeight, p.x, p.z) && p.y <= fHeight) return CVector3(p.x, fHeight, p.z);
    }
    // No sample met the ground within 4000 units, so callers still get a usable point.
    return m_camera.m_vPosition;
}

// The 16 here is the height kEffectsCrateTop also holds; StartDecal subtracts half of that from
// this point to find the crate's middle, so the two must stay equal.
CVector3 CEffectsViewApp::CrateTop() {
    return CVector3(testscene::kCratePosition[0], testscene::kCratePosition[1] + 16.0f,
                    testscene::kCratePosition[2]);
}

// The three effects start at the crate's top. Only the cannon can refuse, and then nothing is
// logged here and Start returns false.
bool CEffectsViewApp::StartGunEffect(const std::string& strName) {
    if (strName == "muzzle") {
        m_guns.StartMuzzle(CrateTop());
    } else if (strName == "cannon") {
        if (!m_guns.FireCannon(CrateTop())) return false;
    } else if (strName == "casings") {
        m_guns.EjectCasings(CrateTop());
    } else {
        return false;
    }
    const CVector3 v = CrateTop();
    std::fprintf(m_pLog, "kvdemo: started %s at %.0f %.0f %.0f\n", strName.c_str(), v.x, v.y, v.z);
    return true;
}

LRESULT CEffectsViewApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Before the effects are built every key goes to the base class, as the handlers below use
    // objects that do not exist yet.
    if (msg == WM_KEYDOWN && m_bEffectsBuilt) {
        // The digit is the colour kind, while the running count modulo 4 varies the throw: key 2
        // as the sixth throw passes kind 2 and 5 % 4 = 1.
        if (wParam >= '0' && wParam <= '3') {
            (void)m_trails.Throw(static_cast<int>(wParam - '0'), m_nThrows++ % 4);
            return 1;
        }
        if (wParam >= '4' && wParam <= '9') {
            if (wParam == '6') {
                // The flag starts false, so the first press sends 0 and the second 1, and so on in
                // turn.
                m_bBandsIn = !m_bBandsIn;
                g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, m_bBandsIn ? 0 : 1);
            } else if (wParam == '9') {
                // The count grows without end; ShowDemoHit cuts it down to a quarter from 0 to 3.
                ShowDemoHit(m_nHitQuarter++);
            } else {
                // Indexed by the key less '4': key 7 gives entry 3, the fade. The 0 only fills the
                // place of key 6, which is handled above, as is 9, so the index stays within 0 to
                // 4.
                const int kinds[] = {DAMAGEEFFECT_FLASH, DAMAGEEFFECT_BLOOD, 0, DAMAGEEFFECT_FADE,
                                     DAMAGEEFFECT_INTRO};
                g_DamageEffect.Trigger(kinds[wParam - '4'], 0);
            }
            return 1;
        }
        if (wParam == 'F') {
            m_guns.ToggleMuzzle(CrateTop());
            return 1;
        }
        // The key counts as handled even when no flame burns; the log line appears only when one
        // was stopped.
        if (wParam == 'J') {
            if (m_explosions.StopFlame()) std::fprintf(m_pLog, "kvdemo: stopped the flame\n");
            return 1;
        }
        for (const DemoEffectKey& k : kDemoEffectKeys) {
            if (wParam != static_cast<WPARAM>(k.cKey)) continue;
            (void)Start(k.szName);
            return 1;
        }
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

// A single mark follows the line of sight through the screen centre. "decals" shoots three, and
// the scorch and the spray share that same line.
bool CEffectsViewApp::StartDecal(const std::string& strName) {
    const CVector3 vEye = m_camera.m_vEye;
    const CVector3 vLook = m_camera.m_vTarget.Subtract(vEye);
    if (strName != "decals") return m_decals.Shoot(strName, vEye, vLook, m_pLog);
    // The crate's face towards the camera at half its height, then the ground under the screen centre.
    const CVector3 vCrateMiddle = CrateTop().Subtract(CVector3(0.0f, kEffectsCrateTop * 0.5f, 0.0f));
    // Each shot keeps its result in a variable of its own, so a miss does not stop the later ones
    // as a chain of && calls would; the answer is true only if all three landed.
    const bool bHole = m_decals.Shoot("hole", vEye, vCrateMiddle.Subtract(vEye), m_pLog);
    const bool bScorch = m_decals.Shoot("scorch", vEye, vLook, m_pLog);
    const bool bSpray = m_decals.Shoot("spray", vEye, vLook, m_pLog);
    return bHole && bScorch && bSpray;
}

// The name is checked first because CDemoExplosionShow::Start returns false both for a strange
// name and for a busy pool. False from here means only the former. A busy pool is logged and
// answered with true, which keeps Start from offering the name to the trails.
bool CEffectsViewApp::StartExplosion(const std::string& strName) {
    const std::vector<std::string> names = CDemoExplosionShow::Names();
    if (std::find(names.begin(), names.end(), strName) == names.end()) return false;
    // For the flame this point serves the log alone: the show lights it at the crate top it was
    // given by Place.
    const CVector3 vPoint = strName == "flame" ? CrateTop() : GroundUnderScreenCentre();
    if (!m_explosions.Start(strName, vPoint)) {
        std::fprintf(m_pLog, "kvdemo: no idle instance for %s\n", strName.c_str());
        return true;
    }
    std::fprintf(m_pLog, "kvdemo: started %s at %.0f %.0f %.0f\n", strName.c_str(), vPoint.x, vPoint.y,
                 vPoint.z);
    return true;
}

// False means the name is not a damage kind, and Start goes on to the next group. A hit started by
// name comes from the front; key 9 goes round the quarters.
bool CEffectsViewApp::StartDamage(const std::string& strName) {
    for (const DemoDamageName& d : kDemoDamageNames) {
        if (strName != d.szName) continue;
        if (d.nKind == DAMAGEEFFECT_HITDIRECTION)
            ShowDemoHit(0);
        else
            g_DamageEffect.Trigger(d.nKind, 0);
        std::fprintf(m_pLog, "kvdemo: started the %s feedback\n", d.szName);
        return true;
    }
    return false;
}

// Flattens the view direction and turns it a quarter at a time about the vertical. For a look
// along (0, 0, 1), quarters 1, 2 and 3 give (-1, 0, 0), (0, 0, -1) and (1, 0, 0). The mask wraps
// the caller's growing count: 5 & 3 = 1.
void CEffectsViewApp::ShowDemoHit(int nQuarter) {
    const CVector3 vLook = m_camera.m_vTarget.Subtract(m_camera.m_vEye);
    CVector3 v(vLook.x, 0.0f, vLook.z);
    for (int i = 0; i < (nQuarter & 3); ++i) v = CVector3(-v.z, 0.0f, v.x);
    g_DamageEffect.ShowHitDirection(v.x, v.y, v.z);
    g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
}

// Runs after RenderEffects, so the feedback covers the picture. Both textures are unbound first so
// that the last effect's picture does not stay on the stages. With the reference at 0 the alpha
// test drops only pixels of zero alpha, and it is switched off again at the end.
void CEffectsViewApp::RenderDamageFeedback() {
    (void)SetTexture(0, nullptr);
    (void)SetTexture(1, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    (void)SetRenderState(D3DRS_ALPHAREF, 0);
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)g_DamageEffect.Render(this, kEffectsFrameTime);
    (void)SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// Takes an idle instance from the effect's pool and returns false, without a log line, when there
// is none. Start therefore sends these names here directly and does not try other groups after a
// refusal.
bool CEffectsViewApp::StartHitEffect(const std::string& strName) {
    CVector3 v;
    if (strName == "impact" || strName == "metal") {
        CBulletImpactEffect* pImpact = FindIdleEffect(g_BulletImpactEffects);
        v = GroundUnderScreenCentre();
        if (pImpact == nullptr) return false;
        // The impact faces straight up, whatever the slope of the ground at the point.
        pImpact->Start(v.x, v.y, v.z, 0.0f, 1.0f, 0.0f,
                       strName == "metal" ? CBulletImpactEffect::kMaterialMetal : 100);
    } else if (strName == "blood0" || strName == "blood1") {
        // A shot into the crate's top from the camera's side.
        CBloodEffect* pBlood = FindIdleEffect(g_BloodEffects);
        v = CrateTop();
        if (pBlood == nullptr) return false;
        // The direction of the shot, from the eye to the crate's top.
        const CVector3 d = v.Subtract(m_camera.m_vEye).Normalize();
        // The burst begins 4 above the crate's top; the log gives the top itself.
        pBlood->Start(v.x, v.y + 4.0f, v.z, d.x, d.y, d.z, strName == "blood1" ? 1 : 0);
    } else if (strName == "splash") {
        CWaterSplashEffect* pSplash = FindIdleEffect(g_WaterSplashEffects);
        // Takes x and z from the basin's start but the height from the water, so the splash sits
        // on the surface.
        v = CVector3(testscene::kBasinStart[0], testscene::kWaterHeight, testscene::kBasinStart[2]);
        if (pSplash == nullptr) return false;
        pSplash->Start(v, 5.0f);
    } else {
        return false;
    }
    std::fprintf(m_pLog, "kvdemo: started %s at %.0f %.0f %.0f\n", strName.c_str(), v.x, v.y, v.z);
    return true;
}

// The order matters. The gun, hit and decal names are tested here because false from their
// starters may mean a refusal, which must end the search. StartDamage and StartExplosion return
// false only for a name that is not theirs, so they can simply be tried in turn.
bool CEffectsViewApp::Start(const std::string& strName) {
    if (!m_bEffectsBuilt) return false;
    if (strName == "muzzle" || strName == "cannon" || strName == "casings") return StartGunEffect(strName);
    if (strName == "impact" || strName == "metal" || strName == "blood0" || strName == "blood1" ||
        strName == "splash")
        return StartHitEffect(strName);
    if (StartDamage(strName)) return true;
    if (strName == "decals" || strName == "hole" || strName == "scorch" || strName == "spray")
        return StartDecal(strName);
    if (StartExplosion(strName)) return true;
    if (strName == "light") {
        const CVector3 vPoint = GroundUnderScreenCentre();
        if (!m_lightShadow.AddLight(vPoint)) return false;
        std::fprintf(m_pLog, "kvdemo: started light at %.0f %.0f %.0f\n", vPoint.x, vPoint.y, vPoint.z);
        return true;
    }
    // Whatever no group above has taken, apart from smoke, is offered to the trail scenes, and
    // their answer is final.
    if (strName != "smoke") {
        if (!m_trails.Start(strName)) return false;
        std::fprintf(m_pLog, "kvdemo: started %s over the crate\n", strName.c_str());
        return true;
    }
    if (g_pSmokeEffect == nullptr) return false;
    const CVector3 vPoint = GroundUnderScreenCentre();
    LightDemoSmoke(*g_pSmokeEffect, vPoint);
    std::fprintf(m_pLog, "kvdemo: started %s at %.0f %.0f %.0f\n", strName.c_str(), vPoint.x, vPoint.y,
                 vPoint.z);
    return true;
}

// Must come after the light and shadow pass and before the casings. Device states last until they
// are changed, so without this the effects would draw with whatever that pass left.
void CEffectsViewApp::ResetEffectStages() {
    // The box draws its vertex colour alone and the blob shadow projects its own coordinates; the
    // effects, like the game's scene passes leave it for them, want stage 0 modulating the texture
    // with the vertex colour, filtered linearly, on the mesh's own coordinates, and stage 1 off.
    for (DWORD s = 0; s < 2; ++s) {
        (void)SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        (void)SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        (void)SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        (void)SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        (void)SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        (void)SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    (void)SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    (void)SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    (void)SetTexture(1, nullptr);
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
}

// Steps everything first and draws afterwards. Without a device or built effects it fails before
// anything has moved.
HRESULT CEffectsViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || !m_bEffectsBuilt) return E_FAIL;
    SetupCamera(&m_camera);
    // Needs the camera's matrices, so it follows SetupCamera, and comes before the decals' step,
    // which culls the scene tree with this frustum.
    g_Frustum.Build(m_matView, m_matProj);
    // UpdateEffects takes no time argument, so the global step is set ahead of it.
    g_fFrameTime = kEffectsFrameTime;
    m_trails.Step(kEffectsFrameTime);
    UpdateEffects();
    m_guns.Update(kEffectsFrameTime);
    m_lightShadow.Step(kEffectsFrameTime);
    m_decals.Step(g_Frustum, kEffectsFrameTime);

    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kEffectsSky, 1.0f, 0);
    // The effects have already moved by one step here, but the frame is not counted as drawn.
    if (FAILED(BeginScene())) return E_FAIL;
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Drawn first, so that what follows is tested against the depth of the ground.
    m_ground.Draw(*this);
    // The decal pass before the lights, as the frame draws them.
    m_decals.Draw(*this);
    m_lightShadow.Draw(*this);
    ResetEffectStages();
    // The character effects passes come before the effect pass: casings, then the flashes into
    // the sprite pack. What they leave for the effects: blending on, no culling.
    m_guns.RenderCasings(this);
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_guns.RenderFlashes(this);
    RenderEffects();
    RenderDamageFeedback();
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)EndScene();
    // The window loop reads this count through FramesDrawn, so it grows only for a frame that was
    // drawn to its end.
    ++m_nFramesDrawn;
    return 0;
}

// Returns 2 for bad arguments, 1 when the scene cannot be opened, and otherwise what the window
// loop returns. The arguments are checked in full before the engine or the scene is touched.
int RunEffectsViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    CDemoViewOptions options;
    std::vector<std::string> starts;
    const std::vector<std::string> names = DemoEffectNames();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--effects") continue;
        if (TakeDemoViewOption(args, i, options)) continue;
        if (args[i] == "--start" && i + 1 < args.size() &&
            std::find(names.begin(), names.end(), args[i + 1]) != names.end()) {
            // The option may be repeated and the names start in the order given. A --start at the
            // very end, with no name after it, fails the size test and prints the usage.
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
    // A fixed seed ahead of every effect makes the random draws the same from run to run.
    kv_srand(61);
    CEffectsViewApp app(pLog);
    if (!app.OpenScene()) return 1;
    // Has to come before the window makes the device, because OnCreateDeviceObjects lays out its
    // scenes from this camera.
    PlaceOrbitCamera(app.m_camera,
                     CVector3(testscene::kCratePosition[0], testscene::kCratePosition[1] + 8.0f,
                              testscene::kCratePosition[2] + 40.0f),
                     160.0f, 20.0f, 30.0f);
    CDemoViewRun run;
    run.szTitle = "Korvane effects";
    run.options = options;
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    // The names wait until this callback, as Start refuses them before the effects are built. The
    // callbacks hold app and starts by reference, which is sound because the loop runs inside this
    // function.
    run.ready = [&app, &starts, pLog](bool bMade) {
        if (!bMade) {
            std::fprintf(pLog, "kvdemo: the device could not be made\n");
            return false;
        }
        // A name that cannot be started is logged and the others still get their turn.
        for (const std::string& strName : starts)
            if (!app.Start(strName)) std::fprintf(pLog, "kvdemo: %s could not be started\n", strName.c_str());
        std::fprintf(pLog,
                     "kvdemo: keys F flashes on or off, C cannon, E casings, 0 to 3 a trail of that colour, "
                     "H bullet hole, N scorch, M blood spray\n");
        std::fprintf(
            pLog, "kvdemo: keys X explosion, V small, G grenade, O fire ball, B big, K flame, J flame out\n");
        std::fprintf(pLog,
                     "kvdemo: keys I and T a dust and a metal impact, U and Y blood, W a water splash\n");
        // Printed after the starts, so the active counts include them, and flushed so that the
        // table is out before the window runs on.
        PrintEffectPoolTable(stdout);
        std::fflush(stdout);
        return true;
    };
    run.beforeFrame = [&app] { app.AdvanceClock(); };
    return RunDemoViewWindow(app, app.m_camera, run, pLog);
}
