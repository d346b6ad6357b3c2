// The ragdoll hand-over: the soldier's pose and velocity go to the bodies of the ragdoll that the
// physics world lent. Alone in its file: the command tests stand in for it. Main thread; the
// rigid-body library is used here only after level loading handed it over.
#include <ode/ode.h>

#include <cmath>

#include "models/char/CharMesh.h"
#include "physics/records/PhysicPartRecords.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/SoldierThread.h"

namespace {

constexpr float kRagdollVelocityShare = 0.8f;

// Places the part's body so that the unit's render matrix of the part becomes `render`: the
// rendering's model scale, position factor and centre of mass undone.
void PlaceRagdollBody(const CPhysicUnit& unit, const CPhysicUnitPart& part, const CMatrix4& render) {
    const CPhysicWorld* pWorld = unit.World;
    const float fModelScale =
        pWorld != nullptr && pWorld->m_fPartScale2 != 0.0f ? pWorld->m_fPartScale2 : 1.0f;
    const float fPositionFactor =
        pWorld != nullptr && pWorld->m_fPartScale != 0.0f ? pWorld->m_fPartScale : 1.0f;
    float rot[3][3];
    for (int r = 0; r < 3; ++r) {
        const float fLength = std::sqrt(render.m[r][0] * render.m[r][0] + render.m[r][1] * render.m[r][1] +
                                        render.m[r][2] * render.m[r][2]);
        const float fInverse = fLength > 1e-12f ? 1.0f / fLength : 1.0f / fModelScale;
        for (int c = 0; c < 3; ++c) rot[r][c] = render.m[r][c] * fInverse;
    }
    const float* com = part.PartInfo != nullptr ? part.PartInfo->m_fUnitMatrix[0] : nullptr;
    double p[3];
    for (int c = 0; c < 3; ++c) {
        p[c] = static_cast<double>(render.m[3][c]) * fPositionFactor / fModelScale;
        if (com != nullptr)
            for (int k = 0; k < 3; ++k) p[c] += static_cast<double>(com[12 + k]) * rot[k][c];
    }
    dMatrix3 body = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) body[c * 4 + r] = rot[r][c];
    dBodySetPosition(part.Body, p[0], p[1], p[2]);
    dBodySetRotation(part.Body, body);
}

}  // namespace

bool CChar::StartRagdoll() {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (m_pRagdoll == nullptr || m_pModel == nullptr || m_pModel->m_pMesh == nullptr) return false;
    CCharModel& model = *m_pModel;
    CPhysicUnit& unit = *m_pRagdoll;
    model.FindRagdollParts(unit);
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(model.m_WorldMatrix);
    const CMatrix4 flip = CCharModel::RagdollFlip();
    const float fScale = unit.World != nullptr ? unit.World->m_fScale : 1.0f;
    const CVector3 velocity = m_vVelocity.Scale(fScale * kRagdollVelocityShare);
    for (std::size_t b = 0; b < model.m_RagdollParts.size() && b < model.m_BoneMatrices.size(); ++b) {
        const int nPart = model.m_RagdollParts[b];
        if (nPart < 0) continue;
        const CPhysicUnitPart& part = *unit.Parts[static_cast<std::size_t>(nPart)];
        if (part.Body == nullptr) continue;
        PlaceRagdollBody(unit, part, flip.Multiply(model.m_BoneMatrices[b].Multiply(place)));
        dBodySetLinearVel(part.Body, velocity.x, velocity.y, velocity.z);
        dBodySetAngularVel(part.Body, 0.0, 0.0, 0.0);
        dBodySetForce(part.Body, 0.0, 0.0, 0.0);
        dBodySetTorque(part.Body, 0.0, 0.0, 0.0);
    }
    unit.RecordPartStates();
    unit.InterpolatePartMatrices(1.0f);
    return true;
}
