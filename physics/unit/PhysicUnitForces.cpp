// Forces the game code puts on a whole unit at once: the push that throws fragments, wrecks and
// ragdolls about.
#include "physics/unit/PhysicUnit.h"

void CPhysicUnit::AddForceToAllParts(float x, float y, float z) {
    for (auto& pPart : Parts)
        if (pPart->Body != nullptr) dBodyAddForce(pPart->Body, x, y, z);
}
