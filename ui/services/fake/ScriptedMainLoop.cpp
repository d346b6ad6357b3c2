/*
 * Plays a test's list of messages as the main loop, one step per pass, through the test's
 * dispatcher. ScriptMainLoop must come first, or the empty script makes the first pass report the
 * end.
 */
#include "ui/services/fake/ScriptedMainLoop.h"

#include <cstddef>
#include <utility>

#include "ui/services/MainLoop.h"

namespace {

struct CScriptedLoop {
    std::vector<ui_fake::CLoopStep> steps;
    std::function<void(UINT, WPARAM, LPARAM)> dispatch;
    std::size_t nNext = 0;
    bool bEnded = false;
    int nPasses = 0;
};

CScriptedLoop& Loop() {
    static CScriptedLoop loop;
    return loop;
}

}  // namespace

void ui_fake::ScriptMainLoop(std::vector<CLoopStep> steps, std::function<void(UINT, WPARAM, LPARAM)> dispatch) {
    CScriptedLoop& loop = Loop();
    loop.steps = std::move(steps);
    loop.dispatch = std::move(dispatch);
    loop.nNext = 0;
    loop.bEnded = false;
    loop.nPasses = 0;
}

int ui_fake::MainLoopPasses() {
    return Loop().nPasses;
}

int16_t MainLoop() {
    CScriptedLoop& loop = Loop();
    ++loop.nPasses;
    // The size test must precede the indexing. An end step is not consumed, but bEnded makes it
    // last: one message and then LoopEnd() gives 0, 1, 1 over three passes.
    if (loop.bEnded || loop.nNext >= loop.steps.size() || loop.steps[loop.nNext].bEnd) {
        loop.bEnded = true;
        return 1;
    }
    // Copied out first: the dispatcher may script the loop anew.
    const ui_fake::CLoopStep step = loop.steps[loop.nNext++];
    if (loop.dispatch) loop.dispatch(step.msg, step.wParam, step.lParam);
    return 0;
}
