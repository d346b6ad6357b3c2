/*
 * Keeps one renderer pointer, not owned, that a setter replaces and GetGameRenderer hands out.
 */
#include "tools/kvdemo/DemoGameRenderer.h"

#include "game/services/GameRenderer.h"

namespace {
CRenderer* s_pDemoGameRenderer = nullptr;
}  // namespace

void SetDemoGameRenderer(CRenderer* pRenderer) {
    s_pDemoGameRenderer = pRenderer;
}

CRenderer* GetGameRenderer() {
    return s_pDemoGameRenderer;
}
