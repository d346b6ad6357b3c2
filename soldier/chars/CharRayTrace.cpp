// The ray test of the crosshair and the name tags against the soldiers, the vehicles and the
// level. The segment query itself is the physics glue's; the list leaves out the player's own
// unit. Main thread only.
#include "physics/glue/Tables.h"
#include "physics/glue/UnitTrace.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"

std::int16_t CharData::RayTrace(const CVector3& vFrom, const CVector3& vTo, CVector3* pHit, std::int32_t* pnCharIndex,
                                std::int32_t* pnUnitIndex) {
    KV_ASSERT_THREAD(soldier::MainThread());
    return Physic::TraceSegmentPast(&vFrom, &vTo, pHit, pnCharIndex, pnUnitIndex, Physic::GetLocalPlayerUnit());
}

std::int16_t CharData::RayTraceNoPoint(const CVector3& vFrom, const CVector3& vTo, std::int32_t* pnCharIndex,
                                       std::int32_t* pnUnitIndex) {
    CVector3 vHit;
    return RayTrace(vFrom, vTo, &vHit, pnCharIndex, pnUnitIndex);
}
