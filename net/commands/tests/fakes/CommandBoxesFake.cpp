// The recorder of the in-game commands' message box, apart from the other recorders, so that a
// program with the real boxes (screens/lobby) takes the others without it.
#include "net/services/CommandServices.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

void CommandScreens::ShowMessageBox(const char* szText, const char* szCaption) {
    session_fakes::Calls().push_back(std::string("Box ") + (szText != nullptr ? szText : "") + "|" +
                                     szCaption);
}
