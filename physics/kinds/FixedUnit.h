#pragma once
// CFixedUnit: a mount that never moves (a gun emplacement). The world pins it to its spawn pose
// after every step, while its seats, turret and controllers still answer their riders.
#include "physics/unit/PhysicUnit.h"

class CFixedUnit : public CPhysicUnit {
public:
    explicit CFixedUnit(CPhysicWorld* pWorld);

    bool Create() override;
    bool SetupJoints() override;
    // The base control, only while active.
    bool ApplyControl(UnitControlInput input) override;
    // The base step work, only while active.
    bool StepDynamics() override;
    int Render(CRenderer* pRenderer, int nPass) override;
};
