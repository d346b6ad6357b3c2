// Placement, recorded states and their render blend, pose queries, weapon refills, and the
// contact record's operations on the parts of its geoms.
#include <cmath>
#include <cstring>

#include "models/part/PartModel.h"
#include "physics/records/PhysicMath.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPose.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Copies sizeof m.m bytes, so pf must point to a full matrix laid out row by row; the translation
// then sits in row 3, at elements 12 to 14 of the flat array.
CMatrix4 ToMatrix(const float* pf) {
    CMatrix4 m;
    std::memcpy(m.m, pf, sizeof m.m);
    return m;
}

// Clears the accumulated force and torque as well as the velocities; ODE would otherwise still
// apply them in the next step and set a freshly placed body moving.
void StopBody(dBodyID body) {
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
    dBodySetForce(body, 0.0, 0.0, 0.0);
    dBodySetTorque(body, 0.0, 0.0, 0.0);
}

// The cast is unchecked: a geom that belongs to no part must have a null data pointer, which then
// comes out as no part.
CPhysicUnitPart* PartOfGeom(dGeomID geom) {
    return geom == nullptr ? nullptr : static_cast<CPhysicUnitPart*>(dGeomGetData(geom));
}

CPhysicUnit* UnitOfPart(const CPhysicUnitPart* pPart) {
    return pPart == nullptr || pPart->Body == nullptr ? nullptr
                                                      : static_cast<CPhysicUnit*>(dBodyGetData(pPart->Body));
}

}  // namespace

// Takes the pose in game units and scales only its position to physics units: with m_fScale 2, x =
// 10 becomes 20. The spawn pose is stored unscaled, because ReturnToSpawn and Respawn go through
// the scaling again.
void CPhysicUnit::PlaceAt(const PhysicPose& pose) {
    if (pose.remember) {
        SpawnPosition = CVector3(pose.position[0], pose.position[1], pose.position[2]);
        SpawnRotation = CQuaternion(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
    }
    const float fScale = World != nullptr ? World->m_fScale : 1.0f;
    const CQuaternion q(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
    const CMatrix4 P =
        PoseRows(q, pose.position[0] * fScale, pose.position[1] * fScale, pose.position[2] * fScale);
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        // Matrices act on row vectors, so the leftmost applies first: the part's place within the
        // unit, then the unit's pose P. Swapping them would turn each part's offset the wrong way.
        MatrixToBody(pPart->Body, ToMatrix(pPart->PartInfo->m_fUnitMatrix[1]).Multiply(P));
        StopBody(pPart->Body);
    }
    RefillAmmo();
    // The three angles are reset together; if only m_fAngle were zeroed, the blend in
    // SmoothToRemoteState would turn the axis back toward its old target.
    if (Info)
        for (auto& pBody : Info->m_bodies)
            for (CBodyAxisInfo& axis : pBody->m_axis)
                axis.m_fAngle = axis.m_fTargetAngle = axis.m_fPreviousAngle = 0.0f;
    Steer = 0.0f;
    Throttle = 0.0f;
}

// Unlike PlaceAt, this moves the body part alone and leaves ammunition, axis angles, steering and
// throttle as they are. The other parts are stopped where they stand.
void CPhysicUnit::ReturnToSpawn() {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return;
    const float fScale = World != nullptr ? World->m_fScale : 1.0f;
    const CMatrix4 P =
        PoseRows(SpawnRotation, SpawnPosition.x * fScale, SpawnPosition.y * fScale, SpawnPosition.z * fScale);
    MatrixToBody(pBody->Body, ToMatrix(pBody->PartInfo->m_fUnitMatrix[1]).Multiply(P));
    for (auto& pPart : Parts)
        if (pPart->Body != nullptr) StopBody(pPart->Body);
}

// The matrix is already in physics units, so no m_fScale is applied here. For the body part this
// is the inverse of GetBodyMatrix: feeding that result back leaves the part where it was.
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

// Sets the body part alone, in physics units, and keeps its velocity. SmoothToRemoteState calls
// AnimateWheels right afterwards so that the wheels come along.
void CPhysicUnit::SetBodyPose(float x, float y, float z, float qx, float qy, float qz, float qw) {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return;
    dBodySetPosition(pBody->Body, x, y, z);
    // ODE keeps w first, while the parameters and CQuaternion have it last.
    const dQuaternion q = {qw, qx, qy, qz};
    dBodySetQuaternion(pBody->Body, q);
}

// Pushes the simulated pose of each part with a body as its newest history entry, which
// InterpolatePartMatrices blends with the one before. Both methods skip a transient unit with no
// enabled body, so its last render matrices stay in place.
void CPhysicUnit::RecordPartStates() {
    if (IsTransient() && EnabledBodyCount == 0) return;
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        const dReal* p = dBodyGetPosition(pPart->Body);
        const dReal* q = dBodyGetQuaternion(pPart->Body);
        // ODE returns pointers into the body itself, so the values are copied, with the quaternion
        // reordered from w first to w last.
        pPart->PushState(
            CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])),
            CQuaternion(static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                        static_cast<float>(q[0])));
    }
}

