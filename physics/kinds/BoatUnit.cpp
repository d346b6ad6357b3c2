// The boat: the base unit's records, run only while the boat is active.
#include "physics/kinds/BoatUnit.h"

#include "physics/kinds/KindWrappers.h"

CBoatUnit::CBoatUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitBoat;
}

bool CBoatUnit::Create() {
    return CreateKindParts(*this);
}

bool CBoatUnit::ApplyControl(UnitControlInput input) {
    return ApplyControlWhileActive(*this, input);
}

bool CBoatUnit::StepDynamics() {
    return StepDynamicsWhileActive(*this);
}

int CBoatUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderKindModels(*this, pRenderer, nPass);
}
