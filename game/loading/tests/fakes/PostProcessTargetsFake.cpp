// The post-processing targets the engine-data load makes, for the loader's tests: none are made.
// A file of its own, so a program that links the real chain before the loader's stand-ins takes
// the chain's.
#include "game/loading/EngineDataServices.h"

std::int16_t PostProcess::CreateTargets() {
    return 1;
}
