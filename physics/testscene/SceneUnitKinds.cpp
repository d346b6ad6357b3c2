/*
 * Picks a unit's class by searching its name for the texts of an ordered table, and prints a
 * unit's state as one line of text. The table pairs each text with a maker function, so a new kind
 * needs only a row, placed with care because the first match wins. The state line grows in one
 * caller-supplied buffer: drive and steer first, then what a motorcycle or tank adds, then the
 * turret angles.
 */
#include "physics/testscene/SceneUnitKinds.h"

#include <cstdio>
#include <cstring>

#include "physics/kinds/CarUnit.h"
#include "physics/kinds/ExplosionUnit.h"
#include "physics/kinds/FixedUnit.h"
#include "physics/kinds/FragmentUnit.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/kinds/TankUnit.h"

namespace testscene {

namespace {

// Gives every class the same function signature, so that makers fit in one constexpr table.
template <class Kind>
CPhysicUnit* Make(CPhysicWorld* pWorld) {
    return new Kind(pWorld);
}

struct KindRow {
    const char* szText;
    CPhysicUnit* (*make)(CPhysicWorld*);
};

// In the order the map's unit loader tests the texts: the first match wins.
constexpr KindRow kKindRows[] = {
    // The pooled kinds, which the map loader makes by their role rather than by name: here by the
    // start of their files' names.
    {"Explosion_", &Make<CExplosionUnit>},
    {"Fragment_", &Make<CFragmentUnit>},
    {"RAG_", &Make<CRagDollUnit>},
    {"FIXED_", &Make<CFixedUnit>},
    {"MOTORCYCLE_", &Make<CMotorcycleUnit>},
    {"CAR_", &Make<CCarUnit>},
    {"TANK_", &Make<CTankUnit>},
    {"BOAT_", nullptr},
    {"HEL_", nullptr},
    {"AIRPLANE_", nullptr},
};

}  // namespace

CPhysicUnit* NewUnitForName(const char* szName, CPhysicWorld* pWorld) {
    if (szName == nullptr) return nullptr;
    // The text may stand anywhere in the name, and case counts. "Explosion_CAR_1" gives
    // CExplosionUnit, as that row comes before "CAR_". A matching row without a maker ends the
    // search with null; later rows are not tried.
    for (const KindRow& row : kKindRows)
        if (std::strstr(szName, row.szText) != nullptr)
            return row.make != nullptr ? row.make(pWorld) : nullptr;
    return nullptr;
}

void DescribeKindState(const CPhysicUnit& unit, char* szOut, std::size_t nSize) {
    if (szOut == nullptr || nSize == 0) return;
    int n = std::snprintf(szOut, nSize, "drive %.3f steer %.3f", unit.Throttle, unit.Steer);
    // snprintf returns the full length even when it cuts: "drive 1.000 steer 0.000" gives 23, so
    // with nSize 20 the buffer holds 19 characters and nothing more is appended. Going on would
    // make nSize - nUsed wrap round.
    if (n < 0 || static_cast<std::size_t>(n) >= nSize) return;
    const std::size_t nUsed = static_cast<std::size_t>(n);
    if (const auto* pBike = dynamic_cast<const CMotorcycleUnit*>(&unit); pBike != nullptr) {
        std::snprintf(szOut + nUsed, nSize - nUsed, " kick %s", pBike->m_bKickArmed != 0 ? "armed" : "spent");
    } else if (const auto* pTank = dynamic_cast<const CTankUnit*>(&unit); pTank != nullptr) {
        // A track that is absent prints as 0.0000, so the line keeps its two numbers.
        std::snprintf(szOut + nUsed, nSize - nUsed, " tracks %.4f %.4f",
                      pTank->m_pTrackLeft ? pTank->m_pTrackLeft->m_fScrollOffset : 0.0f,
                      pTank->m_pTrackRight ? pTank->m_pTrackRight->m_fScrollOffset : 0.0f);
    }
    // Measured afresh, since the kind's piece may have been added or cut; in a full buffer nKind +
    // 1 equals nSize and the turret is left out.
    const std::size_t nKind = std::strlen(szOut);
    if (unit.GetSeatBody(0) != nullptr && nKind + 1 < nSize)
        std::snprintf(szOut + nKind, nSize - nKind, " turret %.3f %.3f", unit.GetSeatTurretYaw(0),
                      unit.GetSeatTurretPitch(0));
}

}  // namespace testscene
