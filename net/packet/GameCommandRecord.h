#pragma once
// The in-game command record (request 0x7530) as plain data, apart from its reading and writing
// (net/commands/GameCommand.h), so that the session can keep a copy of one. Main thread only.
#include <kv/base/Win32Types.h>

#include <cstdint>

constexpr int kGameCommandTextBytes = 32;  // 31 characters and the zero
constexpr int kGameCommandOpcode = 0x7530;
constexpr int kGameCommandRoomLevel = 1;  // iType: the server's own room commands
constexpr int kGameCommandInGame = 2;     // iType: the command table's commands

struct GameCommand {
    int32_t iSenderId = 0;  // the sender's user id; not sent, 0 in a received record
    int32_t iSlot = 0;
    int32_t iRoom = 0;
    int32_t iType = 0;
    int32_t iCommand = 0;
    BYTE bFlag = 0;
    BYTE bExtended = 0;  // 1: the extras and the text travel too
    int32_t iReserve[8] = {};
    int32_t iExtra[4] = {};
    float fExtra[8] = {};
    char szText[kGameCommandTextBytes] = {};
};
