/*
 * Stores the per-unit tables that the frame update and the renderer share, and answers small
 * questions about one unit. The queries change no unit; those that take one return a neutral
 * result for null. GetUnitThrottle and GetUnitThrottleRatio split the kinds the same way: some
 * read the unit's own throttle, the others go through GetFirstEngine. GetUnitIndex turns a unit
 * into the index the tables expect.
 */
#include "physics/glue/Tables.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Matrix4.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"

CVector3 g_UnitAmbientColour[kUnitTableSize];
CVector3 g_UnitDiffuseColour[kUnitTableSize];
std::int16_t g_UnitVisible[kUnitTableSize] = {};
std::vector<std::uint8_t> g_UnitSyncOwner;
float g_fPhysicTimeAccumulator = 0.0f;
CPhysicUnit* g_pLocalRideUnit = nullptr;

bool IsAircraftUnit(const CPhysicUnit* pUnit) {
    return pUnit != nullptr && (pUnit->Kind == kUnitAirplane || pUnit->Kind == kUnitHelicopter);
}

CPhysicUnit* Physic::GetLocalPlayerUnit() {
    if (!SessionGlue::HasSession()) return g_pLocalRideUnit;
    if (g_pLocalChar == nullptr || g_pPhysicWorld == nullptr) return nullptr;
    return g_pPhysicWorld->GetUnit(CharGlue::GetRideUnit(g_pLocalChar));
}

bool Physic::IsUnitOverturned(const CPhysicUnit* pUnit) {
    if (pUnit == nullptr) return false;
    CQuaternion q;  // identity without a body part
    (void)pUnit->GetBodyPose(nullptr, &q);
    CMatrix4 rotation;
    rotation.SetRotationQuaternion(q);  // column-vector form: world = rotation * local
    // The body's X axis in world space: the first column.
    const CVector3 vAxis = CVector3(rotation.m[0][0], rotation.m[1][0], rotation.m[2][0]).Normalize();
    // Rounding in Normalize can leave a component just past 1, where acos gives NaN and the test
    // below would report an overturned unit as upright. An axis with y = -0.5 gives acos(0.5) =
    // 1.05, so overturned; y = 0.5 gives 2.09, so not.
    const float fCos = std::clamp(-vAxis.y, -1.0f, 1.0f);
    return std::acos(fCos) < 1.5707964f;
}

bool Physic::GetFirstEngine(const CPhysicUnit* pUnit, float* pValue, float* pLimit0, float* pLimit1) {
    if (pUnit == nullptr || !pUnit->Info || !pUnit->Info->m_pEngineList) return false;
    const CUnitThruster* pEngine = pUnit->Info->m_pEngineList->Get(0);
    if (pEngine == nullptr) return false;
    // Each output is optional, so callers pass null for what they do not need; on failure none is
    // written.
    if (pValue != nullptr) *pValue = pEngine->m_value;
    if (pLimit0 != nullptr) *pLimit0 = pEngine->m_min;
    if (pLimit1 != nullptr) *pLimit1 = pEngine->m_max;
    return true;
}

float Physic::GetUnitThrottle(const CPhysicUnit* pUnit) {
    if (pUnit == nullptr) return 0.0f;
    switch (pUnit->Kind) {
        case kUnitCar:
        case kUnitTank:
        case kUnitHelicopter:
        case kUnitMotorcycle:
            return pUnit->Throttle;
        case kUnitAirplane:
        case kUnitBoat: {
            float fValue = 0.0f;
            return GetFirstEngine(pUnit, &fValue, nullptr, nullptr) ? fValue : 0.0f;
        }
        default:
            return 0.0f;
    }
}

bool Physic::GetUnitThrottleRatio(const CPhysicUnit* pUnit, float* pOut) {
    if (pOut != nullptr) *pOut = 0.0f;
    if (pUnit == nullptr || pOut == nullptr) return false;
    float fValue = 0.0f, fLimit0 = 0.0f, fLimit1 = 0.0f;
    switch (pUnit->Kind) {
        case kUnitCar:
        case kUnitTank:
        case kUnitHelicopter:
        case kUnitMotorcycle:
            fValue = pUnit->Throttle;
            // Without an info block both limits stay 0, so the ratio is 0 but the call still
            // succeeds.
            if (pUnit->Info) {
                fLimit0 = pUnit->Info->m_fMaxThrottle;
                fLimit1 = pUnit->Info->m_fMaxReverse;
            }
            break;
        case kUnitAirplane:
        case kUnitBoat:
            if (!GetFirstEngine(pUnit, &fValue, &fLimit0, &fLimit1)) return false;
            break;
        default:
            return false;
    }
    // A limit may be negative, so magnitudes are compared: a value of -3 with limits 10 and -4
    // gives 3 / 10 = 0.3. The result is not capped at 1.
    const float fLimit = std::max(std::fabs(fLimit0), std::fabs(fLimit1));
    *pOut = fLimit == 0.0f ? 0.0f : std::fabs(fValue) / fLimit;
    return true;
}

int Physic::GetUnitIndex(const CPhysicUnit* pUnit) {
    if (pUnit == nullptr || g_pPhysicWorld == nullptr) return -1;
    const auto& units = g_pPhysicWorld->m_units;
    // A linear search on the pointer, which does not read the unit itself.
    const auto it = std::find(units.begin(), units.end(), pUnit);
    return it == units.end() ? -1 : static_cast<int>(it - units.begin());
}