// Blends the last two recorded states: t = 0 gives the older, 1 the newest, and with x going from
// 10 to 14, t = 0.25 gives 11. Drawing therefore trails the newest record by up to one state. t is
// not clamped, so a value outside 0 to 1 extrapolates the position.
void CPhysicUnit::InterpolatePartMatrices(float t) {
    if (IsTransient() && EnabledBodyCount == 0) return;
    for (auto& pPart : Parts) {
        const CVector3& a = pPart->PositionHistory[4];
        const CVector3& b = pPart->PositionHistory[5];
        pPart->RenderPosition = CVector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        pPart->RenderRotation = pPart->RotationHistory[4].Slerp(pPart->RotationHistory[5], t);
        const CMatrix4 m = RenderMatrixOf(*pPart, pPart->RenderPosition, pPart->RenderRotation);
        pPart->RenderMatrix = m;
        if (pPart->ThirdPersonModel) pPart->ThirdPersonModel->m_WorldMatrix = m;
        if (pPart->FirstPersonModel) pPart->FirstPersonModel->m_WorldMatrix = m;
    }
}

// Turns a physics pose into the matrix a part model is drawn with. The axes are multiplied by
// m_fPartScale2 and the translation by m_fPartScale2 / m_fPartScale: with 4 and 2, the axes grow
// fourfold while a position of 10 becomes 20.
CMatrix4 CPhysicUnit::RenderMatrixOf(const CPhysicUnitPart& part, const CVector3& position,
                                     const CQuaternion& rotation) const {
    const float fModelScale = World != nullptr ? World->m_fPartScale2 : 1.0f;
    // A part scale of zero counts as 1, since the translation is divided by it below.
    const float fPositionFactor =
        World != nullptr && World->m_fPartScale != 0.0f ? World->m_fPartScale : 1.0f;
    CMatrix4 m = PoseRows(rotation, position.x, position.y, position.z);
    // Place the part mesh, not the body: undo the centre of mass.
    CMatrix4 toMesh = CMatrix4::Identity();
    const float* com = part.PartInfo->m_fUnitMatrix[0];
    toMesh.m[3][0] = -com[12];
    toMesh.m[3][1] = -com[13];
    toMesh.m[3][2] = -com[14];
    // toMesh goes on the left so that the offset is taken in the part's own axes and turns with
    // it; on the right it would shift the mesh along the world axes.
    m = toMesh.Multiply(m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] *= fModelScale;
    for (int c = 0; c < 3; ++c) m.m[3][c] = m.m[3][c] * fModelScale / fPositionFactor;
    return m;
}

void CPhysicUnit::ClearContacts() {
    Contacts.clear();
    for (auto& pPart : Parts) pPart->PartContacts.clear();
}

// Empties the inner lists but keeps the outer vector, which holds one list per shape and is
// indexed by shape number.
void CPhysicUnit::ClearNearItems() {
    for (auto& pPart : Parts)
        for (auto& list : pPart->NearItems) list.clear();
}

// Gives the blended render pose, with the position divided back to game units, so it is as fresh
// as the last InterpolatePartMatrices call. Either pointer may be null; on false neither output is
// written.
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

