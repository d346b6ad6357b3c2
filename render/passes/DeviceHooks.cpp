// The passes' share of the device hooks: what they draw with that lives on the device.
#include "render/effects/Effects.h"
#include "render/passes/RenderPasses.h"

void Render::RestoreRenderPasses(CRenderer* pRenderer) {
    RestoreEffectModels(pRenderer);
}

void Render::InvalidateRenderPasses() {
    InvalidateEffectModels();
}
