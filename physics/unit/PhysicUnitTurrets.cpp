// Turret and gun parts posed from their axis angles, and the seat queries of the soldier, camera
// and HUD code. Turrets are posed directly every step, not driven by joint motors, so a gun
// points exactly where its rider aims however the vehicle moves.
#include <algorithm>
#include <cstring>

#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/records/PhysicMath.h"
#include "physics/records/PhysicPartRecords.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPose.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Poses the parts driven by aiming angles straight into their ODE bodies and answers questions
// about a seat's angles, limits and camera frame. ApplyTurretAngles finds the driven parts through
// the axis records, orders them from parent to child and hands each to SetJointAngle, which builds
// the pose from the parent's current body. The seat queries read the same axis records, where axis
// 0 is yaw and axis 1 is pitch. Matrices multiply row vectors, so in a product the leftmost is
// applied first.
constexpr float kPi = 3.1415927f;

CMatrix4 ToMatrix(const float* pf) {
    CMatrix4 m;
    std::memcpy(m.m, pf, sizeof m.m);
    return m;
}

// The joint's words hold raw bits, so a stop is copied out rather than cast: the word 0x3F800000
// reads as 1.0, where a cast would give 1065353216.
float JointStop(const CPhysicJointInfo& joint, int nWord) {
    float f = 0.0f;
    std::memcpy(&f, &joint.m_nWord[nWord], sizeof f);
    return f;
}

}  // namespace

// Needs the parents' bodies already in their final place for the step, which is why Step calls it
// after moving the unit. The part list is rebuilt on each call, and joint numbers out of range or
// joints without a child are passed over.
void CPhysicUnit::ApplyTurretAngles(bool bUpdateRender) {
    if (!Info) return;
    m_turretParts.clear();
    for (auto& pBody : Info->m_bodies)
        for (CBodyAxisInfo& axis : pBody->m_axis)
            for (std::int32_t nJoint : axis.m_joints) {
                if (nJoint < 0 || nJoint >= static_cast<int>(Joints.size())) continue;
                CPhysicUnitPart* pChild = Joints[static_cast<std::size_t>(nJoint)]->Child;
                if (pChild == nullptr) continue;
                pChild->AxisInfo = &axis;
                m_turretParts.push_back(pChild);
            }
    // A turret is posed before the gun that sits on it.
    std::sort(m_turretParts.begin(), m_turretParts.end(),
              [](const CPhysicUnitPart* a, const CPhysicUnitPart* b) { return a->Depth < b->Depth; });
    // The axis angle runs opposite to the rotation about the joint's axis, hence the minus sign.
    for (CPhysicUnitPart* pPart : m_turretParts)
        (void)SetJointAngle(pPart->Index, -pPart->AxisInfo->m_fAngle, bUpdateRender);
}

// Returns false and moves nothing when the part has no parent body, no body of its own or no joint
// record. The pose comes from the rest placement and the absolute angle, not from the last pose,
// so repeated calls do not accumulate error.
bool CPhysicUnit::SetJointAngle(int nPart, float fAngle, bool bUpdateRender) {
    if (nPart < 0 || nPart >= static_cast<int>(Parts.size())) return false;
    CPhysicUnitPart& part = *Parts[static_cast<std::size_t>(nPart)];
    if (part.Parent == nullptr || part.Parent->Body == nullptr || part.Body == nullptr ||
        part.ChildJoint == nullptr || part.ChildJoint->JointInfo == nullptr)
        return false;
    const CPhysicJointInfo& info = *part.ChildJoint->JointInfo;
    CQuaternion q;
    q.SetRotationAxis(CVector3(info.m_fAxis[0][0], info.m_fAxis[0][1], info.m_fAxis[0][2]), fAngle);
    CMatrix4 RT = RotationRows(q);
    // Turn about the joint's anchor, not the part's centre of mass.
    const float* com = part.PartInfo->m_fUnitMatrix[0];
    // With ca the arm from anchor to centre of mass, adding turned - ca keeps the anchor still. If
    // ca is (0,0,2) and the turn takes it to (2,0,0), the shift is (2,0,-2); the anchor, at
    // (0,0,-2) from the centre, turns to (-2,0,0) and the shift brings it back to (0,0,-2).
    const CVector3 ca(com[12] - info.m_fPoint1[0], com[13] - info.m_fPoint1[1], com[14] - info.m_fPoint1[2]);
    const CVector3 turned = RT.TransformNormal(ca);
    RT.m[3][0] = turned.x - ca.x;
    RT.m[3][1] = turned.y - ca.y;
    RT.m[3][2] = turned.z - ca.z;
    CMatrix4 parent;
    BodyToMatrix(parent, part.Parent->Body);
    const CMatrix4 m = RT.Multiply(ToMatrix(part.PartInfo->m_fUnitMatrix[2])).Multiply(parent);
    MatrixToBody(part.Body, m);
    if (bUpdateRender) {
        const dReal* p = dBodyGetPosition(part.Body);
        const dReal* r = dBodyGetQuaternion(part.Body);
        part.RenderPosition =
            CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        // ODE stores a quaternion as w, x, y, z, while CQuaternion takes w last.
        part.RenderRotation = CQuaternion(static_cast<float>(r[1]), static_cast<float>(r[2]),
                                          static_cast<float>(r[3]), static_cast<float>(r[0]));
        part.RenderMatrix = RenderMatrixOf(part, part.RenderPosition, part.RenderRotation);
    }
    return true;
}

