/*
 * Holds the program-wide login, server and endpoint records, fills the endpoints from settings
 * with a default for each host and port, and starts WinSock at most once successfully.
 */
#include "net/session/LoginRecord.h"

#include "engine/trace/DebugTrace.h"
#include "net/session/NetProgramState.h"
#include "net/session/RoomSlots.h"
#include "net/session/SessionEndpoints.h"

#include <kv/base/Config.h>
#include <kv/winsock/WinSock.h>

#include <cstdio>

CLoginRecord g_LoginRecord;
int g_nLoginMode = 0;
int g_nAgeValue = 33;
CServerRecord g_ServerTable[kServerTableSize];
int g_ServerCount = 0;
bool g_bLobbyConnectStarted = false;
CSessionEndpoints g_SessionEndpoints;
CNetProgramState g_NetProgramState;

void WipePassword(char* szPassword, int nBytes) {
    if (szPassword == nullptr) return;
    // The volatile pointer forces every store; the compiler may drop plain writes to memory that
    // is not read again.
    volatile char* p = szPassword;
    for (int i = 0; i < nBytes; ++i) p[i] = 0;
}

namespace {

short PortSetting(const char* szName, short nDefault) {
    const int n = platform::GetSettingInt(szName, nDefault);
    // The port's 16 bits are kept in a signed short: 40000 is stored as -25536 and becomes 40000
    // again when cast to unsigned short. Zero, negative numbers and anything above 65535 give the
    // default.
    return n >= 1 && n <= 65535 ? static_cast<short>(static_cast<unsigned short>(n)) : nDefault;
}

}  // namespace

void ReadSessionEndpoints() {
    std::snprintf(g_SessionEndpoints.authHost, sizeof g_SessionEndpoints.authHost, "%s",
                  platform::GetSetting("KV_AUTH_HOST", "127.0.0.1"));
    g_SessionEndpoints.authPort = PortSetting("KV_AUTH_PORT", 5330);
    g_SessionEndpoints.lobbyPort = PortSetting("KV_LOBBY_PORT", 5340);
    g_SessionEndpoints.peerPort = PortSetting("KV_PEER_PORT", 5350);
    const char* szBase = platform::GetSetting("KV_GUILDMARK_BASE", "");
    // Emptied first, so a refused base leaves no earlier one in place.
    g_SessionEndpoints.guildMarkBase[0] = '\0';
    if (IsMarkBaseUsable(szBase)) {
        std::snprintf(g_SessionEndpoints.guildMarkBase, sizeof g_SessionEndpoints.guildMarkBase, "%s",
                      szBase);
    } else if (szBase != nullptr && *szBase != '\0') {
        DebugTrace("KV_GUILDMARK_BASE is neither http:// nor https://: no guild-mark pictures are fetched");
    }
}

bool StartWinSockOnce() {
    if (g_NetProgramState.bWinSockStarted) return true;
    winsock::WSADATA data{};
    // A failed start leaves the flag false, so the next call tries again.
    g_NetProgramState.bWinSockStarted = winsock::WSAStartup(0x0101, &data) == 0;
    return g_NetProgramState.bWinSockStarted;
}
