// The window manager's drawing, the damage feedback and the loader's engine-data flag for the pass
// tests; the client links the toolkit's and the effect's own.
#include "render/passes/tests/UiPassFakes.h"

#include <cstdio>

#include "game/leveldata/FrameFlags.h"
#include "game/services/GUI.h"
#include "render/effects/DamageEffect.h"

std::atomic<std::int16_t> g_bEngineDataLoaded{0};
CDamageEffect g_DamageEffect;

namespace ui_pass_fakes {

Recorder& Get() {
    static Recorder s_recorder;
    return s_recorder;
}
void Reset() {
    Get() = Recorder{};
}

}  // namespace ui_pass_fakes

namespace {
void RecordUiPassCall(std::string sCall, CRenderer* pDevice) {
    ui_pass_fakes::Recorder& r = ui_pass_fakes::Get();
    r.calls.push_back(std::move(sCall));
    r.devices.push_back(pDevice);
    if (r.onCall) r.onCall();
}
}  // namespace

int GUI::RenderAll(CRenderer* pDevice) {
    RecordUiPassCall("RenderAll", pDevice);
    return 0;
}

int CDamageEffect::Render(CRenderer* pRenderer, float fFrameTime) {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "DamageEffect.Render %.3f", static_cast<double>(fFrameTime));
    RecordUiPassCall(sz, pRenderer);
    return 1;
}
