// The passes that only hand the renderer to one object: they set no state of their own.
#include "engine/profiler/ProfilerScope.h"
#include "game/services/GameRenderer.h"
#include "physics/glue/UnitRender.h"
#include "render/passes/RenderPasses.h"
#include "render/services/PassServices.h"
#include "soldier/chars/ShotManager.h"

namespace {
// Four passes of the same shape: fetch the renderer, leave if it or the pass's manager is null,
// open a profiler scope and hand the renderer over. The callee's result is dropped, so a caller
// learns nothing of a skipped or failed pass.
constexpr const char* kPhysicLabel = "Render::RenderPhysic";
constexpr const char* kTraceLabel = "Render::RenderTrace";
constexpr const char* kDecalLabel = "Render::RenderDecal";
constexpr const char* kAttenuationLabel = "Render::RenderAttenuation";
}  // namespace

namespace Render {

void RenderPhysic() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    // Opened after the guard, so a skipped pass records no scope; it lasts until the function
    // returns and thus times the whole call.
    CProfilerScope profile(kPhysicLabel);
    (void)Physic::Render(pRenderer);
}

void RenderTrace() {
    CRenderer* pRenderer = GetGameRenderer();
    // Both pointers are tested here because the manager is passed straight on as the object to
    // draw.
    if (pRenderer == nullptr || g_pShotManager == nullptr) return;
    CProfilerScope profile(kTraceLabel);
    (void)PassServices::RenderShots(g_pShotManager, pRenderer);
}

void RenderDecal() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_pDecalManager == nullptr) return;
    CProfilerScope profile(kDecalLabel);
    (void)PassServices::RenderDecals(g_pDecalManager, pRenderer);
}

void RenderAttenuation() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_pAttenuationLights == nullptr) return;
    CProfilerScope profile(kAttenuationLabel);
    (void)PassServices::RenderAttenuationLights(g_pAttenuationLights, pRenderer);
}

}  // namespace Render