// Reads the simulated body directly: the position stays in physics units and no render blending is
// involved, unlike GetBodyPose.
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
    // Undoes the centre-of-mass offset in front of the body's matrix, which leaves the pose of the
    // part mesh in physics units.
    out = ToMatrix(pBody->PartInfo->m_fUnitMatrix[0]).Inverse().Multiply(body);
}

// Sets every weapon back to full magazines with its timers at zero. PlaceAt calls it, so
// respawning and parking a destroyed unit refill the weapons too.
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

// Measures how fast the two sides close along the contact normal. True means that the contact
// counts as an impact, even at speed 0; contacts with a wheel or without a part return false with
// the results already zeroed, so no old values remain.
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
        // The velocity is taken at the contact point, so a spinning body counts with its local
        // surface speed and not just that of its centre.
        dBodyGetPointVel(pFirst->Body, pos[0], pos[1], pos[2], v);
        for (int i = 0; i < 3; ++i) ContactVector[i] = static_cast<float>(v[i]);
        // ODE's normal points into the first geom, so a negative product means that the first part
        // moves toward the second. A positive one means it draws away and is cut to 0.
        a = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
        if (a > 0.0) a = 0.0;
    }
    if (p1 != nullptr && p2 != nullptr && p2->Body != nullptr) {
        dVector3 v;
        dBodyGetPointVel(p2->Body, pos[0], pos[1], pos[2], v);
        // The sign is turned because the second part approaches along the normal. With normal (0,
        // 0, 1), a first part at z speed -3 and a second at 1, a is -3 and b is -1: together -4, a
        // closing speed of 4 before the factor. A second part moving at -2 gives b = 2, which is
        // ignored, leaving 3.
        const double b = -(v[0] * n[0] + v[1] * n[1] + v[2] * n[2]);
        if (b <= 0.0) a += b;
    }
    ImpactSpeed = static_cast<float>(-a * kPhysicSpeedFactor);
    return true;
}

// Looks at g2 only, so it answers for a unit whose own geom is g1. The result is null when g2
// belongs to no part or its part has no body.
CPhysicUnit* CPhysicContact::GetOtherUnit() const {
    return UnitOfPart(PartOfGeom(contact.geom.g2));
}

// Null when neither side belongs to the unit and also when both do, since a contact between two
// parts of one unit has no single answer.
CPhysicUnitPart* CPhysicContact::GetPartOfUnit(const CPhysicUnit* pUnit) const {
    CPhysicUnitPart* p1 = PartOfGeom(contact.geom.g1);
    CPhysicUnitPart* p2 = PartOfGeom(contact.geom.g2);
    const bool b1 = p1 != nullptr && UnitOfPart(p1) == pUnit;
    const bool b2 = p2 != nullptr && UnitOfPart(p2) == pUnit;
    if (b1 == b2) return nullptr;
    return b1 ? p1 : p2;
}

// ComputeImpact reads this normal, so a replacement must be set before it runs; ImpactSpeed is not
// recalculated here.
void CPhysicContact::SetNormal(const dReal* pNormal) {
    for (int i = 0; i < 3; ++i) contact.geom.normal[i] = pNormal[i];
}

// Parks the unit out of play and hands its last motion to the wreck. The Destroyed flag makes
// further calls do nothing until Respawn clears it, so one destruction sets off the wreck at most
// once.
void CPhysicUnit::Destroy(bool bNoWreck) {
    if (Destroyed || IsTransient() || GetBodyPart() == nullptr) return;
    // Where the unit was and how it moved, for its wreck.
    CMatrix4 bodyMatrix;
    // Pose and velocities must be read before PlaceAt, which moves the parts to the parking depth
    // and zeroes their motion.
    GetBodyMatrix(bodyMatrix);
    CVector3 vLinear;
    CVector3 vAngular;
    if (dBodyID body = GetBodyPart()->Body; body != nullptr) {
        const dReal* v = dBodyGetLinearVel(body);
        const dReal* w = dBodyGetAngularVel(body);
        vLinear = CVector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
        vAngular = CVector3(static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2]));
    }
    PhysicPose pose;
    pose.position[1] = kParkingDepth;
    PlaceAt(pose);
    (void)SetLocalSeat(-1);
    EnableBodies(false);
    Destroyed = true;
    EmptySeats();
    Health = 1.0f;
    // Without this, SmoothToRemoteState would pull the parked body back toward the last state
    // received.
    ClearRemoteState();
    // The wreck flies apart there, unless the caller wants no wreck; only an explosion unit is a
    // wreck that can be set off.
    if (Wreck != nullptr && !bNoWreck && Wreck->Kind == kUnitExplosion)
        Wreck->Detonate(bodyMatrix, vLinear, vAngular);
}

