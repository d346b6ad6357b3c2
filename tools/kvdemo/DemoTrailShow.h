#pragma once
// The trail and smoke scenes of the effects view, driven the way their owners drive them in the
// game: thrown weapons flying a parabola over the crate with their coloured trails (faded at the
// landing), a projectile crossing the scene with its smoke trail (stopped at the far side), and a
// spark-smoke device on the ground. Takes its instances from the manager's pools by the spawn rule,
// so the pools must be built first. Main thread only.
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

class CFractalSmokeEffect;
class CTerrain;
class CTraceEffect;

class CDemoTrailShow {
public:
    // The names Start takes.
    static std::vector<std::string> Names();

    // Where the scenes play: over the crate's top, across the screen along vAcross (horizontal,
    // unit length) and away from the camera along vAway, on the ground (null: at the crate's foot).
    void Place(const CVector3& vCrateTop, const CVector3& vAcross, const CVector3& vAway, const CTerrain* pGround);
    // "trail": four throws over the crate, one inside the other, colour kinds 0 to 3; "rocket": a
    // projectile across the screen behind the crate; "sparks": a spark-smoke device on the ground
    // behind it. False for another name or when the pool has no idle instance.
    bool Start(const std::string& strName);
    // One throw over the crate with the colour kind (the view's keys 0 to 3); nLane 0 to 3, from the
    // shortest and lowest arc to the longest and highest.
    bool Throw(int nColourKind, int nLane);
    // Moves every flight on by dt seconds (before the effect update of the frame).
    void Step(float dt);

private:
    struct CFlight {
        CTraceEffect* pTrace = nullptr;
        CFractalSmokeEffect* pSmoke = nullptr;
        CVector3 vFrom;
        CVector3 vTo;
        float fArc = 0.0f;       // height of the parabola above the line from vFrom to vTo
        float fDuration = 1.0f;  // seconds from start to landing
        float fTime = 0.0f;
    };
    [[nodiscard]] static CVector3 FlightPoint(const CFlight& flight, float t);
    // The ground point under p (at the crate's foot without a ground).
    [[nodiscard]] CVector3 OnGround(const CVector3& p) const;

    CVector3 m_vCrateTop;
    CVector3 m_vAcross{1.0f, 0.0f, 0.0f};
    CVector3 m_vAway{0.0f, 0.0f, 1.0f};
    const CTerrain* m_pGround = nullptr;
    float m_fFootHeight = 0.0f;
    std::vector<CFlight> m_flights;
};
