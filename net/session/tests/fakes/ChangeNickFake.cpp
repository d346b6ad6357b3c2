// The login answer's call of the nickname box, recorded. Its own file, so a program that links the
// real box (the lobby screens' tests) takes that one and leaves this out of the archive.
#include "net/services/SessionScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

void SessionScreens::ShowChangeNick(const char* szText) {
    session_fakes::Calls().push_back(std::string("ChangeNick ") + szText);
}
