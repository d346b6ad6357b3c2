// The soldier in the scene: its shadow on the ground, the device lights around it, its model with
// the spawn-protection tint. The render passes call these on the main thread inside the scene.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/Light.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"
#include "physics/services/GlueFrame.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/MuzzleFlash.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"

namespace {

constexpr float kMuzzleLightRange = 30.0f;
constexpr float kLightAttenuation = 0.05f;
constexpr float kLightDistance = 1000.0f;      // the light point of a shadow, from the caster
constexpr float kShadowReceiverRadius = 100.0f;
constexpr float kShadowExtentFactor = 0.45f;  // of the bound radius, in the model's units
constexpr float kRagdollShadowScale = 2.0f;

D3DCOLORVALUE Colour(const CVector3& v) {
    return {v.x, v.y, v.z, 1.0f};
}

// The w of the result is dropped without a divide, so m has to be an affine matrix such as a world
// matrix, not a projection.
CVector3 Point(const CMatrix4& m, const CVector3& v) {
    const CVector4 p = m.Transform(v);
    return {p.x, p.y, p.z};
}

// Both SetLights and DisableLights take their slot count from here, so the two agree on which
// device slots belong to a soldier. The device's own limit is capped at 8.
int MaxLights() {
    return static_cast<int>(std::min<DWORD>(GetMaxActiveLights(), 8u));
}

// The level light as a device light, coloured by the map's global ambient.
D3DLIGHT8 LevelLight(const Light& light, const CVector3& vGlobalAmbient) {
    // Zeroed first, so the constant and square attenuation terms stay 0 and brightness follows 1 /
    // (0.05 x distance): full at 20 units, half at 40, and above full nearer than 20.
    D3DLIGHT8 d{};
    // A multiplier of 0.5 therefore leaves the product of light colour and global ambient as it
    // is.
    const float fGain = light.multiplier * 2.0f;
    d.Diffuse = {vGlobalAmbient.x * light.color[0] * fGain, vGlobalAmbient.y * light.color[1] * fGain,
                 vGlobalAmbient.z * light.color[2] * fGain, 1.0f};
    const CVector3& p = light.transform.position;
    d.Position = {p.x, p.y, p.z};
    d.Range = light.falloff1;
    d.Attenuation1 = kLightAttenuation;
    if (light.type == Light::kSpot) {
        const CMatrix4& w = light.transform.world;
        // The third row of the light's world matrix is its z axis; the light shines against it,
        // hence the minus signs below.
        const CVector3 dir = CVector3(w.m[2][0], w.m[2][1], w.m[2][2]).Normalize();
        d.Type = D3DLIGHT_SPOT;
        d.Direction = {-dir.x, -dir.y, -dir.z};
        // Inner and outer cone are both half a turn wide, so everything in front of the light is
        // fully lit and nothing behind it. No band is left between the cones for the falloff to
        // act on.
        d.Falloff = 1.0f;
        d.Theta = 3.14159265f;
        d.Phi = 3.14159265f;
    } else {
        d.Type = D3DLIGHT_POINT;
    }
    return d;
}

CVector3 CameraEye(const CRenderer& r) {
    // Without a camera object the eye is read from the translation row of the inverse view matrix.
    if (g_pCamera != nullptr) return g_pCamera->m_vEye;
    return {r.m_matInvView.m[3][0], r.m_matInvView.m[3][1], r.m_matInvView.m[3][2]};
}

// Stage 0 back to texture times the current colour and alpha.
void ModulateStage(CRenderer& r) {
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// The blinking of spawn protection: the texture factor is added to the texture and gives the
// alpha; f runs from 0 to 1 twice a second.
void SetProtectionTint(CRenderer& r, float fSpawnProtect) {
    // The value is the protection time left, so f falls as it counts down and jumps back up at
    // each half second. With 0.75 left, x is 1.5 and f is 0.5, which gives alpha 127 and grey 31.
    const float x = 2.0f * fSpawnProtect;
    const float f = std::clamp(x - std::floor(x), 0.0f, 1.0f);
    const auto alpha = static_cast<DWORD>(f * 255.0f);
    const auto grey = static_cast<DWORD>(f * 0.25f * 255.0f);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)r.SetRenderState(D3DRS_TEXTUREFACTOR, (alpha << 24) | (grey << 16) | (grey << 8) | grey);
}

// The attachment matrices face the other way from the model's: half a turn about the vertical.
template <typename Model>
CVector3 MuzzleOf(const Model& model, int nWeapon, int nFlash) {
    int nLink = -1;
    // nFlash is not checked here; GetMuzzlePosition lets only 0 and 1 through. A weapon number
    // outside the table keeps link -1.
    if (nWeapon >= 0 && nWeapon < kWeaponLinkEntries) nLink = model.m_WeaponLinks[nWeapon][nFlash];
    CMatrix4 link;
    (void)model.GetLinkMatrix(&link, nLink);
    CMatrix4 halfTurn = CMatrix4::Identity();
    halfTurn.SetRotationAxis(CVector3(0.0f, 1.0f, 0.0f), 3.14159265f);
    // Row vectors: the link applies first, then the half turn, then the world matrix. A link at
    // (1, 2, 3) becomes (-1, 2, -3) in model space before it is placed in the world.
    const CMatrix4 m = link.Multiply(halfTurn).Multiply(model.m_WorldMatrix);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

}  // namespace

// Takes the muzzle from the model that the current view shows. On false, pOut is left untouched,
// so callers must test the result before using the point.
bool CChar::GetMuzzlePosition(int nFlash, CVector3* pOut) const {
    if (pOut == nullptr || nFlash < 0 || nFlash > 1) return false;
    if (m_nView == kViewFirstPerson) {
        if (m_pFirstPersonModel == nullptr) return false;
        *pOut = MuzzleOf(*m_pFirstPersonModel, m_nWeaponInHand, nFlash);
        return true;
    }
    if (m_pModel == nullptr) return false;
    *pOut = MuzzleOf(*m_pModel, m_nWeaponInHand, nFlash);
    return true;
}

// Slot 0 holds the sun, the following slots the level lights, and the last one the muzzle flash.
// The return value is the number of lights gathered for the soldier, not the number that found a
// slot. DisableLights has to follow once the model is drawn.
int CChar::SetLights(CRenderer* pRenderer) {
    KV_ASSERT_THREAD(soldier::MainThread());
    const int nLights = static_cast<int>(m_Lights.size());
    if (pRenderer == nullptr) return nLights;
    CRenderer& r = *pRenderer;
    const int n = MaxLights();
    if (n < 1) return nLights;
    const GameGlue::MapLightSettings map = GameGlue::GetMapLightSettings();
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = Colour(m_vSunLight);
    sun.Ambient = Colour(m_vAmbient);
    // The map's vector points towards the light, as RenderShadow also uses it, while Direct3D
    // wants the direction in which the light travels.
    sun.Direction = {-map.vLightDirection.x, -map.vLightDirection.y, -map.vLightDirection.z};
    (void)r.SetLight(0, &sun);
    (void)r.LightEnable(0, TRUE);
    // Two slots are kept back for the sun and the muzzle. With n = 8, k runs to 5 at most and
    // fills slots 1 to 6, leaving 7 for the flash; with n = 2 no level light is set.
    for (int k = 0; k < nLights && k < n - 2; ++k) {
        const Light* pLight = m_Lights[static_cast<std::size_t>(k)].pLight;
        // A null entry leaves its slot unused; later lights do not move up.
        if (pLight == nullptr) continue;
        const D3DLIGHT8 d = LevelLight(*pLight, map.vGlobalAmbient);
        (void)r.SetLight(k + 1, &d);
        (void)r.LightEnable(k + 1, TRUE);
    }
    // The muzzle light takes the last slot, never the sun's.
    const CMuzzleFlash* pFlash = m_pMuzzleFlash[0].get();
    CVector3 vMuzzle;
    if (n >= 2 && pFlash != nullptr && pFlash->IsActive() && GetMuzzlePosition(0, &vMuzzle)) {
        D3DLIGHT8 d{};
        d.Type = D3DLIGHT_POINT;
        d.Diffuse = {1.0f, 1.0f, 0.85f, 1.0f};
        d.Position = {vMuzzle.x, vMuzzle.y, vMuzzle.z};
        d.Range = kMuzzleLightRange;
        d.Attenuation1 = kLightAttenuation;
        (void)r.SetLight(n - 1, &d);
        (void)r.LightEnable(n - 1, TRUE);
    }
    return nLights;
}

int CChar::DisableLights(CRenderer* pRenderer) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pRenderer == nullptr) return 1;
    const int n = MaxLights();
    // Every slot is switched off, not just those set, because the number in use changes with the
    // level lights and the flash.
    for (int k = 0; k < n; ++k) (void)pRenderer->LightEnable(k, FALSE);
    return 1;
}