// The hit point is in game units and is scaled, the force is applied as given. ODE adds it up
// until the next step, and a point off the centre of mass also turns the body. Returns the body
// part's index, even if that part has no body to push, or -1 without a body part.
int CPhysicUnit::ApplyHitForce(float x, float y, float z, float fx, float fy, float fz) {
    const int nBody = GetBodyPartIndex();
    if (nBody < 0) return -1;
    dBodyID body = Parts[static_cast<std::size_t>(nBody)]->Body;
    if (body == nullptr) return nBody;
    const float fScale = World != nullptr ? World->m_fScale : 1.0f;
    dBodyAddForceAtPos(body, fx, fy, fz, x * fScale, y * fScale, z * fScale);
    return nBody;
}

// Adds drag that grows with the square of the speed and cuts speeds above the limits. ODE clears
// forces after each step, so the drag lasts for one step per call.
void CPhysicUnit::ApplyDamping(float fLinear, float fAngular, float fLinearWater, float fAngularWater,
                               float fMaxSpeed, float fMaxSpin) {
    for (auto& pPart : Parts) {
        dBodyID body = pPart->Body;
        // Bodies that ODE has disabled are left alone; they are not being simulated.
        if (body == nullptr || !dBodyIsEnabled(body)) continue;
        const dReal* p = dBodyGetPosition(body);
        // Each part is tested by its own centre, so a half-sunk unit can have water drag on some
        // parts and air drag on others. Without water the plane is not consulted.
        const bool bUnderWater =
            World != nullptr && World->m_bHasWater != 0 &&
            World->m_waterPlane.DistanceToPoint(CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                                         static_cast<float>(p[2]))) < 0.0f;
        const double fLin = bUnderWater ? fLinearWater : fLinear;
        const double fAng = bUnderWater ? fAngularWater : fAngular;
        dMass mass;
        dBodyGetMass(body, &mass);

        const dReal* lv = dBodyGetLinearVel(body);
        double v[3] = {lv[0], lv[1], lv[2]};
        double fSq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // Compares the squared speed, so bodies slower than 0.1 get neither drag nor limit; this
        // also keeps the divisions by fLength away from zero.
        if (fSq > 0.01) {
            double fLength = std::sqrt(fSq);
            if (fLength > fMaxSpeed) {
                // Shortens the vector and keeps its direction: with a limit of 20, (30, 40, 0) of
                // length 50 becomes (12, 16, 0). Length and square are updated too, so the drag
                // below works from the limited speed.
                for (double& c : v) c = c / fLength * fMaxSpeed;
                dBodySetLinearVel(body, v[0], v[1], v[2]);
                fLength = fMaxSpeed;
                fSq = static_cast<double>(fMaxSpeed) * fMaxSpeed;
            }
            // Divided by the length because f multiplies the full velocity, not a unit vector.
            // Speed 10, drag 0.02 and mass 5 give a force of 100 * 0.02 * 5 = 10, a deceleration
            // of 2 that does not depend on the mass.
            const double f = fSq * fLin * mass.mass / fLength;
            dBodyAddForce(body, -v[0] * f, -v[1] * f, -v[2] * f);
        }

        const dReal* av = dBodyGetAngularVel(body);
        double w[3] = {av[0], av[1], av[2]};
        fSq = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        if (fSq > 0.01) {
            double fLength = std::sqrt(fSq);
            if (fLength > fMaxSpin) {
                for (double& c : w) c = c / fLength * fMaxSpin;
                dBodySetAngularVel(body, w[0], w[1], w[2]);
                fLength = fMaxSpin;
                fSq = static_cast<double>(fMaxSpin) * fMaxSpin;
            }
            // The angular velocity is in world space while the inertia and the torque below are
            // in the body's frame: the spin axis is taken into the body's frame first, so the
            // drag always opposes the spin however the body is turned.
            dVector3 d;
            dBodyVectorFromWorld(body, w[0] / fLength, w[1] / fLength, w[2] / fLength, d);
            const double s = -fSq * fAng;
            double t[3];
            // Inertia times spin axis, scaled by the squared spin. ODE pads each matrix row to
            // four values, hence the stride of 4.
            for (int r = 0; r < 3; ++r)
                t[r] = (mass.I[r * 4 + 0] * d[0] + mass.I[r * 4 + 1] * d[1] + mass.I[r * 4 + 2] * d[2]) * s;
            dBodyAddRelTorque(body, t[0], t[1], t[2]);
        }
    }
}

