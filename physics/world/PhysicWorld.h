#pragma once
// CPhysicWorld: the shared physics world of a map. So far only its airfoil table: the rows every
// wing looks its lift and drag up in each step.
#include <vector>

#include "engine/math/Vector3.h"

class CPhysicWorld {
public:
    // The table file, loose in the Data folder.
    static constexpr const char* kAirfoilFileName = "NACA 0012 (symmetrical).afl";

    // Makes the Data folder the calling thread's folder and reads the table into m_airfoil
    // (replacing what it held). A missing file shows one box "Can't read <name> file", caption
    // "Error!", and returns false; a file with no row returns false too. Any thread.
    [[nodiscard]] bool ReadAirfoilTable();
    // The (angle, lift, drag) row for fAngle in degrees; false, with out untouched, outside the
    // table or with fewer than two rows.
    [[nodiscard]] bool LookupAirfoil(float fAngle, CVector3& out) const;

    std::vector<CVector3> m_airfoil;  // (angle, lift coefficient, drag coefficient), file order
};

// The world of the loaded map; null while none is built.
extern CPhysicWorld* g_pPhysicWorld;
