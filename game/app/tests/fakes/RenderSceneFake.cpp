// The scene pass, its render targets, the post-processing chain and the effect manager's update,
// recorded among the frame's owners. A program that draws a level links the real scene pass, the
// chain and the effect manager (the scene draws its effects) in place of this file, and
// SceneOverlaysFake.cpp for what the real scene calls.
#include <cstdint>

#include "game/app/tests/fakes/AppOwnersFake.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"

using app_fake::Record;

void Render::RenderScene() {
    Record("RenderScene");
}
void Render::RenderWaterReflectionTarget() {
    Record("RenderWaterReflectionTarget");
}
void Render::RenderWaterRefractionTarget() {
    Record("RenderWaterRefractionTarget");
}
void Render::RenderRainReflectionTarget() {
    Record("RenderRainReflectionTarget");
}
std::int16_t PostProcess::RenderChain() {
    Record("RenderChain");
    return 1;
}
void PostProcess::RestoreDeviceObjects() {
    Record("PostProcess::RestoreDeviceObjects");
}
void PostProcess::InvalidateDeviceObjects() {
    Record("PostProcess::InvalidateDeviceObjects");
}
void UpdateEffects() {
    Record("UpdateEffects");
}
