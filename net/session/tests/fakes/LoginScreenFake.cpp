// The login screen's recorder, apart from the other screens' so that a program with the real login
// screen (screens/lobby) leaves it out.
#include "net/services/SessionScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

void SessionScreens::HideLogin() {
    session_fakes::Calls().push_back("HideLogin");
}
