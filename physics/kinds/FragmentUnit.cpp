// A stone fragment: set off and pushed by the game code, parked after four seconds.
#include "physics/kinds/FragmentUnit.h"

#include "physics/kinds/TransientLife.h"

CFragmentUnit::CFragmentUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitFragment;
}

bool CFragmentUnit::Create() {
    return CreateParts();
}

bool CFragmentUnit::SetupJoints() {
    return true;
}

bool CFragmentUnit::ApplyControl(UnitControlInput) {
    return false;
}

bool CFragmentUnit::StepDynamics() {
    return transient::StepParkedUnit(*this, m_dwStartTime, m_dwParkTime, kLifetime, transient::kDebrisDrag);
}

int CFragmentUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderModels(pRenderer, nPass);
}
