/*
 * Poses one bone in each of up to two models from a controller's value. Read fills the names, then
 * Bind stores the models and node indices and takes those nodes over from the animation. On each
 * frame SetInput comes first; Update lets the base move m_value, then rebuilds the bone matrices
 * from it. With nothing bound the value still advances.
 */
#include "physics/records/UnitNodeAnimator.h"

#include <cstddef>

#include "engine/math/Matrix4.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/records/RecordStream.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

CMatrix4 AxisTurn(int nAxis, float fDegrees) {
    CMatrix4 turn;
    const CVector3 axis(nAxis == 0 ? 1.0f : 0.0f, nAxis == 1 ? 1.0f : 0.0f, nAxis == 2 ? 1.0f : 0.0f);
    turn.SetRotationAxis(axis, fDegrees * kDegreesToRadians);
    // Built for column vectors: transposed, a row vector turns the right-handed way.
    turn.Transpose();
    return turn;
}

}  // namespace

void CUnitNodeAnimator::SetInput(const UnitControlInput& control) {
    CUnitController::SetInput(control);
}

void CUnitNodeAnimator::Update(float fElapsed) {
    CUnitController::Update(fElapsed);
    CPartModel* const models[2] = {m_pThirdPersonModel, m_pFirstPersonModel};
    const std::int32_t nodes[2] = {m_nThirdPersonNode, m_nFirstPersonNode};
    for (int k = 0; k < 2; ++k) {
        CPartModel* pModel = models[k];
        // Bind only rejects negative indices, so the upper bound is tested here, against the mesh
        // the model has now.
        if (pModel == nullptr || nodes[k] < 0 || pModel->m_pMesh == nullptr ||
            static_cast<std::size_t>(nodes[k]) >= pModel->m_pMesh->m_Bones.size())
            continue;
        // Each turn goes before the pose, so it turns about the axes the earlier turns left.
        CMatrix4 pose = pModel->m_pMesh->m_Bones[static_cast<std::size_t>(nodes[k])]->m_BindMatrix;
        // The pose restarts from the bind matrix on each call, so turns do not add up over frames.
        // With rates (5, 0, 5) and values (30, 20, 10) the node turns 30 degrees about its first
        // axis, then 10 about its third; the 20 is ignored.
        for (int i = 0; i < 3; ++i)
            if (m_rate[i] != 0.0f) pose = AxisTurn(i, m_value[i]).Multiply(pose);
        (void)pModel->SetBoneMatrix(static_cast<std::int16_t>(nodes[k]), pose);
    }
}

bool CUnitNodeAnimator::Read(CRecordStream& in) {
    return ReadBlock(in) && in.ReadName(m_szSeatName, sizeof m_szSeatName, "node animator seat name") &&
           in.ReadName(m_szPartName, sizeof m_szPartName, "node animator part name") &&
           in.ReadName(m_szNodeName, sizeof m_szNodeName, "node animator node name") &&
           in.ReadName(m_szSpareName, sizeof m_szSpareName, "node animator fourth name");
}

void CUnitNodeAnimator::Bind(int nSeat, int nPart, CPhysicUnitPart* pPart, CPartModel* pThirdPerson,
                             int nThirdNode, CPartModel* pFirstPerson, int nFirstNode) {
    m_nSeat = nSeat;
    m_nPart = nPart;
    m_pPart = pPart;
    // Model and index are kept as a pair: if either is missing, they become null and -1. One model
    // can be bound without the other.
    m_pThirdPersonModel = nThirdNode >= 0 ? pThirdPerson : nullptr;
    m_nThirdPersonNode = m_pThirdPersonModel != nullptr ? nThirdNode : -1;
    m_pFirstPersonModel = nFirstNode >= 0 ? pFirstPerson : nullptr;
    m_nFirstPersonNode = m_pFirstPersonModel != nullptr ? nFirstNode : -1;
    // The animation must not overwrite what the animator sets.
    if (m_pThirdPersonModel != nullptr)
        (void)m_pThirdPersonModel->SetBoneOverride(static_cast<std::int16_t>(m_nThirdPersonNode), 1);
    if (m_pFirstPersonModel != nullptr)
        (void)m_pFirstPersonModel->SetBoneOverride(static_cast<std::int16_t>(m_nFirstPersonNode), 1);
}
