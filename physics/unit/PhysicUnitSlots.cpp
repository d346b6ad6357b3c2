// The base behaviour of the unit's per-frame and per-step slots: update, step, control, wheel
// posing and measuring, respawn.
#include "physics/unit/PhysicUnit.h"

bool CPhysicUnit::ApplyControl(UnitControlInput) {
    return false;
}

bool CPhysicUnit::Update() {
    return false;
}

bool CPhysicUnit::StepDynamics() {
    return false;
}

bool CPhysicUnit::AnimateWheels() {
    return false;
}

bool CPhysicUnit::UpdateSuspension() {
    return false;
}

bool CPhysicUnit::Respawn() {
    return false;
}
