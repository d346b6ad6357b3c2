// The passes' share of the device hooks: what they draw with that lives on the device.
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/passes/RenderPasses.h"
#include "render/water/Water.h"

// The effect models belong to the loading thread until the engine data are in (it fills the model
// list while the main thread may already lose and reset the device, when another start of the
// client raises the window): until then the hooks leave them alone, and the loader creates their
// buffers on the device as it is.
void Render::RestoreRenderPasses(CRenderer* pRenderer) {
    // The water of a loaded level is made again on the restored device (its default-pool targets
    // went with the loss); "Water\\water.dds" stays with the level's texture manager, which keeps it
    // across the reset.
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) (void)InitWater(pRenderer, nullptr);
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return;
    RestoreEffectModels(pRenderer);
    (void)RestoreBlobShadows();
}

void Render::InvalidateRenderPasses() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) {
        // The level's texture manager owns "Water\\water.dds" and keeps it across the loss: only the
        // water's own objects go, and the restore finds the texture where the level load left it.
        CBaseTexture* const pLevelTexture = g_pWaterTexture;
        ReleaseWater(GetGameRenderer());
        g_pWaterTexture = pLevelTexture;
    }
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return;
    InvalidateEffectModels();
    (void)InvalidateBlobShadows();
}
