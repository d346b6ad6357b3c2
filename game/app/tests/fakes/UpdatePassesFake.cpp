// Recording stand-ins for the update passes and the game world's answers, for the frame
// function's tests: each pass records its name into the owners' recorder, so the frame's drawing
// calls and its passes form one ordered list.
#include "game/app/UpdatePasses.h"
#include "game/app/tests/fakes/AppOwnersFake.h"

#include <cstdio>

// #name turns only the function's name into text, so Update::UpdateClient records "UpdateClient"
// without its scope.
#define KV_RECORDING_PASS(ns, name) \
    void ns::name() {               \
        app_fake::Record(#name);    \
    }
// The order of these rows has no effect on the recorded list, which follows the order in which the
// frame calls the passes. Each row expands to a whole function definition and so takes no
// semicolon.
KV_RECORDING_PASS(Update, UpdateClient)
KV_RECORDING_PASS(Update, UpdateOcclusion)
KV_RECORDING_PASS(Update, UpdateCharControl)
KV_RECORDING_PASS(Update, UpdateChar)
KV_RECORDING_PASS(Update, UpdateCable)
KV_RECORDING_PASS(Update, UpdatePhysic)
KV_RECORDING_PASS(Update, UpdateGlbalObj)
KV_RECORDING_PASS(Update, UpdateEffect)
KV_RECORDING_PASS(Update, UpdateLight)
KV_RECORDING_PASS(Update, UpdateSound)
KV_RECORDING_PASS(Update, UpdateRain)
KV_RECORDING_PASS(Update, UpdateFlag)
KV_RECORDING_PASS(Update, UpdateBGM)
#undef KV_RECORDING_PASS

void Update::CheckDeadZone(CChar*) {
    // Written out because the macro makes only functions without parameters; the soldier passed in
    // is not part of the text.
    app_fake::Record("CheckDeadZone");
}
void Update::UpdateCrossHair(CChar*) {
    app_fake::Record("UpdateCrossHair");
}
// This one and the next belong to no scope, which the macro's ns:: would require.
void UpdateDecorations() {
    app_fake::Record("UpdateDecorations");
}
void UpdateItemSoundRanges() {
    app_fake::Record("UpdateItemSoundRanges");
}

// The queries from here to IsEngineDataLoaded record nothing, so however often the frame asks, the
// expected list of calls stays the same.
CVector3 AppLinks::GetFogColor() {
    return app_fake::Get().fogColor;
}
CVector3 AppLinks::GetWaterDeepColor() {
    return app_fake::Get().waterDeepColor;
}
bool AppLinks::HasWaterReflectionTarget() {
    return app_fake::Get().bWaterReflectionTarget;
}
bool AppLinks::HasWaterRefractionTarget() {
    return app_fake::Get().bWaterRefractionTarget;
}
bool AppLinks::IsEngineDataLoaded() {
    return app_fake::Get().bEngineDataLoaded;
}
// The distance is kept to one decimal, so a test can check what the frame passed: 1234.56 gives
// "UpdateTerrain 1234.6".
void AppLinks::UpdateTerrain(float fVisibleDistance) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "UpdateTerrain %.1f", fVisibleDistance);
    app_fake::Record(sz);
}
void AppLinks::RestoreLevelDeviceObjects(CRenderer*) {
    app_fake::Record("RestoreLevelDeviceObjects");
}
void AppLinks::InvalidateLevelDeviceObjects() {
    app_fake::Record("InvalidateLevelDeviceObjects");
}
