// How the level lights a soldier: the point it is sampled at, the visibility test against the
// camera frustum and the occluders, the level's ambient and sun colours with the sun ray, the
// nearest level lights (rebuilt once a second) and the model's detail level. Main thread.
#include <algorithm>
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Frustum.h"
#include "engine/math/Quaternion.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdateSteps.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr float kLightScale = 1.35f;
constexpr float kSunRay = 1000.0f;
constexpr float kRebuildSeconds = 1.0f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kDetailDistances[] = {200.0f, 400.0f, 600.0f, 900.0f, 1400.0f, 2000.0f, 3000.0f};

// Whether the scene tree holds geometry between the two points; nothing without a tree.
bool SceneBlocks(const CVector3& vFrom, const CVector3& vTo) {
    if (g_pSceneTree == nullptr) return false;
    g_pSceneTree->RayTrace(vFrom, vTo, CSceneHirerachyTree::kRayTriangle);
    return g_pSceneTree->m_bHit;
}

float Average(const CVector3& v) {
    return (v.x + v.y + v.z) / 3.0f;
}

// The light's direction (its transform's third axis), normalised; false when it has no length.
bool SpotDirection(const Light& light, CVector3* pDirection) {
    const CMatrix4& w = light.transform.world;
    const CVector3 v(w.m[2][0], w.m[2][1], w.m[2][2]);
    const float fLength = std::sqrt(v.LengthSq());
    if (!(fLength >= 1e-6f)) return false;
    *pDirection = v.Scale(1.0f / fLength);
    return true;
}

// Whether the light reaches the sphere (p, r): an omni light when the sphere comes nearer than its
// range; a spot light also only when the sphere reaches the lit side of the light's plane and the
// direction to the sphere's nearest point lies within half its cone. A light with no range, a cone
// outside 0..180 degrees or a spot without a direction is never collected.
bool Reaches(const Light& light, const CVector3& p, float r, float fDistance) {
    const float fRange = light.falloff0;
    if (!(fRange > 0.0f) || !std::isfinite(fRange) || !(fDistance - r < fRange)) return false;
    if (light.type == Light::kOmni) return true;
    if (light.type != Light::kSpot || !(light.theta >= 0.0f && light.theta <= 180.0f)) return false;
    CVector3 vAxis;
    if (!SpotDirection(light, &vAxis)) return false;
    const CVector3 vTo = p.Subtract(light.transform.position);
    if (!(vTo.Dot(vAxis) + r > 0.0f)) return false;
    if (fDistance <= r) return true;  // the light stands inside the sphere
    // The nearest point of the sphere lies on the line to its centre.
    const float fCos = vTo.Dot(vAxis) / fDistance;
    return fCos >= std::cos(light.theta * 0.5f * kDegreesToRadians);
}

void RebuildLights(CChar& c, const CVector3& p) {
    c.m_Lights.clear();
    for (const Light* pLight : g_Lights) {
        if (pLight == nullptr) continue;
        CVector3 vDelta;
        (void)pLight->transform.position.Subtract(vDelta, p);
        const float fDistance = std::sqrt(vDelta.LengthSq());
        if (!Reaches(*pLight, p, c.m_fBoundRadius, fDistance)) continue;
        if (SceneBlocks(p, pLight->transform.position)) continue;
        c.m_Lights.push_back({pLight, fDistance});
    }
    std::sort(c.m_Lights.begin(), c.m_Lights.end(),
              [](const CharLightEntry& a, const CharLightEntry& b) { return a.fDistance < b.fDistance; });
}

float WorldDetailFactor(int nWorldDetail) {
    if (nWorldDetail == 0) return 4.0f;
    if (nWorldDetail == 1) return 1.0f;
    return 0.5f;
}

}  // namespace

CVector3 char_update::LightSamplePoint(const CChar& c) {
    if (c.m_nView == CChar::kViewThirdPerson && c.m_pModel != nullptr) {
        if (c.m_nMove == CChar::kMoveDead && c.m_pRagdoll != nullptr) {
            CVector3 vBody;
            CQuaternion qBody;
            if (c.m_pRagdoll->GetBodyPose(&vBody, &qBody)) return vBody;
        }
        return c.m_pModel->m_Placement.position.Add(c.m_vLightOffset);
    }
    if (c.m_nView == CChar::kViewFirstPerson && c.m_pFirstPersonModel != nullptr) return c.m_vAimEnd;
    return {};
}

bool char_update::TestVisibility(CChar& c, int nSlot, const CVector3& p) {
    if (!IsLocalChar(nSlot) && c.m_nView == CChar::kViewThirdPerson && c.m_pModel != nullptr) {
        const bool bHidden = !g_Frustum.ContainsSphere(p, c.m_fBoundRadius) ||
                             (g_pSceneTree != nullptr && g_pSceneTree->IsSphereOccluded(p, c.m_fBoundRadius));
        if (bHidden) {
            c.m_bVisible = 0;
            return false;
        }
    }
    c.m_bVisible = 1;
    return true;
}

void char_update::LightSoldier(CChar& c, const CVector3& p) {
    c.m_vAmbient = g_vGlobalAmbient.Scale(Average(g_vAmbient) * kLightScale);
    c.m_vSunLight = g_vGlobalAmbient.Scale(Average(g_vDiffuse) * kLightScale);
    if (SceneBlocks(p, p.Add(g_vLightDirection.Scale(kSunRay)))) c.m_vSunLight = CVector3();
}

void char_update::UpdateDynamicLights(CChar& c, const CVector3& p, float dt) {
    if (g_Option.m_nDynamicLight != 1) {
        c.m_Lights.clear();
        return;
    }
    c.m_fLightTimer += dt;
    if (c.m_fLightTimer <= kRebuildSeconds) return;
    c.m_fLightTimer -= kRebuildSeconds;
    RebuildLights(c, p);
}

int char_update::DetailLevelFor(float d, int nWorldDetail, float fZoom) {
    const float fScale = fZoom / WorldDetailFactor(nWorldDetail);
    int i = 0;
    for (const float fDistance : kDetailDistances)
        if (fDistance * fScale <= d) ++i;
    const int nLowest = nWorldDetail == 0 ? 0 : -1;
    return std::max(i - 1, nLowest);
}

void char_update::ChooseDetailLevel(CChar& c, const CVector3& p) {
    if (c.m_nView != CChar::kViewThirdPerson) return;
    const float d = g_Frustum.planes[CFrustum::kNear].DistanceToPoint(p) - c.m_fBoundRadius;
    const float fZoom = g_fFieldOfView > 0.0f ? 60.0f / g_fFieldOfView : 1.0f;
    c.SetLodLevel(DetailLevelFor(d, g_Option.m_nWorldDetail, fZoom));
}
