#pragma once
// CMotorcycleUnit: a two-wheeler. The rear wheel (a wheel joint whose steer word is set: it does
// not steer) is driven, the front wheel turns by a servo towards the steering value and rolls
// freely; a lean controller tilts the body into turns, rights it when it pitches too far and damps
// its spin. The rider can kick it once; contacts of both wheels re-arm the kick, at most once
// every 2000 ms.
#include <cstdint>
#include <vector>

#include "physics/unit/PhysicUnit.h"

class CMotorcycleUnit : public CPhysicUnit {
public:
    static constexpr float kSteerLimit = 0.26f;
    static constexpr std::uint32_t kRearmInterval = 2000;  // ms

    explicit CMotorcycleUnit(CPhysicWorld* pWorld);

    bool Create() override;
    bool SetupJoints() override;
    // Only while active: the drive and steering ramps, then the base control.
    bool ApplyControl(UnitControlInput input) override;
    // Only while active: the base step work, the wheel motors and the lean controller.
    bool StepDynamics() override;
    int Render(CRenderer* pRenderer, int nPass) override;
    // The base respawn, then the kick is armed again.
    bool Respawn() override;
    // The step's contact records of this unit (handed over by the world's gathering).
    void HandleContacts(const std::vector<CPhysicContact>& contacts) override;

    // When armed, active and with a body part: lifts the front (a body-frame torque and push),
    // disarms and returns true; otherwise false.
    bool ApplyKick();

    std::uint8_t m_bKickArmed = 1;
    std::uint32_t m_dwLastRearm = 0;  // timeGetTime of the last re-arming

private:
    void ApplyWheelMotors();
    void ApplyLean();
};
