/*
 * Hands each override to the shared kind helpers: build, joint set-up and drawing go straight to
 * the base unit, while control and step return false when the unit is inactive.
 */
#include "physics/kinds/FixedUnit.h"

#include "physics/kinds/KindWrappers.h"

CFixedUnit::CFixedUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitFixed;
}

bool CFixedUnit::Create() {
    return CreateKindParts(*this);
}

bool CFixedUnit::SetupJoints() {
    return SetupKindJoints(*this);
}

bool CFixedUnit::ApplyControl(UnitControlInput input) {
    return ApplyControlWhileActive(*this, input);
}

bool CFixedUnit::StepDynamics() {
    return StepDynamicsWhileActive(*this);
}

int CFixedUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderKindModels(*this, pRenderer, nPass);
}
