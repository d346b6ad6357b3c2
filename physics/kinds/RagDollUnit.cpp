// The ragdoll: softened joints, limb buoyancy, fourteen seconds of tumbling, the debug view.
#include "physics/kinds/RagDollUnit.h"

#include <kv/win32/Time.h>

#include <cstdio>
#include <memory>

#include "engine/renderer/Renderer.h"
#include "engine/texture/DebugDraw.h"
#include "physics/kinds/TransientLife.h"
#include "physics/records/BuoyancySet.h"
#include "physics/records/MountWorld.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Air: 0.05 and 0.02; water: 0.8 and 0.3; at most 17 units a second and 6 pi radians a second.
constexpr transient::DebrisDrag kLimbDrag = {0.05f, 0.02f, 0.8f, 0.3f, 17.0f, 18.849556f};

// The joint constants, as the single-precision values the tuning was made with.
constexpr double kFMax = static_cast<double>(0.001f);
constexpr double kFudge = static_cast<double>(0.005f);
constexpr double kBounceFirst = static_cast<double>(0.2f);
constexpr double kBounce = static_cast<double>(0.1f);

// The limb spheres: drag coefficient, and density factors of a sphere limb and a capsule limb.
constexpr float kLimbSphereDrag = 0.34f;
constexpr float kSphereLimbDensity = 3.6f;
constexpr float kCapsuleLimbDensity = 5.4f;

// The value s softens both the joint and its stops, while e sets how strongly a limb past a stop
// is drawn back. An FMax of 0 switches the hinge's motor off, so the limb swings freely between
// its stops.
void SoftenHinge(dJointID j, double s, double e) {
    dJointSetHingeParam(j, dParamCFM, s);
    dJointSetHingeParam(j, dParamStopERP, e);
    dJointSetHingeParam(j, dParamStopCFM, s);
    dJointSetHingeParam(j, dParamFMax, 0.0);
    dJointSetHingeParam(j, dParamFudgeFactor, kFudge);
    dJointSetHingeParam(j, dParamBounce, kBounce);
}

// nAxis 0, 1 or 2: the parameter of that axis (the library numbers them in groups).
int AxisParam(int nParam, int nAxis) {
    // Axis 0 keeps the plain constant; for dParamCFM, axis 1 gives dParamCFM2 and axis 2 gives
    // dParamCFM3.
    return nParam + nAxis * dParamGroup;
}

// Unlike the hinge, both axes keep a tiny motor force. With ODE's default target speed of 0 it
// works as slight friction against turning.
void SoftenUniversal(dJointID j, double s, double e) {
    for (int a = 0; a < 2; ++a) {
        dJointSetUniversalParam(j, AxisParam(dParamCFM, a), s);
        dJointSetUniversalParam(j, AxisParam(dParamStopERP, a), e);
        dJointSetUniversalParam(j, AxisParam(dParamStopCFM, a), s);
        dJointSetUniversalParam(j, AxisParam(dParamFMax, a), kFMax);
        dJointSetUniversalParam(j, AxisParam(dParamFudgeFactor, a), kFudge);
        dJointSetUniversalParam(j, AxisParam(dParamBounce, a), a == 0 ? kBounceFirst : kBounce);
    }
}

// The same tuning on three axes, for the angular motor that holds the angles of a joint without
// stops of its own.
void SoftenMotor(dJointID j, double s, double e) {
    for (int a = 0; a < 3; ++a) {
        dJointSetAMotorParam(j, AxisParam(dParamCFM, a), s);
        dJointSetAMotorParam(j, AxisParam(dParamStopERP, a), e);
        dJointSetAMotorParam(j, AxisParam(dParamStopCFM, a), s);
        dJointSetAMotorParam(j, AxisParam(dParamFMax, a), kFMax);
        dJointSetAMotorParam(j, AxisParam(dParamFudgeFactor, a), kFudge);
        dJointSetAMotorParam(j, AxisParam(dParamBounce, a), a == 0 ? kBounceFirst : kBounce);
    }
}

}  // namespace

CRagDollUnit::CRagDollUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitRagdoll;
}

bool CRagDollUnit::Create() {
    return CreateParts();
}

bool CRagDollUnit::SetupJoints() {
    if (!Info) return false;
    // Neither value acts as a spring or damper here: s is written as constraint force mixing,
    // where larger means softer, and e as the share of a stop's error corrected in one step.
    const double s = Info->m_fSuspensionSpring;
    const double e = Info->m_fSuspensionDamping;
    for (auto& pJoint : Joints) {
        if (pJoint->JointInfo == nullptr) continue;
        const std::uint32_t nKind = pJoint->JointInfo->m_nWord[0];
        // The file's kind and the type of the joint actually built must agree before a
        // type-specific setter is called, since ODE's setters expect their own joint type. A kind
        // 5 joint that is not universal falls through to its motor.
        if (nKind == 3 && pJoint->Joint != nullptr && dJointGetType(pJoint->Joint) == dJointTypeHinge)
            SoftenHinge(pJoint->Joint, s, e);
        else if (nKind == 5 && pJoint->Joint != nullptr &&
                 dJointGetType(pJoint->Joint) == dJointTypeUniversal)
            SoftenUniversal(pJoint->Joint, s, e);
        else if (nKind == 5 && pJoint->Motor != nullptr)
            SoftenMotor(pJoint->Motor, s, e);
    }
    // Reached even when no joint matched above. It adds spheres without removing earlier ones, so
    // a second SetupJoints would add another set.
    AddLimbSpheres();
    return true;
}

