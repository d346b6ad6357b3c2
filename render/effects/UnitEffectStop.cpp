// The in-game command handlers' stop of a destroyed unit's own effects (CommandEffects.h), over the
// unit the physics world holds at the index. A file of its own: it alone reaches into the physics
// world. Main thread only.
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/FlameLickEffect.h"

void Effects::StopUnitEffects(int nUnit) {
    CPhysicUnit* pUnit = g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nUnit) : nullptr;
    if (pUnit == nullptr) return;
    if (pUnit->FlameEffect != nullptr) static_cast<CFlameLickEffect*>(pUnit->FlameEffect)->Stop();
    // The unit's rotor dust (pUnit->DustEffect, a CDustWindEffect) is stopped here as well once the
    // dust effect is built.
}
