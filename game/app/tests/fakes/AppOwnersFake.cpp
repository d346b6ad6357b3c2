#include "game/app/tests/fakes/AppOwnersFake.h"

#include "game/app/AppOwners.h"

namespace {

std::vector<std::string> s_calls;

void Record(std::string call) {
    s_calls.push_back(std::move(call));
}

}  // namespace

namespace app_fake {

std::vector<std::string> Calls() {
    return s_calls;
}

void Reset() {
    s_calls.clear();
}

}  // namespace app_fake

void Render::RenderScreenShotFrame() {
    Record("RenderScreenShotFrame");
}
