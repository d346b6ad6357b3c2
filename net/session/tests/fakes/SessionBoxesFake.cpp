// The recorders of the message, warning and confirmation boxes and of the lobby screens' answers to
// the connection's loss and to leaving the offline room, apart from the other screens', so that a
// program with the real boxes (screens/lobby) takes the other recorders without these.
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

using session_fakes::Calls;

namespace {

std::function<void()>& DuringConfirm() {
    static std::function<void()> s_during;
    return s_during;
}

}  // namespace

void session_fakes::RunDuringNextConfirm(std::function<void()> during) {
    DuringConfirm() = std::move(during);
}

namespace SessionScreens {

void ShowWarning(const char* szText) {
    Calls().push_back(std::string("Warning ") + szText);
}
void ShowMessageBox(const char* szText) {
    Calls().push_back(std::string("MessageBox ") + szText);
}
int ShowConfirm(const char* szText, const char* szTitle, UINT uFlags) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%x", uFlags);
    Calls().push_back(std::string("Confirm ") + szText + "|" + szTitle + "|" + sz);
    if (std::function<void()> during = std::move(DuringConfirm())) {
        DuringConfirm() = nullptr;
        during();
    }
    return 1;
}

void HideLobbyScreens() {
    Calls().push_back("HideLobbyScreens");
}

}  // namespace SessionScreens

void RoomServices::RestoreLobbyScreens() {
    Calls().push_back("RestoreLobbyScreens");
}
