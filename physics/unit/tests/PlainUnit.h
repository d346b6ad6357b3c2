#pragma once
// The smallest unit kind, for tests, benchmarks and fuzzing: it builds through CreateParts, draws
// nothing and keeps the base behaviour of every other slot.
#include "physics/unit/PhysicUnit.h"

namespace unit_test {

class CTestUnit : public CPhysicUnit {
public:
    CTestUnit(CPhysicWorld* pWorld, int nKind) : CPhysicUnit(pWorld) { Kind = nKind; }
    bool Create() override { return CreateParts(); }
    int Render(CRenderer*, int) override { return 0; }
};

}  // namespace unit_test
