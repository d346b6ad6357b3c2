// The chain's targets and kept surfaces, and the target viewport, which the soldiers' and units'
// shadow passes set again through the physics glue. Apart from the operations, so a program that
// takes only the viewport does not take the scene pass with them.
#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "engine/renderer/Renderer.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessTargets.h"

namespace PostProcess {
CTargets g_Targets;
CKeptSurfaces g_KeptSurfaces;
std::int16_t g_nAfterImageIndex = 0;
}  // namespace PostProcess

void PostProcess::SetTargetViewport() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    D3DVIEWPORT8 viewport{};
    viewport.Width = std::min<DWORD>(g_Targets.size.nWidth, pRenderer->m_d3dsdBackBuffer.Width);
    viewport.Height = std::min<DWORD>(g_Targets.size.nHeight, pRenderer->m_d3dsdBackBuffer.Height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    (void)pRenderer->SetViewport(&viewport);
}