// Picks a shadow kind by camera distance, prepares it either from the model's silhouette or as a
// blob, then draws it onto the ground around p. Render calls this before it sets the lights, since
// the silhouette pass draws the model too.
void CChar::RenderShadow(CRenderer& r) {
    CShadowMap* pShadowMap = GameGlue::GetShadowMap();
    if (pShadowMap == nullptr || m_pModel == nullptr) return;
    CMatrix4 world = m_pModel->m_WorldMatrix;
    CVector3 p = Point(world, m_vLightOffset);
    if (m_nMove == kMoveDead && m_pRagdoll != nullptr) {
        // The model's world matrix no longer tells where a ragdoll lies, so the body's position
        // replaces it, with a plain scale and no rotation.
        if (!m_pRagdoll->GetBodyPose(&p, nullptr)) return;
        world = CMatrix4::Identity();
        world.m[0][0] = world.m[1][1] = world.m[2][2] = kRagdollShadowScale;
        world.m[3][0] = p.x;
        world.m[3][1] = p.y;
        world.m[3][2] = p.z;
    }
    const float fRadius = m_fBoundRadius;
    // The box stands on the origin: a radius of 10 gives 10 wide, 10 deep and 20 high.
    const CBoundBox box(CVector3(-fRadius * 0.5f, 0.0f, -fRadius * 0.5f),
                        CVector3(fRadius * 0.5f, 2.0f * fRadius, fRadius * 0.5f));
    // 0 means no shadow, 2 the shadow map, and other values the blob.
    const int nKind = IsShadowInRange(std::sqrt(CameraEye(r).Subtract(p).LengthSq()));
    // The water and rain targets draw a mirrored scene: no shadow there.
    if (nKind == 0 || g_bMainScenePass == 0) return;
    const CVector3 vLight = p.Add(GameGlue::GetMapLightSettings().vLightDirection.Scale(kLightDistance));
    if (nKind == 2) {
        if (pShadowMap->BeginFromPoint(&r, vLight, world, box) < 0) return;
        (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        // The model's own state changes would undo the silhouette's.
        ++r.m_nRenderStateLock;
        (void)RenderModel(&r, -1, 0);
        // The lock is a count, so each raise needs its own lowering, and it comes down before the
        // stage is set back.
        --r.m_nRenderStateLock;
        (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        (void)pShadowMap->EndFromPoint(&r);
        if (GameGlue::HasPostProcess()) GameGlue::SetPostProcessTargetViewport();
    } else {
        if (g_pBlobShadow == nullptr || g_pBlobShadow->Begin(&r, vLight, world, box) < 0) return;
    }
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    const int nStage = nKind == 2 ? pShadowMap->SetReceiverStage(&r) : g_pBlobShadow->SetReceiverStage(&r);
    // A negative stage skips only the drawing; the reset below still runs.
    if (nStage >= 0) {
        // Brings the extent into the model's units: radius 20 at scale 2 gives 20 x 0.45 / 2 =
        // 4.5. A scale of 0 counts as 1, which avoids the division by zero.
        const float fScale = m_pModel->m_vScale.x != 0.0f ? m_pModel->m_vScale.x : 1.0f;
        const float e = fRadius * kShadowExtentFactor / fScale;
        (void)GameGlue::DrawBlobShadow(&r, identity, p, CVector3(e, e, e), kShadowReceiverRadius);
    }
    (void)pShadowMap->ResetShadowStage(&r);
}

// Returns -1 without a renderer or slot, 0 for a hidden soldier, and otherwise what RenderModel
// reports.
int CChar::Render(CRenderer* pRenderer, const int* pnSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pRenderer == nullptr || pnSlot == nullptr) return -1;
    CRenderer& r = *pRenderer;
    // The reflection, depth-of-field and screenshot targets draw the soldier again in the same
    // frame: the protection counts down once per frame.
    if (m_nProtectFrame != r.m_nFrameNumber) {
        m_nProtectFrame = r.m_nFrameNumber;
        // This runs before the visibility test, so protection also runs down for a hidden soldier.
        // The value may drop below 0; the tint only asks whether it is above.
        m_fSpawnProtect -= r.m_fElapsedTime;
    }
    // The local soldier is known by pointer or by slot and is drawn even when m_bVisible is 0.
    const bool bLocal = this == g_pLocalChar || (*pnSlot >= 0 && *pnSlot == CharData::GetLocalCharIndex());
    if (!bLocal && m_bVisible == 0) return 0;

    if (m_nView == kViewThirdPerson && !(m_nStance == kStanceRiding && m_pRideUnit != nullptr)) RenderShadow(r);

    (void)SetLights(&r);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    const bool bTint = m_fSpawnProtect > 0.0f;
    if (bTint) {
        // The tint states go in before the lock is raised, so that the model's own state changes
        // cannot replace them.
        SetProtectionTint(r, m_fSpawnProtect);
        ++r.m_nRenderStateLock;
    }
    const int nResult = RenderModel(&r, -1, 0);
    if (bTint) {
        // Lowered first, so that the stage can be set back.
        --r.m_nRenderStateLock;
        ModulateStage(r);
    }
    (void)DisableLights(&r);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)r.SetTexture(0, nullptr);
    return nResult;
}
