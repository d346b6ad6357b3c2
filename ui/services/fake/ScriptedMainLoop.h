#pragma once
// A main loop for tests of windows that wait (MainLoop of ui/services/MainLoop.h): each pass hands
// the next scripted message to the test's dispatcher, or reports the end. Once the end was
// reported, or the script has run out, every later pass reports it again, so a wait that never
// gets its answer ends instead of spinning. Main thread only.
#include <kv/base/Win32Types.h>

#include <functional>
#include <vector>

namespace ui_fake {

struct CLoopStep {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool bEnd = false;  // this pass reports the end instead of a message
};

// The end of the program as a step.
inline CLoopStep LoopEnd() {
    return CLoopStep{0, 0, 0, true};
}

// Replaces the script and the dispatcher (which gets one message per pass) and zeroes the count.
void ScriptMainLoop(std::vector<CLoopStep> steps, std::function<void(UINT, WPARAM, LPARAM)> dispatch);
// The passes run since the last ScriptMainLoop, the ones that reported the end included.
[[nodiscard]] int MainLoopPasses();

}  // namespace ui_fake
