// The cable and mine passes of the scene: they stand here, beside their managers, because the
// render passes below cannot see the managers' classes.
#include "engine/profiler/ProfilerScope.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "game/world/CableManager.h"
#include "game/world/MineManager.h"
#include "render/services/PassServices.h"

namespace {
constexpr const char* kCableLabel = "Render::RenderCable";
constexpr const char* kMineLabel = "Render::RenderMine";
}  // namespace

void Render::RenderCable() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pCableManager == nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kCableLabel);
    g_pCableManager->Render(pRenderer);
}

void Render::RenderMine() {
    if (g_pMineManager == nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kMineLabel);
    g_pMineManager->Render(pRenderer);
}