// The speed times kPhysicSpeedFactor; -1 means there is no body to measure, as distinct from 0 at
// rest.
float CPhysicUnit::GetSpeed() const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return -1.0f;
    const dReal* v = dBodyGetLinearVel(pBody->Body);
    return static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])) * kPhysicSpeedFactor;
}

// Returns the same value as GetSpeed and also the unit direction. Below a raw length of 0.0001 the
// direction falls back to +y, which avoids dividing by almost zero; on -1 it is not written.
float CPhysicUnit::GetVelocityDirection(CVector3* pDirection) const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return -1.0f;
    const dReal* v = dBodyGetLinearVel(pBody->Body);
    const float fLength = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    if (pDirection != nullptr) {
        if (fLength < 0.0001f)
            *pDirection = CVector3(0.0f, 1.0f, 0.0f);
        else
            *pDirection = CVector3(static_cast<float>(v[0]) / fLength, static_cast<float>(v[1]) / fLength,
                                   static_cast<float>(v[2]) / fLength);
    }
    return fLength * kPhysicSpeedFactor;
}

// Compares the velocity with the body's negated y axis: 1 within 40 degrees of it, 2 beyond 140
// degrees, otherwise 0. Moving straight along +y gives a product of -1, 180 degrees and so 2;
// sliding sideways gives 90 degrees and 0.
int CPhysicUnit::GetMoveDirection() const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return 0;
    const dReal* lv = dBodyGetLinearVel(pBody->Body);
    CVector3 v(static_cast<float>(lv[0]), static_cast<float>(lv[1]), static_cast<float>(lv[2]));
    // A body at rest keeps its tiny velocity as it is: about 90 degrees, neither way.
    if (std::sqrt(v.LengthSq()) >= 0.000001f) v = v.Normalize();
    // The rotation is the blended render one, while the velocity comes from the simulated body.
    CQuaternion q;
    (void)GetBodyPose(nullptr, &q);
    // The engine's column-vector matrix of the conjugate, applied to a row vector, turns by the
    // body's own rotation: the nose axis in the world.
    q.w = -q.w;
    CMatrix4 R = CMatrix4::Identity();
    R.SetRotationQuaternion(q);
    const CVector3 back = R.TransformNormal(CVector3(0.0f, 1.0f, 0.0f)).Negate().Normalize();
    float fDot = v.Dot(back);
    // Rounding can push the product of two unit vectors slightly past 1, where acos returns NaN
    // and both comparisons below would fail.
    fDot = fDot < -1.0f ? -1.0f : (fDot > 1.0f ? 1.0f : fDot);
    const float fDegrees = std::acos(fDot) * 57.295776f;
    if (fDegrees < 40.0f) return 1;
    if (fDegrees > 140.0f) return 2;
    return 0;
}

// A life value of exactly 0 counts as having none, and a unit that is not transient has none
// either; the output is then set to 0.
bool CPhysicUnit::GetLifeValue(float* pValue) const {
    const bool bHas = IsTransient() && LifeValue != 0.0f;
    if (pValue != nullptr) *pValue = bHas ? LifeValue : 0.0f;
    return bHas;
}
