// The channel chosen on the server list, apart from the screens' recorders, so that a program with
// the real server list screen (screens/lobby, which defines it) takes the recorders without it.
#include "net/services/LobbyScreens.h"

int g_ChannelType = -1;
