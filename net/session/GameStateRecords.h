#pragma once
// What the session keeps of the lobby server's game-state and account notices: the last event of
// a player's placed explosive and of the mission bomb, the health values of the physics units,
// the respawn timing, the round's go that came while the level was still loading, the item codes
// that expired and the shop's copy of the inventory text. Plain data, one per session; main thread
// only.
#include "net/packet/GameCommandRecord.h"
#include "net/packet/TextPacket.h"

#include <kv/base/Win32Types.h>

constexpr int kUnitHealthRows = 256;
constexpr int kExpiredCodes = 50;
constexpr int kExpiredCodeBytes = 32;

// One BOMB_LAY, BOMB_EXPLODE or BOMB_REMOVE as the server sends it (0x7520).
struct CBombEvent {
    int ownerSlot = -1;
    int action = 0;    // 0 lay, 1 explode, 2 remove
    int category = 0;  // 2 a player's explosive; any other value the mission bomb
    int serial = 0;    // the explosive's serial, or the bomb site index
    int itemValue = 0;
    float position[3] = {};
    float direction[3] = {};
};

struct CGameStateRecords {
    CBombEvent lastExplosiveEvent;
    CBombEvent lastBombEvent;
    // Thousandths of full health per physics unit, as the last health line or snapshot gave them;
    // units past the table's end are not kept.
    int unitHealth[kUnitHealthRows] = {};

    // The respawn timing: timeGetTime of the last round clock and of the local soldier's death
    // (each only while its flag is set; a respawn request starts the wait again).
    DWORD lastRoundClockTime = 0;
    bool roundClockSeen = false;
    DWORD deathTime = 0;
    bool deathTimeSet = false;

    // The round's go (DO_GAME_GO) that arrived while the own level was still loading: kept until
    // the level is there, so that the player still gets the round's opening (the equipment grid
    // and the spawn map) instead of being carried in by the round clock. Cleared by the game's
    // start and end.
    GameCommand pendingGo;
    bool goPending = false;

    // The codes of the last expiry notice, each at most 31 characters.
    char expiredCodes[kExpiredCodes][kExpiredCodeBytes] = {};
    int expiredCount = 0;

    // The inventory text of the last purchase, for the shop screen.
    char shopInventoryText[kTextLineBytes] = {};
    // The account's Cash balance, as the last item answer (0x7800 kinds 1110 and 1113) gave it.
    int cashBalance = 0;
};
