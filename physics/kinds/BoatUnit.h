#pragma once
// CBoatUnit: the unit kind BOAT (5). A boat has no force law of its own: it floats on the
// buoyancy spheres of its info block and is driven and steered by its thrusters, wings (rudders)
// and node animators, all run by the base unit. Without spheres it sinks like any other body.
//
// Threads: built on the loading thread, then main thread only (like every unit).
#include "physics/unit/PhysicUnit.h"

class CBoatUnit : public CPhysicUnit {
public:
    // Kind 5.
    explicit CBoatUnit(CPhysicWorld* pWorld);

    bool Create() override;
    // The base control, only while active.
    bool ApplyControl(UnitControlInput input) override;
    // The base step (spheres, thrusters, wings), only while active.
    bool StepDynamics() override;
    int Render(CRenderer* pRenderer, int nPass) override;
};
