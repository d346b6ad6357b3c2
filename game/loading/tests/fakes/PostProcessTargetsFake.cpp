// The post-processing targets the engine data ask for, for the loader's tests: none are made.
// A file of its own, so a program that links the real chain before the loader's stand-ins takes
// the chain's.
#include "game/loading/tests/fakes/PostProcessTargetsFake.h"

#include "game/loading/EngineDataServices.h"

std::int16_t PostProcess::CreateTargets() {
    post_targets_fake::CallingThreads& record = post_targets_fake::g_callingThreads;
    std::lock_guard lock(record.mutex);
    record.threads.push_back(std::this_thread::get_id());
    return 1;
}
