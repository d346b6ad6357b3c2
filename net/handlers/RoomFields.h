#pragma once
// The room block that the room list (0x7200), its updates (0x7210) and the own room's answers
// share: every room field after the room number, in the order the server writes them.
#include "net/handlers/LineFields.h"

void ReadRoomAfterNumber(CLineFields& in, CRoomInfo& room);

// Observer entry nObserver + 32 takes the player's public and private IPv4 addresses and ports
// (host order as the line carries them) and joins the peer session (SetPeerSlot, kind 2). False,
// changing nothing, for an observer number outside 0..7.
bool RegisterObserver(CClientSession& session, int nObserver, int nPlayerId, unsigned nPublic,
                      int16_t nPublicPort, unsigned nPrivate, int16_t nPrivatePort);