float CPhysicUnit::GetSeatTurretYaw(int nSeat) const {
    const CPhysicBodyInfo* pBody = GetSeatBody(nSeat);
    return pBody == nullptr ? 0.0f : pBody->m_axis[0].m_fAngle;
}

float CPhysicUnit::GetSeatTurretPitch(int nSeat) const {
    const CPhysicBodyInfo* pBody = GetSeatBody(nSeat);
    return pBody == nullptr ? 0.0f : pBody->m_axis[1].m_fAngle;
}

// SeatWeaponControl saves the angle it started from, so the difference is the turn it last made,
// after clamping: from 0.50 to 0.53 gives 0.03.
float CPhysicUnit::GetSeatYawDelta(int nSeat) const {
    const CPhysicBodyInfo* pBody = GetSeatBody(nSeat);
    return pBody == nullptr ? 0.0f : pBody->m_axis[0].m_fAngle - pBody->m_axis[0].m_fPreviousAngle;
}

float CPhysicUnit::GetSeatPitchDelta(int nSeat) const {
    const CPhysicBodyInfo* pBody = GetSeatBody(nSeat);
    return pBody == nullptr ? 0.0f : pBody->m_axis[1].m_fAngle - pBody->m_axis[1].m_fPreviousAngle;
}

bool CPhysicUnit::GetSeatYawRange(float* pLow, float* pHigh, int nSeat) const {
    return GetSeatAxisRange(pLow, pHigh, nSeat, 0);
}

bool CPhysicUnit::GetSeatPitchRange(float* pLow, float* pHigh, int nSeat) const {
    return GetSeatAxisRange(pLow, pHigh, nSeat, 1);
}

// Only the axis's first joint is asked. Both outputs are optional and are written even on failure,
// as zeros, so the return value alone tells a missing joint from a real range.
bool CPhysicUnit::GetSeatAxisRange(float* pLow, float* pHigh, int nSeat, int nAxis) const {
    float fLow = 0.0f;
    float fHigh = 0.0f;
    bool bFound = false;
    const CPhysicBodyInfo* pBody = GetSeatBody(nSeat);
    if (pBody != nullptr && !pBody->m_axis[nAxis].m_joints.empty()) {
        const std::int32_t nJoint = pBody->m_axis[nAxis].m_joints[0];
        if (nJoint >= 0 && nJoint < static_cast<int>(Joints.size())) {
            const CPhysicJointInfo& info = *Joints[static_cast<std::size_t>(nJoint)]->JointInfo;
            bFound = true;
            if (info.m_nWord[2] != 0) {
                fLow = JointStop(info, 3);
                fHigh = JointStop(info, 4);
            } else {
                fLow = -kPi;
                fHigh = kPi;
            }
        }
    }
    if (pLow != nullptr) *pLow = fLow;
    if (pHigh != nullptr) *pHigh = fHigh;
    return bFound;
}

// On false, out is left unwritten. FindSeatNode also supplies the part index used below.
bool CPhysicUnit::GetSeatMatrix(CMatrix4& out, int nSeat) const {
    const CRideSeatInfo* pSeat = GetRideSeat(nSeat);
    if (pSeat == nullptr || pSeat->m_szSeatNode[0] == '\0') return false;
    int nPart = -1;
    const CMeshNode* pNode = FindSeatNode(pSeat->m_szSeatNode, &nPart, GetSeatBody(nSeat));
    if (pNode == nullptr) return false;
    // The rider's frame is turned from the node's: the node's axes are the part mesh's.
    CMatrix4 turn;
    turn.SetRotationEuler(CVector3(-kPi / 2.0f, 0.0f, kPi / 2.0f));
    out = turn.Multiply(NodeMatrix(nPart, pNode))
              .Multiply(Parts[static_cast<std::size_t>(nPart)]->RenderMatrix);
    return true;
}

// Scales only the translation of A, leaving its rotation alone: with a part scale of 0.1, an
// offset of 10 becomes 1 before B is applied.
CMatrix4 CPhysicUnit::ToWorldMatrix(const CMatrix4& A, const CMatrix4& B) const {
    const float fPositionFactor = World != nullptr ? World->m_fPartScale : 1.0f;
    CMatrix4 a = A;
    for (int c = 0; c < 3; ++c) a.m[3][c] *= fPositionFactor;
    return a.Multiply(B);
}

// Falls back to identity for a bad index, a part without a third-person model or a node whose bone
// is not found.
CMatrix4 CPhysicUnit::NodeMatrix(int nPart, const CMeshNode* pNode) const {
    CMatrix4 m = CMatrix4::Identity();
    if (pNode == nullptr || nPart < 0 || nPart >= static_cast<int>(Parts.size())) return m;
    const CPartModel* pModel = Parts[static_cast<std::size_t>(nPart)]->ThirdPersonModel.get();
    if (pModel == nullptr) return m;
    // A node's matrix is that of its bone: the one of its own name, else the one it hangs from.
    if (pModel->GetBoneMatrixByName(pNode->m_szName, &m) == 1) return m;
    if (pModel->GetBoneMatrix(pNode->m_nBoneIndex, &m) == 1) return m;
    return CMatrix4::Identity();
}
