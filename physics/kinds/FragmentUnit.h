#pragma once
// CFragmentUnit: one stone of the pool of ten that the game code sets off and pushes where a
// shell hits rock ("Fragment_Stone.phy"). It flies for four seconds with air and water drag and
// is then parked far below the map with its bodies asleep. Fragments never hit each other.
//
// Main thread (loaded on the loading thread).
#include <kv/base/Win32Types.h>

#include "physics/unit/PhysicUnit.h"

class CFragmentUnit : public CPhysicUnit {
public:
    static constexpr DWORD kLifetime = 4000;  // milliseconds

    explicit CFragmentUnit(CPhysicWorld* pWorld);

    bool Create() override;
    bool SetupJoints() override;                         // a fragment has no joints
    bool ApplyControl(UnitControlInput input) override;  // no controls
    // Keeps the remaining time, parks the fragment once its four seconds are over, slows it with
    // air and water drag.
    bool StepDynamics() override;
    int Render(CRenderer* pRenderer, int nPass) override;

    DWORD m_dwStartTime = 0;  // clock when set off
    DWORD m_dwParkTime = 0;   // clock when parked; 0 while not parked
};
