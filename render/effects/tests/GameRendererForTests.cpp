// The application's renderer as the effect tests hand it to the manager.
#include "game/services/GameRenderer.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {
CRenderer* s_pEffectTestRenderer = nullptr;
}  // namespace

void effects_test::SetGameRenderer(CRenderer* pRenderer) {
    s_pEffectTestRenderer = pRenderer;
}

CRenderer* GetGameRenderer() {
    return s_pEffectTestRenderer;
}
