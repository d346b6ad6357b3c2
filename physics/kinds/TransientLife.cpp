// The shared step of parked transient units and their random values.
#include "physics/kinds/TransientLife.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include "physics/unit/PhysicUnit.h"

namespace transient {

bool StepParkedUnit(CPhysicUnit& unit, DWORD dwStart, DWORD& dwPark, DWORD dwLifetime,
                    const DebrisDrag& drag) {
    const DWORD dwNow = timeGetTime();
    const DWORD t = dwNow - dwStart;
    if (t <= dwLifetime) {
        unit.LifeValue = static_cast<float>(dwLifetime - t) * 0.001f;
    } else if (dwPark == 0) {
        unit.EnableBodies(false);
        PhysicPose pose;
        pose.position[1] = kParkHeight;
        unit.PlaceAt(pose);
        // The world treats the unit as idle from this step on, not only after its next recount.
        unit.CountEnabledBodies();
        dwPark = dwNow;
        unit.LifeValue = 0.0f;
        return false;
    } else {
        unit.LifeValue = 0.0f;
    }
    if (unit.IsActive())
        unit.ApplyDamping(drag.fLinear, drag.fAngular, drag.fLinearInWater, drag.fAngularInWater,
                          drag.fMaxSpeed, drag.fMaxSpin);
    return true;
}

float RandomIn(float a, float b) {
    return a + static_cast<float>(kv_rand()) * (1.0f / 32767.0f) * (b - a);
}

}  // namespace transient
