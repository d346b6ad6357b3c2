#pragma once
// Recording stand-ins of the window manager's drawing and the screen damage feedback for the pass
// tests: each call appends "RenderAll" or "DamageEffect.Render <frame time>" and runs the hook.
#include <functional>
#include <string>
#include <vector>

class CRenderer;

namespace ui_pass_fakes {

struct Recorder {
    std::vector<std::string> calls;
    std::vector<CRenderer*> devices;  // the device each call got
    std::function<void()> onCall;     // runs inside every recorded call
};
Recorder& Get();
void Reset();

}  // namespace ui_pass_fakes
