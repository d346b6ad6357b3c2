/*
 * Computes lift and drag on an ODE body from its motion through still air. Read and Bind set the
 * wing up; the inherited SetInput and Update move m_value, so they go before ApplyForces if the
 * flap is to use the new angle. ApplyForces derives wind and normal in world axes, and
 * ApplySurface turns them into a force for the main surface and then the flap, summing both in
 * m_lift, m_drag and m_force.
 */
#include "physics/records/UnitWing.h"

#include <cmath>
#include <cstring>

#include "engine/math/Matrix4.h"
#include "physics/records/AirfoilRows.h"
#include "physics/records/MountWorld.h"
#include "physics/records/RecordStream.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rotates without adding the body's position: right for axes, wrong for points.
CVector3 ToWorld(dBodyID body, float x, float y, float z) {
    dVector3 out;
    dBodyVectorToWorld(body, x, y, z, out);
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

}  // namespace

CUnitWing::CUnitWing() {
    std::memcpy(m_localFrame, kIdentity, sizeof m_localFrame);
}

bool CUnitWing::Read(CRecordStream& in) {
    if (!ReadBlock(in)) return false;
    float values[3];
    if (!in.ReadName(m_szBodyName, sizeof m_szBodyName, "wing body name") ||
        !in.ReadName(m_szNodeName, sizeof m_szNodeName, "wing node name") ||
        !in.ReadFiniteFloats(values, 3, "wing areas")) {
        return false;
    }
    m_fArea = values[0];
    m_fFlapArea = values[1];
    m_fSpare = values[2];
    return true;
}

void CUnitWing::SetLocalFrame(const float* pMatrix16) {
    std::memcpy(m_localFrame, pMatrix16, sizeof m_localFrame);
}

void CUnitWing::Bind(dBodyID body, const float* pMatrix16) {
    m_body = body;
    SetLocalFrame(pMatrix16 != nullptr ? pMatrix16 : kIdentity);
}

void CUnitWing::ApplyForces(const MountWorld& world) {
    if (m_body == nullptr || dBodyIsEnabled(m_body) == 0) return;
    m_lift = m_drag = m_force = CVector3();
    dVector3 pointVelocity;
    dBodyGetRelPointVel(m_body, m_localFrame[12], m_localFrame[13], m_localFrame[14], pointVelocity);
    // The distance the force point travels in one step, in game units.
    const float fPerStep = world.fScale != 0.0f ? world.fStepSize / world.fScale : 0.0f;
    const CVector3 travel(static_cast<float>(pointVelocity[0]) * fPerStep,
                          static_cast<float>(pointVelocity[1]) * fPerStep,
                          static_cast<float>(pointVelocity[2]) * fPerStep);
    const float fTravel = std::sqrt(travel.LengthSq());
    // The negated comparison also returns on a NaN travel. A zero fScale gives zero travel and
    // ends here too.
    if (!(fTravel >= 0.01f)) return;
    const CVector3 wind = fTravel < 1e-6f ? CVector3() : travel.Scale(-1.0f / fTravel);
    const CVector3 normal = ToWorld(m_body, m_localFrame[8], m_localFrame[9], m_localFrame[10]).Normalize();
    // A failed lookup for the main surface ends the step, flap included. An area of 0 only skips
    // this surface, and the flap can still push.
    if (m_fArea != 0.0f && !ApplySurface(world, wind, fTravel, normal, m_fArea)) return;
    if (m_fFlapArea != 0.0f && m_kind != kInputNone) {
        // The flap is the surface turned about its own second axis by the controller's value.
        const CVector3 hinge = ToWorld(m_body, m_localFrame[4], m_localFrame[5], m_localFrame[6]);
        CMatrix4 turn;
        turn.SetRotationAxis(hinge, m_value[0] * kDegreesToRadians);
        // Built for column vectors: transposed, a row vector turns the right-handed way.
        turn.Transpose();
        (void)ApplySurface(world, wind, fTravel, turn.TransformNormal(normal), m_fFlapArea);
    }
}

bool CUnitWing::ApplySurface(const MountWorld& world, const CVector3& wind, float fTravel,
                             const CVector3& normal, float fArea) {
    if (world.pAirfoilRows == nullptr) return false;
    // Lift acts along the part of the normal across the wind.
    const CVector3 liftDirection = wind.Cross(normal).Cross(wind).Normalize();
    // The angle is measured from the normal, so a surface edge-on to the wind is at 90 degrees,
    // not 0. Rounding can take the dot product just past 1, where acos gives NaN, hence the clamp.
    float fCos = normal.Dot(wind);
    if (fCos < -1.0f) fCos = -1.0f;
    if (fCos > 1.0f) fCos = 1.0f;
    const float fAngle = std::acos(fCos) * kRadiansToDegrees;
    CVector3 row;
    if (!LookupAirfoilRow(*world.pAirfoilRows, fAngle, row)) return false;
    // Travel 2 and area 0.5 give 4 x 0.5 = 2, so a row with lift 1 and drag 1.5 gives forces of 2
    // and 3. Travel is per step: at the same speed, half the step size gives a quarter of the
    // force.
    const float fMagnitude = fTravel * fTravel * fArea;
    const CVector3 lift = liftDirection.Scale(row.y * fMagnitude);
    const CVector3 drag = wind.Scale(row.z * fMagnitude);
    const CVector3 force = lift.Add(drag);
    m_lift = m_lift.Add(lift);
    m_drag = m_drag.Add(drag);
    m_force = m_force.Add(force);
    // This ODE call takes the force in world axes but the point in the body frame, so the point is
    // passed unconverted.
    dBodyAddForceAtRelPos(m_body, force.x, force.y, force.z, m_localFrame[12], m_localFrame[13],
                          m_localFrame[14]);
    return true;
}
