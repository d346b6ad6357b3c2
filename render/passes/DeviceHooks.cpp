// The passes' share of the device hooks: what they draw with that lives on the device.
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/passes/RenderPasses.h"
#include "render/water/RainObjects.h"
#include "render/water/Water.h"

// The effect models belong to the loading thread until the engine data are in (it fills the model
// list while the main thread may already lose and reset the device, when another start of the
// client raises the window): until then the hooks leave them alone, and the loader creates their
// buffers on the device as it is.
void Render::RestoreRenderPasses(CRenderer* pRenderer) {
    // The water and the rain of a loaded level are made again on the restored device (their
    // default-pool targets went with the loss); "Water\\water.dds" and the rain's pictures stay with
    // the level's texture manager, which keeps them across the reset.
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) {
        (void)InitWater(pRenderer, nullptr);
        (void)InitRain(pRenderer, nullptr);
    }
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return;
    RestoreEffectModels(pRenderer);
    (void)RestoreBlobShadows();
}

void Render::InvalidateRenderPasses() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) {
        // The level's texture manager owns "Water\\water.dds" and the rain's pictures and keeps them
        // across the loss: only the water's and the rain's own objects go, and the restore finds the
        // textures where the level load left them.
        CBaseTexture* const pLevelTexture = g_pWaterTexture;
        ReleaseWater(GetGameRenderer());
        g_pWaterTexture = pLevelTexture;
        const RainPictures rainPictures = g_RainPictures;
        (void)ReleaseRain();
        g_RainPictures = rainPictures;
    }
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return;
    InvalidateEffectModels();
    (void)InvalidateBlobShadows();
}
