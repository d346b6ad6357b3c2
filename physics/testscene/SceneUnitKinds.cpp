#include "physics/testscene/SceneUnitKinds.h"

#include <cstdio>
#include <cstring>

#include "physics/kinds/AirplaneUnit.h"
#include "physics/kinds/BoatUnit.h"
#include "physics/kinds/CarUnit.h"
#include "physics/kinds/ExplosionUnit.h"
#include "physics/kinds/FixedUnit.h"
#include "physics/kinds/FragmentUnit.h"
#include "physics/kinds/HelicopterUnit.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/kinds/TankUnit.h"

namespace testscene {

namespace {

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
    {"FIXED_", &Make<CFixedUnit>},       {"MOTORCYCLE_", &Make<CMotorcycleUnit>},
    {"CAR_", &Make<CCarUnit>},           {"TANK_", &Make<CTankUnit>},
    {"BOAT_", &Make<CBoatUnit>},         {"HEL_", &Make<CHelicopterUnit>},
    {"AIRPLANE_", &Make<CAirplaneUnit>},
};

}  // namespace

CPhysicUnit* NewUnitForName(const char* szName, CPhysicWorld* pWorld) {
    if (szName == nullptr) return nullptr;
    for (const KindRow& row : kKindRows)
        if (std::strstr(szName, row.szText) != nullptr)
            return row.make != nullptr ? row.make(pWorld) : nullptr;
    return nullptr;
}

void DescribeKindState(const CPhysicUnit& unit, char* szOut, std::size_t nSize) {
    if (szOut == nullptr || nSize == 0) return;
    int n = std::snprintf(szOut, nSize, "drive %.3f steer %.3f", unit.Throttle, unit.Steer);
    if (n < 0 || static_cast<std::size_t>(n) >= nSize) return;
    const std::size_t nUsed = static_cast<std::size_t>(n);
    if (const auto* pBike = dynamic_cast<const CMotorcycleUnit*>(&unit); pBike != nullptr) {
        std::snprintf(szOut + nUsed, nSize - nUsed, " kick %s", pBike->m_bKickArmed != 0 ? "armed" : "spent");
    } else if (const auto* pTank = dynamic_cast<const CTankUnit*>(&unit); pTank != nullptr) {
        std::snprintf(szOut + nUsed, nSize - nUsed, " tracks %.4f %.4f",
                      pTank->m_pTrackLeft ? pTank->m_pTrackLeft->m_fScrollOffset : 0.0f,
                      pTank->m_pTrackRight ? pTank->m_pTrackRight->m_fScrollOffset : 0.0f);
    } else if (const auto* pPlane = dynamic_cast<const CAirplaneUnit*>(&unit); pPlane != nullptr) {
        std::snprintf(szOut + nUsed, nSize - nUsed, " thrust %.3f gear %s", pPlane->GetFirstThrusterValue(),
                      pPlane->m_bGearDown != 0 ? "down" : "up");
    } else if (const auto* pHeli = dynamic_cast<const CHelicopterUnit*>(&unit); pHeli != nullptr) {
        std::snprintf(szOut + nUsed, nSize - nUsed, " hover %d", pHeli->m_bHover);
    } else if (unit.Kind == kUnitBoat && unit.Info && unit.Info->m_pFloaterList) {
        std::snprintf(szOut + nUsed, nSize - nUsed, " submerged %.3f",
                      unit.Info->m_pFloaterList->GetSubmergedRatio());
    }
    const std::size_t nKind = std::strlen(szOut);
    if (unit.GetSeatBody(0) != nullptr && nKind + 1 < nSize)
        std::snprintf(szOut + nKind, nSize - nKind, " turret %.3f %.3f", unit.GetSeatTurretYaw(0),
                      unit.GetSeatTurretPitch(0));
}

}  // namespace testscene