bool CRagDollUnit::ApplyControl(UnitControlInput) {
    return false;
}

bool CRagDollUnit::StepDynamics() {
    const DWORD dwNow = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x00000100 it gives 512. Before the first activation the start is 0, so t is the clock
    // itself.
    const DWORD t = dwNow - m_dwStartTime;
    if (t <= kLifetime) {
        // The test above keeps this unsigned subtraction from going below zero. The result is in
        // seconds: 4000 ms after activation it is 10.0.
        LifeValue = static_cast<float>(kLifetime - t) * 0.001f;
    } else if (m_dwEndTime == 0) {
        // Asleep where it lies: the bodies keep their pose.
        EnableBodies(false);
        // Recounted at once, so that IsActive reflects the sleep without waiting for a later
        // count.
        CountEnabledBodies();
        // A nonzero end time keeps this branch from running again until ActivateRagDoll clears it.
        m_dwEndTime = dwNow;
        LifeValue = 0.0f;
        // False marks just the step that puts the ragdoll to sleep; later steps return true.
        return false;
    } else {
        LifeValue = 0.0f;
    }
    // Bodies woken after the end time is set are not put to sleep again here; they still get
    // buoyancy and drag, with a life value of 0.
    if (!IsActive()) return true;
    if (World != nullptr && World->m_bHasWater != 0) UpdateLimbSpheres();
    ApplyDamping(kLimbDrag.fLinear, kLimbDrag.fAngular, kLimbDrag.fLinearInWater, kLimbDrag.fAngularInWater,
                 kLimbDrag.fMaxSpeed, kLimbDrag.fMaxSpin);
    return true;
}

int CRagDollUnit::Render(CRenderer* pRenderer, int) {
    if (pRenderer == nullptr) return 0;
    const CMatrix4 identity = CMatrix4::Identity();
    for (auto& pPart : Parts) {
        // Set anew for every limb, because the end of each round switches lighting and depth test
        // back on.
        pRenderer->SetRenderState(D3DRS_LIGHTING, FALSE);
        pRenderer->SetRenderState(D3DRS_ZENABLE, FALSE);
        pRenderer->SetTransform(D3DTS_WORLD, &pPart->RenderMatrix);
        // The box spans 2 units along each of the limb's own axes, whatever the size of its geom.
        DrawDebugBox(pRenderer, CVector3(-1.0f, -1.0f, -1.0f), CVector3(1.0f, 1.0f, 1.0f), kDebugColour);
        DrawDebugAxes(pRenderer, 10.0f);
        pRenderer->SetTransform(D3DTS_WORLD, &identity);
        pRenderer->SetRenderState(D3DRS_ZENABLE, TRUE);
        pRenderer->SetRenderState(D3DRS_LIGHTING, TRUE);
    }
    return 1;
}

void CRagDollUnit::AddLimbSpheres() {
    if (!Info || !Info->m_pFloaterList) return;
    CBuoyancySet& set = *Info->m_pFloaterList;
    // Uses part.PartInfo unchecked: the loop below calls it only for parts with a mesh, which
    // implies a part info. The set takes over ownership of the sphere.
    auto add = [&](const CPhysicUnitPart& part, float fRadius, float fDensity, float z) {
        auto pSphere = std::make_unique<CBuoyancySphere>(&set);
        std::snprintf(pSphere->m_szBodyName, sizeof pSphere->m_szBodyName, "%s", part.PartInfo->m_szName);
        pSphere->m_body = part.Body;
        pSphere->SetRadius(fRadius);
        pSphere->SetOffset(0.0f, 0.0f, z);
        pSphere->m_fDrag = kLimbSphereDrag;
        pSphere->m_fDensity = fDensity;
        set.Add(std::move(pSphere));
    };
    for (auto& pPart : Parts) {
        const CPhysicMeshInfo* pMesh = pPart->PartInfo != nullptr ? pPart->PartInfo->m_pMesh : nullptr;
        // A limb built from several geoms gets no spheres at all, and neither does a single geom
        // of a kind other than 1 or 2.
        if (pPart->Body == nullptr || pMesh == nullptr || pMesh->m_geoms.size() != 1) continue;
        const CPhysicGeomInfo& geom = pMesh->m_geoms[0];
        if (geom.m_nKind == 1) {
            add(*pPart, geom.m_fRadius, kSphereLimbDensity, 0.0f);
        } else if (geom.m_nKind == 2) {
            // The spheres sit half the length either side of the body's origin: a length of 4 puts
            // them at z -2 and +2.
            add(*pPart, geom.m_fRadius, kCapsuleLimbDensity, -0.5f * geom.m_fLength);
            add(*pPart, geom.m_fRadius, kCapsuleLimbDensity, 0.5f * geom.m_fLength);
        }
    }
}

void CRagDollUnit::UpdateLimbSpheres() {
    if (!Info || !Info->m_pFloaterList || World == nullptr) return;
    // Filled afresh on each call, so a changed water plane, scale or step size reaches the spheres
    // in the next step.
    MountWorld world;
    world.fScale = World->m_fScale;
    world.fStepSize = World->m_fStepSize;
    world.bHasWater = World->m_bHasWater != 0;
    world.waterPlane = World->m_waterPlane;
    Info->m_pFloaterList->UpdateAll(world);
}
