// The wreck of a vehicle: set off, thrown apart, parked after ten seconds.
#include "physics/kinds/ExplosionUnit.h"

#include <kv/win32/Time.h>

#include "physics/kinds/TransientLife.h"

namespace {

constexpr float kPi = 3.14159265f;

// A random turn from Euler angles in [-a, a], [-b, b], [-c, c].
void RandomTurn(dMatrix3 R, float a, float b, float c) {
    const float fPhi = transient::RandomIn(-a, a);
    const float fTheta = transient::RandomIn(-b, b);
    const float fPsi = transient::RandomIn(-c, c);
    dRFromEulerAngles(R, fPhi, fTheta, fPsi);
}

void Turn(const dMatrix3 R, const double* v, double* out) {
    for (int r = 0; r < 3; ++r) out[r] = R[r * 4] * v[0] + R[r * 4 + 1] * v[1] + R[r * 4 + 2] * v[2];
}

}  // namespace

CExplosionUnit::CExplosionUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitExplosion;
}

bool CExplosionUnit::Create() {
    return CreateParts();
}

bool CExplosionUnit::SetupJoints() {
    return true;
}

bool CExplosionUnit::ApplyControl(UnitControlInput) {
    return false;
}

bool CExplosionUnit::StepDynamics() {
    return transient::StepParkedUnit(*this, m_dwStartTime, m_dwParkTime, kLifetime, transient::kDebrisDrag);
}

int CExplosionUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderModels(pRenderer, nPass);
}

void CExplosionUnit::Detonate(const CMatrix4& matrix, const CVector3& vLinear, const CVector3& vAngular) {
    if (GetBodyPart() == nullptr) return;
    EnableBodies(true);
    SetAutoDisable();
    SetPose(matrix);
    for (auto& pPart : Parts) {
        dBodyID body = pPart->Body;
        if (body == nullptr) continue;
        dBodySetLinearVel(body, vLinear.x, vLinear.y, vLinear.z);
        dBodySetAngularVel(body, vAngular.x, vAngular.y, vAngular.z);
        dMass mass;
        dBodyGetMass(body, &mass);
        const double m = mass.mass;
        ExplosionPush push;
        push.nPart = pPart->Index;
        if (pPart->Role == kRoleBody) {
            // The hull goes up along its own x axis.
            push.bBodyFrame = true;
            push.force[0] = transient::RandomIn(300.0f, 600.0f) * m;
            dBodyAddRelForce(body, push.force[0], 0.0, 0.0);
        } else {
            dMatrix3 E;
            RandomTurn(E, 0.7f, kPi, 0.7f);
            double p[3] = {0.0, 0.0, 0.0};
            double s[3] = {0.0, 0.0, 0.0};
            if (pPart->Role != kRoleNone) {
                // Wheels, turret and gun fly off with a slow spin about their own y.
                p[1] = transient::RandomIn(600.0f, 800.0f) * m;
                s[1] = transient::RandomIn(2.0f, 3.0f);
                for (int i = 0; i < 3; ++i) push.spin[i] = s[i];
            } else {
                // Loose pieces fly higher and tumble fast about a random axis.
                p[1] = transient::RandomIn(1600.0f, 2400.0f) * m;
                s[0] = transient::RandomIn(4.0f * kPi, 10.0f * kPi);
                dMatrix3 S;
                RandomTurn(S, kPi, kPi, kPi);
                Turn(S, s, push.spin);
            }
            Turn(E, p, push.force);
            dBodyAddForce(body, push.force[0], push.force[1], push.force[2]);
            const dReal* w = dBodyGetAngularVel(body);
            dBodySetAngularVel(body, w[0] + push.spin[0], w[1] + push.spin[1], w[2] + push.spin[2]);
        }
        if (PushLog != nullptr) PushLog->push_back(push);
    }
    // The world collides the pieces from its next step on, not only after its next recount.
    CountEnabledBodies();
    m_dwStartTime = timeGetTime();
    m_dwParkTime = 0;
}
