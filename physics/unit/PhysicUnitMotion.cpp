// Placement, recorded states and their render blend, pose queries, weapon refills, and the
// contact record's operations on the parts of its geoms.
#include <cmath>
#include <cstring>

#include "models/part/PartModel.h"
#include "physics/records/PhysicMath.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

CMatrix4 ToMatrix(const float* pf) {
    CMatrix4 m;
    std::memcpy(m.m, pf, sizeof m.m);
    return m;
}

CMatrix4 PoseMatrix(const CQuaternion& q, float x, float y, float z) {
    CMatrix4 m = CMatrix4::Identity();
    m.SetRotationQuaternion(q);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

void StopBody(dBodyID body) {
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
    dBodySetForce(body, 0.0, 0.0, 0.0);
    dBodySetTorque(body, 0.0, 0.0, 0.0);
}

CPhysicUnitPart* PartOfGeom(dGeomID geom) {
    return geom == nullptr ? nullptr : static_cast<CPhysicUnitPart*>(dGeomGetData(geom));
}

CPhysicUnit* UnitOfPart(const CPhysicUnitPart* pPart) {
    return pPart == nullptr || pPart->Body == nullptr ? nullptr
                                                      : static_cast<CPhysicUnit*>(dBodyGetData(pPart->Body));
}

}  // namespace

void CPhysicUnit::PlaceAt(const PhysicPose& pose) {
    if (pose.remember) {
        SpawnPosition = CVector3(pose.position[0], pose.position[1], pose.position[2]);
        SpawnRotation = CQuaternion(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
    }
    const float fScale = World != nullptr ? World->m_fScale : 1.0f;
    const CQuaternion q(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
    const CMatrix4 P =
        PoseMatrix(q, pose.position[0] * fScale, pose.position[1] * fScale, pose.position[2] * fScale);
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        MatrixToBody(pPart->Body, ToMatrix(pPart->PartInfo->m_fUnitMatrix[1]).Multiply(P));
        StopBody(pPart->Body);
    }
    RefillAmmo();
    if (Info)
        for (auto& pBody : Info->m_bodies)
            for (CBodyAxisInfo& axis : pBody->m_axis)
                axis.m_fAngle = axis.m_fTargetAngle = axis.m_fPreviousAngle = 0.0f;
    Steer = 0.0f;
    Throttle = 0.0f;
}

void CPhysicUnit::ReturnToSpawn() {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return;
    const float fScale = World != nullptr ? World->m_fScale : 1.0f;
    const CMatrix4 P = PoseMatrix(SpawnRotation, SpawnPosition.x * fScale, SpawnPosition.y * fScale,
                                  SpawnPosition.z * fScale);
    MatrixToBody(pBody->Body, ToMatrix(pBody->PartInfo->m_fUnitMatrix[1]).Multiply(P));
    for (auto& pPart : Parts)
        if (pPart->Body != nullptr) StopBody(pPart->Body);
}

void CPhysicUnit::SetPose(const CMatrix4& matrix) {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr) return;
    const CMatrix4 bodyInitial = ToMatrix(pBody->PartInfo->m_fUnitMatrix[1]);
    const CMatrix4 bodyInverse = bodyInitial.Inverse();
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        if (pPart.get() == pBody)
            MatrixToBody(pPart->Body, ToMatrix(pPart->PartInfo->m_fUnitMatrix[0]).Multiply(matrix));
        else
            MatrixToBody(pPart->Body,
                         ToMatrix(pPart->PartInfo->m_fUnitMatrix[1]).Multiply(bodyInverse).Multiply(matrix));
        StopBody(pPart->Body);
    }
}

void CPhysicUnit::SetBodyPose(float x, float y, float z, float qx, float qy, float qz, float qw) {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return;
    dBodySetPosition(pBody->Body, x, y, z);
    const dQuaternion q = {qw, qx, qy, qz};
    dBodySetQuaternion(pBody->Body, q);
}

void CPhysicUnit::RecordPartStates() {
    if (IsTransient() && EnabledBodyCount == 0) return;
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        const dReal* p = dBodyGetPosition(pPart->Body);
        const dReal* q = dBodyGetQuaternion(pPart->Body);
        pPart->PushState(
            CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])),
            CQuaternion(static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                        static_cast<float>(q[0])));
    }
}

void CPhysicUnit::InterpolatePartMatrices(float t) {
    if (IsTransient() && EnabledBodyCount == 0) return;
    const float fModelScale = World != nullptr ? World->m_fPartScale2 : 1.0f;
    const float fPositionFactor =
        World != nullptr && World->m_fPartScale != 0.0f ? World->m_fPartScale : 1.0f;
    for (auto& pPart : Parts) {
        const CVector3& a = pPart->PositionHistory[4];
        const CVector3& b = pPart->PositionHistory[5];
        pPart->RenderPosition = CVector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        pPart->RenderRotation = pPart->RotationHistory[4].Slerp(pPart->RotationHistory[5], t);
        CMatrix4 m = PoseMatrix(pPart->RenderRotation, pPart->RenderPosition.x, pPart->RenderPosition.y,
                                pPart->RenderPosition.z);
        // Place the part mesh, not the body: undo the centre of mass.
        CMatrix4 toMesh = CMatrix4::Identity();
        const float* com = pPart->PartInfo->m_fUnitMatrix[0];
        toMesh.m[3][0] = -com[12];
        toMesh.m[3][1] = -com[13];
        toMesh.m[3][2] = -com[14];
        m = toMesh.Multiply(m);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m.m[r][c] *= fModelScale;
        for (int c = 0; c < 3; ++c) m.m[3][c] = m.m[3][c] * fModelScale / fPositionFactor;
        pPart->RenderMatrix = m;
        if (pPart->ThirdPersonModel) pPart->ThirdPersonModel->m_WorldMatrix = m;
        if (pPart->FirstPersonModel) pPart->FirstPersonModel->m_WorldMatrix = m;
    }
}

