// The recorders of the server list screen, apart from the other screens', so that a program with the
// real screen (screens/lobby) takes the other recorders without these.
#include "net/services/SessionScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdio>
#include <string>

using session_fakes::Calls;

namespace SessionScreens {

void ResetServers() {
    Calls().push_back("ResetServers");
}
void AddServer(int nServerId, const char* szName, const char* szAddress, int16_t nLoad, int16_t nLimit,
               int16_t nStatus) {
    char sz[256];
    std::snprintf(sz, sizeof sz, "AddServer %d %s %s %d %d %d", nServerId, szName, szAddress, nLoad, nLimit,
                  nStatus);
    Calls().push_back(sz);
}
void ShowServerList() {
    Calls().push_back("ShowServerList");
}

}  // namespace SessionScreens
