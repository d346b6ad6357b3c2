#pragma once
// CExplosionUnit: the wreck of a vehicle. Each vehicle owns one, loaded from "Explosion_<name>.phy";
// when the vehicle is destroyed its wreck is set off at the vehicle's pose and velocity: the hull
// is thrown up, wheels and turret fly off and the loose pieces spin away. Ten seconds later the
// wreck is parked far below the map with its bodies asleep until it is set off again.
//
// Main thread (loaded on the loading thread).
#include <kv/base/Win32Types.h>

#include <vector>

#include "physics/unit/PhysicUnit.h"

// One push Detonate gave a part, as handed to the rigid-body library.
struct ExplosionPush {
    int nPart = -1;
    bool bBodyFrame = false;            // the hull's push is along its own axes
    double force[3] = {0.0, 0.0, 0.0};  // body frame for the hull, world frame for the rest
    double spin[3] = {0.0, 0.0, 0.0};   // added to the angular velocity; 0 for the hull
};

class CExplosionUnit : public CPhysicUnit {
public:
    static constexpr DWORD kLifetime = 10000;  // milliseconds

    explicit CExplosionUnit(CPhysicWorld* pWorld);

    bool Create() override;
    bool SetupJoints() override;                         // a wreck has no joints
    bool ApplyControl(UnitControlInput input) override;  // no controls
    // Keeps the remaining time, parks the wreck once its ten seconds are over, slows the pieces
    // with air and water drag.
    bool StepDynamics() override;
    int Render(CRenderer* pRenderer, int nPass) override;

    // Sets the wreck off: all bodies awake with automatic disabling, the unit at matrix (the
    // destroyed unit's body matrix, rigid-body units), every part given vLinear and vAngular and
    // then a random push by its role; the ten seconds start. Nothing without a hull ("_Body").
    // Draws from the calling thread's kv_rand sequence.
    void Detonate(const CMatrix4& matrix, const CVector3& vLinear, const CVector3& vAngular) override;

    DWORD m_dwStartTime = 0;  // clock when set off
    DWORD m_dwParkTime = 0;   // clock when parked; 0 while not parked
    // While set, every push Detonate gives is appended here too (tests read them back).
    std::vector<ExplosionPush>* PushLog = nullptr;
};
