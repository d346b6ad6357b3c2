#pragma once
// CHelicopterUnit: the unit kind HELICOPTER (4). Its drive value (Throttle) is the collective: it
// spins the rotor up to 0.6 and then sets the lift, which balances gravity exactly at 1.0. The
// kind adds lift with ground effect, damping, air drag and a self-righting torque on the body
// (whose local x axis is its up axis), a hover hold on Space, and the rotor animation of the body
// model (slow rotor meshes, and blur meshes once it has spun up).
//
// Threads: built on the loading thread, then main thread only (like every unit).
#include <cstdint>
#include <vector>

#include "physics/unit/PhysicUnit.h"

class CHelicopterUnit : public CPhysicUnit {
public:
    // Below this collective the rotor is spinning up and gives the blades' slow meshes.
    static constexpr float kSpinUpCollective = 0.6f;
    // The collective's rise per second while spinning up, whatever the keys.
    static constexpr float kSpinUpRate = 0.25f;
    // The ground effect works below this height (game units) and is greatest below a quarter of it.
    static constexpr float kGroundEffectHeight = 120.0f;

    // Kind 4, no hover, empty node lists.
    explicit CHelicopterUnit(CPhysicWorld* pWorld);

    // The base build, then the rotor, blur and shadow nodes and the rotor bones of the body model
    // (the bones are then posed by the unit).
    bool Create() override;
    // Only while active: hover, spin-up and the collective from W and S, or its return to 0 when
    // nobody drives here; then the base control.
    bool ApplyControl(UnitControlInput input) override;
    // Only while active: the base step, the held wheel joints, then lift, ground effect, damping,
    // drag and righting on the body.
    bool StepDynamics() override;
    // With a body part and its model: the rotor bones turn, the slow and blur meshes swap.
    void UpdateModel() override;
    int Render(CRenderer* pRenderer, int nPass) override;
    // The base respawn, then the hover hold is off.
    bool Respawn() override;

    // The ground-effect factor at a height above the terrain (game units): (1 - t)^2 with
    // t = max(h / 120, 0.25) below 120, else 0.
    [[nodiscard]] static float GroundEffect(float fHeight);
    // The body part's height above the terrain under it (at least 0); false without a terrain,
    // a body, or outside the terrain.
    bool GetHeightAboveGround(float* pHeight) const;

    std::uint8_t m_bHover = 0;
    std::vector<std::int16_t> m_RotorNodes;  // shown while spinning up
    std::vector<std::int16_t> m_BlurNodes;   // shown once spun up
    std::vector<std::int16_t> m_FrontBones;  // turned about their third axis
    std::vector<std::int16_t> m_BackBones;
    std::vector<std::int16_t> m_ShadowNodes;  // follow the rotor meshes

private:
    [[nodiscard]] CPartModel* GetBodyModel() const;
};
