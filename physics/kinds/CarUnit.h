#pragma once
// CCarUnit: a body on wheel joints with suspension. Every wheel is driven; the steered wheels
// (steer word 0) turn by a servo towards the steering value within +-0.75 rad. The suspension's
// stiffness comes from the info block's spring and damper; a quad bike's rear wheel part, named
// exactly "CAR_ATV_Wheel_B", gets a suspension twice as stiff.
#include "physics/unit/PhysicUnit.h"

class CCarUnit : public CPhysicUnit {
public:
    static constexpr float kSteerLimit = 0.6f;
    static constexpr float kWheelTurnLimit = 0.75f;  // rad
    static constexpr const char* kAtvRearWheel = "CAR_ATV_Wheel_B";

    explicit CCarUnit(CPhysicWorld* pWorld);

    bool Create() override;
    // The base set-up, then every wheel joint's suspension from the spring and damper (doubled
    // for the quad bike's rear wheel).
    bool SetupJoints() override;
    // The drive and steering ramps (steering within +-0.6), then the base control.
    bool ApplyControl(UnitControlInput input) override;
    // Only while active: the base step work and the wheel motors.
    bool StepDynamics() override;
    int Render(CRenderer* pRenderer, int nPass) override;
};
