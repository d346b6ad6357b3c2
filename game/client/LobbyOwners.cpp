// What the game keys ask of the lobby: the channel chosen on the server list, and whether the
// session was opened to one of the list's special servers.
#include "game/app/AppOwners.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"

int Owners::GetChannelType() {
    return g_ChannelType;
}

bool Owners::IsConnectedFromServerList() {
    return g_pClientSession != nullptr && g_pClientSession->specialServer != 0;
}
