// Turret and gun parts posed from their axis angles, and the seat queries of the soldier, camera
// and HUD code.
#include "physics/unit/PhysicUnit.h"

void CPhysicUnit::ApplyTurretAngles(bool) {}

bool CPhysicUnit::SetJointAngle(int, float, bool) {
    return false;
}

float CPhysicUnit::GetSeatTurretYaw(int) const {
    return 0.0f;
}
float CPhysicUnit::GetSeatTurretPitch(int) const {
    return 0.0f;
}
float CPhysicUnit::GetSeatYawDelta(int) const {
    return 0.0f;
}
float CPhysicUnit::GetSeatPitchDelta(int) const {
    return 0.0f;
}
bool CPhysicUnit::GetSeatYawRange(float*, float*, int) const {
    return false;
}
bool CPhysicUnit::GetSeatPitchRange(float*, float*, int) const {
    return false;
}
bool CPhysicUnit::GetSeatMatrix(CMatrix4&, int) const {
    return false;
}
CMatrix4 CPhysicUnit::ToWorldMatrix(const CMatrix4& A, const CMatrix4& B) const {
    return A.Multiply(B);
}
