// The physics glue's question for the water height, answered from the live water surface.
#include "physics/services/GlueEffects.h"
#include "render/water/Water.h"

bool EffectGlue::GetWaterHeight(float* pHeight) {
    return GetWaterSurfaceHeight(pHeight);
}
