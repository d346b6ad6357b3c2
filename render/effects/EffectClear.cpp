// Kept apart from the frame's calls: the end of a game clears the pools without drawing them.
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"

void ClearEffects() {
    for (CEffectPoolBase* pPool : kEffectClearOrder) pPool->ClearAll();
}