void CPhysicUnit::ClearContacts() {
    Contacts.clear();
    for (auto& pPart : Parts) pPart->PartContacts.clear();
}

void CPhysicUnit::ClearNearItems() {
    for (auto& pPart : Parts)
        for (auto& list : pPart->NearItems) list.clear();
}

bool CPhysicUnit::GetBodyPose(CVector3* pPosition, CQuaternion* pRotation) const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr) return false;
    const float fScale = World != nullptr ? World->m_fScale : 1.0f;
    if (pPosition != nullptr)
        *pPosition = CVector3(pBody->RenderPosition.x / fScale, pBody->RenderPosition.y / fScale,
                              pBody->RenderPosition.z / fScale);
    if (pRotation != nullptr) *pRotation = pBody->RenderRotation;
    return true;
}

bool CPhysicUnit::GetBodyWorldPose(CVector3* pPosition, CQuaternion* pRotation) const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return false;
    const dReal* p = dBodyGetPosition(pBody->Body);
    const dReal* q = dBodyGetQuaternion(pBody->Body);
    if (pPosition != nullptr)
        *pPosition = CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    if (pRotation != nullptr)
        *pRotation = CQuaternion(static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                                 static_cast<float>(q[0]));
    return true;
}

void CPhysicUnit::GetBodyMatrix(CMatrix4& out) const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) {
        out = CMatrix4::Identity();
        return;
    }
    CMatrix4 body;
    BodyToMatrix(body, pBody->Body);
    out = ToMatrix(pBody->PartInfo->m_fUnitMatrix[0]).Inverse().Multiply(body);
}

void CPhysicUnit::RefillAmmo() {
    if (!Info) return;
    for (auto& pBody : Info->m_bodies)
        for (CBodyWeaponInfo& w : pBody->m_weapon) {
            w.m_fProgress = 0.0f;
            w.m_nLastShotTime = 0;
            w.m_fTriggerHeldTime = 0.0f;
            w.m_fOverheatTimer = 0.0f;
            w.m_nShotsLeft = w.m_nMagazineSize;
            w.m_nMagazinesLeft = w.m_nMagazineCount;
        }
}

bool CPhysicContact::ComputeImpact() {
    ContactVector[0] = ContactVector[1] = ContactVector[2] = 0.0f;
    ImpactSpeed = 0.0f;
    const CPhysicUnitPart* p1 = PartOfGeom(contact.geom.g1);
    const CPhysicUnitPart* p2 = PartOfGeom(contact.geom.g2);
    if (p1 == nullptr && p2 == nullptr) return false;
    if ((p1 != nullptr && p1->IsWheel()) || (p2 != nullptr && p2->IsWheel())) return false;
    const dReal* n = contact.geom.normal;
    const dReal* pos = contact.geom.pos;
    double a = 0.0;
    const CPhysicUnitPart* pFirst = p1 != nullptr ? p1 : p2;
    if (pFirst->Body != nullptr) {
        dVector3 v;
        dBodyGetPointVel(pFirst->Body, pos[0], pos[1], pos[2], v);
        for (int i = 0; i < 3; ++i) ContactVector[i] = static_cast<float>(v[i]);
        a = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
        if (a > 0.0) a = 0.0;
    }
    if (p1 != nullptr && p2 != nullptr && p2->Body != nullptr) {
        dVector3 v;
        dBodyGetPointVel(p2->Body, pos[0], pos[1], pos[2], v);
        const double b = -(v[0] * n[0] + v[1] * n[1] + v[2] * n[2]);
        if (b <= 0.0) a += b;
    }
    ImpactSpeed = static_cast<float>(-a * kPhysicSpeedFactor);
    return true;
}

CPhysicUnit* CPhysicContact::GetOtherUnit() const {
    return UnitOfPart(PartOfGeom(contact.geom.g2));
}

CPhysicUnitPart* CPhysicContact::GetPartOfUnit(const CPhysicUnit* pUnit) const {
    CPhysicUnitPart* p1 = PartOfGeom(contact.geom.g1);
    CPhysicUnitPart* p2 = PartOfGeom(contact.geom.g2);
    const bool b1 = p1 != nullptr && UnitOfPart(p1) == pUnit;
    const bool b2 = p2 != nullptr && UnitOfPart(p2) == pUnit;
    if (b1 == b2) return nullptr;
    return b1 ? p1 : p2;
}

void CPhysicContact::SetNormal(const dReal* pNormal) {
    for (int i = 0; i < 3; ++i) contact.geom.normal[i] = pNormal[i];
}

void CPhysicUnit::Destroy(bool) {}

int CPhysicUnit::ApplyHitForce(float, float, float, float, float, float) {
    return -1;
}

void CPhysicUnit::ApplyDamping(float, float, float, float, float, float) {}

float CPhysicUnit::GetSpeed() const {
    return -1.0f;
}

float CPhysicUnit::GetVelocityDirection(CVector3*) const {
    return -1.0f;
}

int CPhysicUnit::GetMoveDirection() const {
    return 0;
}

bool CPhysicUnit::GetLifeValue(float* pValue) const {
    if (pValue != nullptr) *pValue = 0.0f;
    return false;
}
