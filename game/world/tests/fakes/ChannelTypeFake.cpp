// The channel type the lobby screens keep, for tests that link no lobby screens: a file of its own,
// so a test that links the screens' stand-ins takes theirs.
#include "net/services/LobbyScreens.h"

int g_ChannelType = -1;
