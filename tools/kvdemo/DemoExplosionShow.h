#pragma once
// The explosion and fire scenes of the effects view, started the way their owners start them in the
// game: a ground explosion tilted to the ground under it, a small explosion, a grenade's flash, an
// aimed fire ball and a big explosion at a ground point, and a vehicle's fire on the crate that
// burns until it is stopped. Takes its instances from the manager's pools by the spawn rule (the
// fire by the hand-out accessor, as a unit owns its own), so the pools must be built first. Main
// thread only.
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

class CFlameLickEffect;
class CTerrain;

class CDemoExplosionShow {
public:
    // The names Start takes: "explosion", "small", "grenade", "fireball", "big" and "flame".
    static std::vector<std::string> Names();

    // The crate's top (where the fire burns) and the ground the explosions tilt to (null: flat).
    void Place(const CVector3& vCrateTop, const CTerrain* pGround);
    // Starts the named scene at the ground point (the fire on the crate whatever the point). False
    // for another name or when the pool has no idle instance.
    bool Start(const std::string& strName, const CVector3& vGroundPoint);
    // Stops the crate's fire; it dies out by itself. False when it is not burning.
    bool StopFlame();
    // The unit normal of the ground at the point, from its heights a few units to each side; up
    // where there is no ground.
    [[nodiscard]] CVector3 GroundNormal(const CVector3& vPoint) const;

private:
    CVector3 m_vCrateTop;
    const CTerrain* m_pGround = nullptr;
    CFlameLickEffect* m_pFlame = nullptr;
};
