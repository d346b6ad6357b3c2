// The decal call of the soldier's per-frame model work, which this benchmark links but never makes
// (no soldier lies on a ragdoll here).
#include "render/effects/CommandEffects.h"

void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}
