/*
 * Computes the water's push on one sphere of a body and hands it to ODE. A radius and a bound body
 * come first; then an update places the sphere in the world, measures its signed distance from the
 * water plane, derives the submerged volume and centroid from that, and adds buoyancy and drag as
 * one force. ODE clears its force accumulators after a step, so the update has to run again before
 * the next one. The results stay in members, where the set reads the submerged volume.
 */
#include "physics/records/BuoyancySphere.h"

#include <cmath>

#include "physics/records/BuoyancySet.h"
#include "physics/records/MountWorld.h"
#include "physics/records/RecordStream.h"

namespace {

constexpr float kPi = 3.1415927f;

CVector3 ToVector(const dReal* p) {
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

}  // namespace

CBuoyancySphere::CBuoyancySphere(CBuoyancySet* pSet) : m_pSet(pSet) {}

bool CBuoyancySphere::Read(CRecordStream& in) {
    float values[3];
    if (!in.ReadName(m_szBodyName, sizeof m_szBodyName, "sphere body name") ||
        !in.ReadName(m_szNodeName, sizeof m_szNodeName, "sphere node name") ||
        !in.ReadFiniteFloats(values, 3, "sphere radius, drag and density")) {
        return false;
    }
    if (!(values[0] > 0.0f)) return in.Fail("sphere radius", "not above 0");
    if (values[2] < 0.0f) return in.Fail("sphere density", "below 0");
    // Through the setter, so that the reference volume and the area follow the radius.
    SetRadius(values[0]);
    m_fDrag = values[1];
    m_fDensity = values[2];
    return true;
}

void CBuoyancySphere::Bind(dBodyID body, const float* pMatrix16) {
    m_body = body;
    // Elements 12 to 14 hold the translation; a null matrix leaves the offset as it was.
    if (pMatrix16 != nullptr) SetOffset(pMatrix16[12], pMatrix16[13], pMatrix16[14]);
}

void CBuoyancySphere::SetRadius(float r) {
    m_fRadius = r;
    // The ratio's reference is pi*r^3, not the sphere's 4/3*pi*r^3: a sphere under water counts
    // 4/3 of it, and the beached-boat rule was tuned against that scale.
    m_fRefVolume = kPi * r * r * r;
    m_fArea = kPi * r * r;
}

void CBuoyancySphere::SetOffset(float x, float y, float z) {
    m_offset = CVector3(x, y, z);
}

float CBuoyancySphere::SubmergedVolume(float r, float fDistance) {
    if (fDistance >= r) return 0.0f;
    if (fDistance <= -r) return 4.1887903f * r * r * r;
    // h is the height of the cap under water, between 0 and 2r. With r = 1 and a distance of 0.5,
    // h is 0.5 and the volume is pi * 0.25 * 2.5 / 3 = 0.654.
    const float h = r - fDistance;
    return kPi * h * h * (3.0f * r - h) / 3.0f;
}

float CBuoyancySphere::CentroidOffset(float r, float fDistance) {
    if (fDistance >= r || fDistance <= -r) return 0.0f;
    const float h = r - fDistance;
    // Negative, so the point moves against the normal, into the water: r = 1 at distance 0 gives
    // -3 / 8 = -0.375. With h below 2r the divisor stays above 4r and cannot reach 0.
    return -3.0f * (2.0f * r - h) * (2.0f * r - h) / (4.0f * (3.0f * r - h));
}

void CBuoyancySphere::Update(const MountWorld& world) {
    if (m_body == nullptr || dBodyIsEnabled(m_body) == 0) return;
    dVector3 at;
    dBodyGetRelPointPos(m_body, m_offset.x, m_offset.y, m_offset.z, at);
    m_centre = ToVector(at);
    dVector3 velocity;
    // The velocity of the sphere's centre, not of the body: a rolling hull moves its spheres up
    // and down even while its own centre rests.
    dBodyGetPointVel(m_body, at[0], at[1], at[2], velocity);
    m_velocity = ToVector(velocity);

    const CPlane& plane = world.waterPlane;
    m_normal = CVector3(plane.a, plane.b, plane.c);
    const float x = m_normal.Dot(m_centre) + plane.d;
    m_fDistance = x;
    const float r = m_fRadius;
    m_buoyancyCentre = m_centre.Add(m_normal.Scale(CentroidOffset(r, x)));
    const float v = SubmergedVolume(r, x);
    m_fSubmerged = v;
    // Two wet areas on purpose: the whole cross-section once under, else a band that grows with
    // the depth.
    if (v == 0.0f)
        m_fWetArea = 0.0f;
    else if (x < -r)
        m_fWetArea = kPi * r * r;
    else
        m_fWetArea = (2.0f * r - x) * kPi * r * r;

    const float fSetDensity = m_pSet != nullptr ? m_pSet->m_fDensity : 2.0f;
    const CVector3 gravity = m_pSet != nullptr ? m_pSet->m_gravity : CVector3(0.0f, -15.0f, 0.0f);
    const float fDensity = m_fDensity * fSetDensity;
    // Opposite to gravity: -15 on y with a volume of 1 and a density of 2 gives +30.
    m_buoyancy = gravity.Scale(-v * fDensity);
    // Along an axis without gravity the plane's tilt still pushes, with the strongest gravity.
    const float g[3] = {gravity.x, gravity.y, gravity.z};
    const float n[3] = {m_normal.x, m_normal.y, m_normal.z};
    float fStrongest = 0.0f;
    for (float f : g) fStrongest = std::fabs(f) > fStrongest ? std::fabs(f) : fStrongest;
    float extra[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        if (g[i] == 0.0f) extra[i] = fStrongest * n[i] * v * fDensity;
    m_buoyancy = m_buoyancy.Add(CVector3(extra[0], extra[1], extra[2]));

    const float fSpeedSq = m_velocity.LengthSq();
    // 0.0001 is the square of 0.01: slower spheres get no drag, which also keeps the division by
    // the speed away from 0.
    if (v != 0.0f && fSpeedSq >= 0.0001f) {
        const float fSpeed = std::sqrt(fSpeedSq);
        const CVector3 drag =
            m_velocity.Scale(-0.5f * fSpeedSq * fSetDensity * m_fWetArea * m_fDrag / fSpeed);
        // Only vertical motion is damped: a hull glides through the water.
        m_drag = CVector3(0.0f, drag.y, 0.0f);
    } else {
        m_drag = CVector3();
    }
    const CVector3 force = m_buoyancy.Add(m_drag);
    // Acting at the submerged centroid instead of the body's centre, the force can turn the body
    // as well as lift it.
    dBodyAddForceAtPos(m_body, force.x, force.y, force.z, m_buoyancyCentre.x, m_buoyancyCentre.y,
                       m_buoyancyCentre.z);
}
