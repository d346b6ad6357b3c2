#pragma once
// The room block that the room list (0x7200), its updates (0x7210) and the own room's answers
// share: every room field after the room number, in the order the server writes them.
#include "net/handlers/LineFields.h"

void ReadRoomAfterNumber(CLineFields& in, CRoomInfo& room);
