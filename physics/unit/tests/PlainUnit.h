#pragma once
// The smallest unit kind, for tests, benchmarks and fuzzing: it builds through CreateParts, and the
// slots the motion code fills do nothing.
#include "physics/unit/PhysicUnit.h"

namespace unit_test {

class CTestUnit : public CPhysicUnit {
public:
    CTestUnit(CPhysicWorld* pWorld, int nKind) : CPhysicUnit(pWorld) { Kind = nKind; }
    bool Create() override { return CreateParts(); }
    bool ApplyControl(UnitControlInput) override { return false; }
    bool Update() override { return false; }
    bool StepDynamics() override { return false; }
    int Render(CRenderer*, int) override { return 0; }
    bool Fire(int) override { return false; }
    bool AnimateWheels() override { return false; }
    bool UpdateSuspension() override { return false; }
    bool Respawn() override { return false; }
};

}  // namespace unit_test
