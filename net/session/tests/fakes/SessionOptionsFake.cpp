// The recorder of the options screen's gore selection, apart from the other screens', so that a
// program with the real options screen (screens/lobby) takes the other recorders without it.
#include "net/services/SessionScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

void SessionScreens::SetGoreSelection(int nIndex) {
    session_fakes::Calls().push_back("Gore " + std::to_string(nIndex));
}
