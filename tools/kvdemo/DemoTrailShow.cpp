/*
 * Starts trail, smoke and spark effects around a crate and moves the flying ones along their
 * paths. Place sets the scene and comes first, since Start and Throw work out their end points
 * from it. They take an idle effect from a pool and, for thrown and rocket effects, add a flight
 * to m_flights, which Step then advances each frame until it lands. A flight only borrows its
 * effect, so the pools must outlive the flights.
 */
#include "tools/kvdemo/DemoTrailShow.h"

#include "models/terrain/Terrain.h"
#include "render/effects/EffectPools.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/SparkSmokeEffect.h"
#include "render/effects/TraceEffect.h"

namespace {

constexpr float kThrowReach = 40.0f;     // from the crate to where the shortest throw leaves and lands
constexpr float kThrowArc = 15.0f;       // the lowest arc's top above the crate's top
constexpr float kLaneStep = 12.0f;       // each further lane reaches this much further and higher
constexpr float kThrowDuration = 1.2f;   // seconds in the air
constexpr float kRocketReach = 220.0f;   // the projectile crosses from this far left to this far right
constexpr float kRocketBehind = 60.0f;   // behind the crate, seen from the camera
constexpr float kRocketHeight = 35.0f;   // above the crate's top
constexpr float kRocketDuration = 2.0f;
constexpr float kSparksBehind = 140.0f;
constexpr float kSparksAside = 50.0f;

}  // namespace

std::vector<std::string> CDemoTrailShow::Names() {
    return {"trail", "rocket", "sparks"};
}

// The terrain is kept as a plain pointer, so it must stay alive while scenes are started.
void CDemoTrailShow::Place(const CVector3& vCrateTop, const CVector3& vAcross, const CVector3& vAway,
                           const CTerrain* pGround) {
    m_vCrateTop = vCrateTop;
    m_vAcross = vAcross;
    m_vAway = vAway;
    m_pGround = pGround;
    // Must follow the assignment of m_pGround, which OnGround reads.
    m_fFootHeight = OnGround(vCrateTop).y;
}

CVector3 CDemoTrailShow::OnGround(const CVector3& p) const {
    float fHeight = m_fFootHeight;
    // The height is set again after a failed lookup, so the result does not depend on what
    // GetHeight left in it.
    if (m_pGround != nullptr && !m_pGround->GetHeight(&fHeight, p.x, p.z)) fHeight = m_fFootHeight;
    return CVector3(p.x, fHeight, p.z);
}

bool CDemoTrailShow::Throw(int nColourKind, int nLane) {
    CTraceEffect* pTrace = FindIdleEffect(g_TraceEffects);
    if (pTrace == nullptr) return false;
    CFlight flight;
    flight.pTrace = pTrace;
    // Lanes 0 to 3 reach 40, 52, 64 and 76 to either side of the crate.
    const float fReach = kThrowReach + kLaneStep * static_cast<float>(nLane);
    flight.vFrom = OnGround(m_vCrateTop.Subtract(m_vAcross.Scale(fReach)));
    flight.vTo = OnGround(m_vCrateTop.Add(m_vAcross.Scale(fReach)));
    // The arc is measured from the midpoint of the two ends, so uneven ground does not change the
    // height at mid-flight. With the crate's top at 20, lane 1 and ends at 0 and 4, it is 20 + 15
    // + 12 - 2 = 45, and 2 + 45 = 47 lies 27 above the crate.
    flight.fArc = m_vCrateTop.y + kThrowArc + kLaneStep * static_cast<float>(nLane) - (flight.vFrom.y + flight.vTo.y) * 0.5f;
    flight.fDuration = kThrowDuration;
    pTrace->Start(flight.vFrom.x, flight.vFrom.y, flight.vFrom.z, nColourKind);
    m_flights.push_back(flight);
    return true;
}

bool CDemoTrailShow::Start(const std::string& strName) {
    if (strName == "trail") {
        bool bAll = true;
        // Throw stands before && bAll so that the remaining throws are still tried after one finds
        // no idle effect.
        for (int nKind = 0; nKind < 4; ++nKind) bAll = Throw(nKind, nKind) && bAll;
        return bAll;
    }
    if (strName == "rocket") {
        CFractalSmokeEffect* pSmoke = FindIdleEffect(g_FractalSmokeEffects);
        if (pSmoke == nullptr) return false;
        CFlight flight;
        flight.pSmoke = pSmoke;
        const CVector3 vMiddle = m_vCrateTop.Add(m_vAway.Scale(kRocketBehind)).Add(CVector3(0.0f, kRocketHeight, 0.0f));
        // fArc stays 0, so the flight is a straight line: 440 units in 2 seconds.
        flight.vFrom = vMiddle.Subtract(m_vAcross.Scale(kRocketReach));
        flight.vTo = vMiddle.Add(m_vAcross.Scale(kRocketReach));
        flight.fDuration = kRocketDuration;
        pSmoke->Start(flight.vFrom.x, flight.vFrom.y, flight.vFrom.z);
        m_flights.push_back(flight);
        return true;
    }
    if (strName == "sparks") {
        CSparkSmokeEffect* pDevice = FindIdleEffect(g_SparkSmokeEffects);
        if (pDevice == nullptr) return false;
        const CVector3 p = OnGround(m_vCrateTop.Add(m_vAway.Scale(kSparksBehind)).Add(m_vAcross.Scale(kSparksAside)));
        // The device stays where it starts, so no flight is added for Step.
        pDevice->Start(p.x, p.y, p.z);
        return true;
    }
    return false;
}

// The factor 4s(1 - s) is 0 at both ends and 1 at the middle; a quarter of the way along it is
// 0.75 of the arc.
CVector3 CDemoTrailShow::FlightPoint(const CFlight& flight, float t) {
    const float s = t / flight.fDuration;
    return CVector3::Lerp(s, flight.vFrom, flight.vTo).Add(CVector3(0.0f, 4.0f * flight.fArc * s * (1.0f - s), 0.0f));
}

void CDemoTrailShow::Step(float dt) {
    for (std::size_t n = 0; n < m_flights.size();) {
        CFlight& flight = m_flights[n];
        flight.fTime += dt;
        const bool bLanded = flight.fTime >= flight.fDuration;
        // The time is held at the duration, so the last position is exactly vTo: 1.15 s plus a
        // step of 0.1 s is drawn at 1.2 s, not beyond the landing point.
        const CVector3 p = FlightPoint(flight, bLanded ? flight.fDuration : flight.fTime);
        if (flight.pTrace != nullptr) {
            flight.pTrace->SetPosition(p.x, p.y, p.z);
            if (bLanded) flight.pTrace->FadeOut();
        }
        if (flight.pSmoke != nullptr) {
            flight.pSmoke->SetPosition(p.x, p.y, p.z);
            if (bLanded) flight.pSmoke->Stop();
        }
        if (bLanded) {
            // Erasing moves the next flight into place n, so n advances only when nothing was
            // erased. The reference flight is not used after this.
            m_flights.erase(m_flights.begin() + static_cast<std::ptrdiff_t>(n));
        } else {
            ++n;
        }
    }
}
