/*
 * Takes a member record from its cleared state to one in use, and back to the start of the
 * confirmation exchange.
 */
#include "net/session/PeerInfo.h"

void CPeerInfo::Reset() {
    inUse = 0;
    confirmPending = 0;
    answered = 0;
    playerId = -1;
    roomNumber = -1;
    slotIndex = -1;
    addressKind = 0;
    state = kPeerUnconfirmed;
    team = 2;
    reserved = 0;
    confirmCount = 0;
    lastConfirmTime = 0;
    lastHeard = 0;
    realAddress = {};
    publicAddress = {};
    privateAddress = {};
    realAddress.sin_family = AF_INET;
    publicAddress.sin_family = AF_INET;
    privateAddress.sin_family = AF_INET;
    realText[0] = '\0';
    publicText[0] = '\0';
    privateText[0] = '\0';
}

void CPeerInfo::Set(int16_t nPlayerId, int16_t nRoom, int16_t nSlotIndex, int nTeam) {
    playerId = nPlayerId;
    roomNumber = nRoom;
    slotIndex = nSlotIndex;
    team = nTeam;
    inUse = 1;
}

// Ids, addresses, lastConfirmTime and lastHeard stay, so a new exchange uses the known addresses
// but still waits out the interval since the last round.
void CPeerInfo::ResetConfirm() {
    state = kPeerUnconfirmed;
    confirmPending = 0;
    answered = 0;
    confirmCount = 0;
}
