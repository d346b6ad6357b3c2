// The recorder of the round start's call into the ready window and the options screen, apart from
// the other recorders, so that a program with the real options screen (screens/lobby) takes the
// others without it.
#include "net/services/CommandServices.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

void CommandScreens::HideGameReadyForRound() {
    session_fakes::Calls().push_back("HideGameReady");
}
