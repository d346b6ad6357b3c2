#pragma once
// What the client keeps of its login for the whole program run: the account values the
// authentication server sent, the list of game servers, and the values the lobby login sends.
// Main thread only.
//
// The password is held only to send it; it is never logged, traced, shown or written.
#include <cstdint>

#include "engine/services/GameGlobals.h"

constexpr int kLoginAccountIdBytes = 512;
constexpr int kLoginShortTextBytes = 32;
constexpr int kLoginClosingTextBytes = 256;
constexpr int kServerTableSize = 100;
constexpr int kServerTextBytes = 32;

// Before any login: -1 in the account number, detail, flags and reconnect values, 0 in the
// profile value, age and grade, empty texts and "NULL" as the login text.
struct CLoginRecord {
    int accountNumber = -1;
    int detail = -1;  // nothing sets it; shown in the "%s(%d)" login messages
    char accountId[kLoginAccountIdBytes] = {};
    char password[kLoginShortTextBytes] = {};
    char loginText[kLoginShortTextBytes] = "NULL";
    char nickname[kLoginShortTextBytes] = {};
    char closingText[kLoginClosingTextBytes] = {};
    int16_t profileValue = 0;
    int16_t age = 0;
    int16_t accountFlags = -1;
    int16_t grade = 0;
    int loginFlags = -1;        // sent by the lobby login
    int64_t reconnectKey = -1;  // set by the reconnect box; -1 none
    int reconnectServerId = -1;
};

struct CServerRecord {
    int serverId = 0;
    char name[kServerTextBytes] = {};
    char address[kServerTextBytes] = {};  // the game server's dotted address
    int16_t load = 0;
    int16_t limit = 0;
    int16_t status = 0;
};

extern CLoginRecord g_LoginRecord;
// The login mode of the command line (0 or 1; anything else refuses the login).
extern int g_nLoginMode;
// The age the last age check stored (g_nAgeValue, 33 at start) is declared with the engine's game
// globals, which the background's rating mark reads.
extern CServerRecord g_ServerTable[kServerTableSize];
extern int g_ServerCount;
// Set while a session's lobby connection has been opened from the server list or a reconnect.
extern bool g_bLobbyConnectStarted;

// Overwrites the stored password (and the typed one a caller passes) with zeros.
void WipePassword(char* szPassword, int nBytes);
