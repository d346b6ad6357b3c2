#pragma once
// Where the client's connections go: the authentication server's address and the three ports.
// Read once at start from the settings KV_AUTH_HOST (127.0.0.1, where the local test server
// runs), KV_AUTH_PORT (5330), KV_LOBBY_PORT (5340) and KV_PEER_PORT (5350, on the lobby
// server's address). Tests set the record directly to ports of their own.
#include <kv/base/Win32Types.h>

struct CSessionEndpoints {
    char authHost[128] = "127.0.0.1";
    short authPort = 5330;
    short lobbyPort = 5340;
    short peerPort = 5350;
    // KV_GUILDMARK_BASE: the guild-mark picture storage (empty: addresses are built, nothing is
    // downloaded). A value not beginning "http://" or "https://" is taken as empty, with one
    // trace line.
    char guildMarkBase[256] = {};
};

extern CSessionEndpoints g_SessionEndpoints;

// Fills g_SessionEndpoints from the settings; a port outside 1..65535 keeps its default.
void ReadSessionEndpoints();
