#pragma once
// CAirplaneUnit: the unit kind AIRPLANE (3). Thrusters, wings and node animators of its info block
// do the flying; the kind adds the ground handling (a steered nose wheel, a parking brake while
// the engine idles and the aircraft is slow), a speed-squared drag on the body, and a landing gear
// that the body model's animation raises and lowers by speed and height.
//
// Threads: built on the loading thread, then main thread only (like every unit).
#include <cstdint>
#include <vector>

#include "physics/unit/PhysicUnit.h"

class CAirplaneUnit : public CPhysicUnit {
public:
    // The gear rules' limits, game units and speed units.
    static constexpr float kGearSpeed = 150.0f;        // above it the gear may go up
    static constexpr float kGearRaiseHeight = 200.0f;  // above it the gear may go up
    static constexpr float kGearLowerHeight = 800.0f;  // below it a slow aircraft lowers its gear
    // The parking brake: the wheels' rolling torque while idle and slow, and otherwise.
    static constexpr float kBrakeSpeed = 16.0f;
    static constexpr float kParkingBrake = 6.0f;
    static constexpr float kRollingBrake = 0.2f;
    // The steering value's limit (radians of the nose wheel's target).
    static constexpr float kMaxSteer = 0.25f;

    // The gear animation's state in the body model.
    enum class GearAnimation { None, Idle, Running, Finished };

    // Kind 3, gear down.
    explicit CAirplaneUnit(CPhysicWorld* pWorld);

    // The base build, every gear bone back at rest under the animation, then the gear lowered.
    bool Create() override;
    // Only while active: the steering ramp from A and D (clamped to +-0.25), or its return when
    // nobody drives here; then the base control (wings, thrusters, animators).
    bool ApplyControl(UnitControlInput input) override;
    // Only while active: the base step, the nose-wheel servo and the brake on every wheel joint,
    // the body drag.
    bool StepDynamics() override;
    // With a body part and its model: the gear rules and the gear bones, then the base.
    void UpdateModel() override;
    int Render(CRenderer* pRenderer, int nPass) override;
    // The base respawn; on success the gear is down again with its animation at time 0.
    bool Respawn() override;

    // Starts the body model's gear animation: backwards from its end (lowering) for true,
    // forwards (raising) for false. Nothing without a body model.
    void SetGear(bool bDown);

    // The state of the body model's gear animation; None without a body model or animation.
    [[nodiscard]] GearAnimation GetGearAnimation() const;
    // The value of the first thruster, 0 when the unit has none.
    [[nodiscard]] float GetFirstThrusterValue() const;
    // The body part's height above the terrain under it, game units; 0 without a terrain or
    // outside it.
    [[nodiscard]] float GetHeightAboveGround() const;

    std::uint8_t m_bGearDown = 1;

    // One animated bone of the gear in the body model, and whether the unit holds its matrix.
    struct GearBone {
        std::int16_t nBone = -1;
        std::uint8_t bHeld = 0;
    };
    std::vector<GearBone> m_GearBones;

private:
    [[nodiscard]] CPartModel* GetBodyModel() const;
    void ReleaseGearBones();
};
