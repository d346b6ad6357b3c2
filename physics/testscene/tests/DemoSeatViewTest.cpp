// The seats of every demo unit as the tree writes them: a seat's matrix (its node turned into the
// rider's frame) is what the first-person view looks along (its first row) and stands up by
// (minus its third row), so on a unit at rest facing +z every seat looks ahead and upright.
#include <cmath>

#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"

namespace {

using scene_test::DemoTreeScene;

class DemoSeatView : public DemoTreeScene {};

TEST_F(DemoSeatView, EverySeatLooksAheadAndStandsUpright) {
    const char* const units[] = {
        "CAR_Demo",           "TANK_DemoTank", "FIXED_DemoGun", "MOTORCYCLE_DemoBike",
        "AIRPLANE_DemoPlane", "HEL_DemoHeli",  "BOAT_DemoBoat"};
    float x = 256.0f;
    int nSeats = 0;
    for (const char* szName : units) {
        SCOPED_TRACE(szName);
        CPhysicUnit* pUnit = Add(szName, x, testscene::kDriveStart[1] + 10.0f, testscene::kDriveStart[2]);
        x += 128.0f;
        ASSERT_NE(pUnit, nullptr);
        pUnit->RecordPartStates();
        pUnit->RecordPartStates();
        pUnit->InterpolatePartMatrices(1.0f);
        for (int s = 0; s < pUnit->GetNumRide(); ++s) {
            if (pUnit->GetRideSeat(s)->m_szSeatNode[0] == '\0') continue;
            SCOPED_TRACE(pUnit->GetRideSeat(s)->m_szSeatNode);
            CMatrix4 m;
            if (!pUnit->GetSeatMatrix(m, s)) {
                ADD_FAILURE() << "no part holds the seat's node";
                continue;
            }
            const CVector3 ahead = CVector3(m.m[0][0], m.m[0][1], m.m[0][2]).Normalize();
            const CVector3 up = CVector3(m.m[2][0], m.m[2][1], m.m[2][2]).Normalize().Negate();
            EXPECT_GT(ahead.z, 0.9f) << ahead.x << " " << ahead.y << " " << ahead.z;
            EXPECT_GT(up.y, 0.9f) << up.x << " " << up.y << " " << up.z;
            ++nSeats;
        }
    }
    EXPECT_GE(nSeats, 7) << "every unit has at least its driver's seat node";
}

}  // namespace
