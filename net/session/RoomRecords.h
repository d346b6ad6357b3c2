#pragma once
// What the client keeps about the players of its room, the lobby's user list and the lobby's
// rooms: fixed records in fixed tables, filled by the server-packet handlers and read by the
// screens and the soldiers. Plain data; main thread only.
#include "net/session/PeerInfo.h"

#include <cstdint>

constexpr int kProfileAccountBytes = 32;
constexpr int kProfileTextBytes = 512;
constexpr int kMarkUrlBytes = 1024;
constexpr int kRoomSlots = 32;
constexpr int kObserverSlots = 8;
constexpr int kUserListRows = 10;
constexpr int kRoomListRows = 8;
constexpr int kSlotEquipTextBytes = 128;

// Identity and guild-mark picture of one player or clan.
struct CPlayerProfile {
    int idNumber = -1;
    int playerId = -1;  // the id the player's peer frames carry
    int extraNumber = -1;
    int16_t iconA = 0;
    int16_t iconB = 0;
    int serverNumber = -1;
    char account[kProfileAccountBytes] = {};
    char extraText[kProfileTextBytes] = {};
    char nickname[kProfileTextBytes] = {};
    int guildMarkId = -1;
    char guildName[kProfileTextBytes] = {};
    int guildNumberA = -1;
    int guildNumberB = -1;
    char markUrl[kMarkUrlBytes] = {};
    int markTexture = 0;
};

// One round's record of a player.
struct CRoundStats {
    int value0 = 0;
    int value1 = 1;
    int scoreA = 0;
    int scoreB = 0;
    int value4 = 0;
    int value5 = 0;
    int64_t earned = 0;
    int scoreC = 0;
    int scoreD = 0;
    int scoreE = 0;
    int health = 1000;  // thousandths of full health
    int value11 = 0;
    int branch = 0;
    int weapon = 0;
    BYTE byte0 = 0;
    BYTE byte1 = 0;
    int value15 = 0;
    int ridingUnit = -1;
    int seat = -1;
    int roundValue = -1;
    int value19 = 0;
    int value20 = 0;
};

// One player of the room, of the observers or of the user list.
struct CRoomPlayerSlot {
    BYTE natFlag = 0;
    int premium = 0;
    CPeerInfo peer;
    int statA = 0;
    int statB = 1;
    int statC[8] = {};
    int statKept = 0;  // no reset touches it; the own slot keeps the player's point value here
    int statD = 0;
    int statE = 1;
    int exp = 0;
    int statF = 0;
    int statG = 0;
    int64_t ridoz = 0;
    int statH = 0;
    int statI = 0;
    CPlayerProfile profile;
    int16_t equipCount = 0;
    char equipText[3][kSlotEquipTextBytes] = {};
    CRoundStats roundStats;
    int roomNumber = -1;
    int slotIndex = -1;
    int team = 2;
    int sideTeam = 2;
    BYTE ready = 0;
    BYTE flag1 = 0;
    BYTE flag2 = 0;
    int value1 = 0;
    int joinTime = 0;
    int lastStateTime = 0;
    BYTE latencyClass = 0;
};

// One room of the lobby, or the current room.
struct CRoomInfo {
    int roomNumber = -1;  // -1: an empty row
    int roomExtra = 0;
    int value2 = 0;
    BYTE roomFlag = 1;
    int roomKind = 2;
    int roomValue = 0;
    int roomState = 0;
    int teamStats[10] = {};
    char title[kProfileTextBytes] = {};
    char password[kProfileTextBytes] = {};
    BYTE locked = 0;
    int value3 = 0;
    int mapIndex = 0;
    int ruleA = 3;
    int ruleB = 2;
    int ruleC = 0;
    int playerLimit = 32;
    int mode = 4;
    int optionA = 0;
    int optionB = 0;
    BYTE optionFlag = 0;
    int optionC = 0;
    int64_t clanMatchId = -1;
    char clanNames[2][kProfileTextBytes] = {};
    int masterSlot = -1;
    int previousMaster = -1;
    int value4 = 0;
    int value5 = 0;
    int markIdA = 0;
    int markIdB = 0;
    char markUrlA[kMarkUrlBytes] = {};
    char markUrlB[kMarkUrlBytes] = {};
    CPlayerProfile markA;
    CPlayerProfile markB;
};

class CClientSession;

// The fixed tables, for the whole program run.
extern CRoomPlayerSlot g_RoomSlots[kRoomSlots];
extern CRoomPlayerSlot g_ObserverSlots[kObserverSlots];
extern CRoomPlayerSlot g_UserListRows[kUserListRows];
extern CRoomInfo g_RoomListRows[kRoomListRows];

// Every field of the slot to its reset value (the peer record through its own reset).
void ResetSlot(CRoomPlayerSlot& slot);
// Only the round record to its reset values.
void ResetRoundStats(CRoundStats& stats);
// All player and observer slots reset, the session's peer table cleared and the own slot's round
// record reset. A null session resets the tables only.
void ResetAllSlots(CClientSession* pSession);
// Every field of the room record to its reset value; the password empty.
void ResetRoomInfo(CRoomInfo& room);
