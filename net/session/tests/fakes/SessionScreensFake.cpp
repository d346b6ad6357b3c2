#include "net/session/tests/fakes/SessionScreensFake.h"

#include "net/services/SessionScreens.h"

#include <cstdio>

namespace session_fakes {
namespace {

struct State {
    std::vector<std::string> calls;
    int nBranch = 0;
    bool bEquipScreens = true;
};

State& Get() {
    static State state;
    return state;
}

}  // namespace

std::vector<std::string>& Calls() {
    return Get().calls;
}

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Get().calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

void SetEquipGridBranch(int nBranch) {
    Get().nBranch = nBranch;
}
int EquipGridBranch() {
    return Get().nBranch;
}
void SetEquipScreensPresent(bool bPresent) {
    Get().bEquipScreens = bPresent;
}
bool EquipScreensPresent() {
    return Get().bEquipScreens;
}

void Reset() {
    // Assigns over the same object, so a reference kept from Calls() stays valid and sees an empty
    // log.
    Get() = State{};
}

}  // namespace session_fakes

using session_fakes::Calls;

namespace SessionScreens {

void ClearRoundClock() {
    Calls().push_back("ClearRoundClock");
}

}  // namespace SessionScreens

void AddSystemMessage(const char* szText) {
    Calls().push_back(std::string("SystemMessage ") + szText);
}
