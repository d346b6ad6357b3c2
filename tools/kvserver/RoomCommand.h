#pragma once
// One in-game command record (0x7530) as the rooms read, decide and relay it, and the team a
// room slot plays in: shared by the relay of the members' commands and the bomb rounds.
#include "tools/kvserver/ServerRecords.h"

#include <cstdint>
#include <string>

namespace kvserver {

// One in-game command record in its wire order.
struct Command {
    int iSlot = 0, iRoom = 0, iType = 0, iCommand = 0, bFlag = 0, bExtended = 0;
    int iReserve[8] = {};
    int iExtra[4] = {};
    float fExtra[8] = {};
    std::string szText;
};

// The relayed record as a server line with result 1.
std::string CommandLine(uint32_t nStamp, const Command& c);

// Slots below half the player limit are team 0 (the side that attacks a bomb site), the rest
// team 1.
int TeamOfSlot(const Room& room, int nSlot);

}  // namespace kvserver
