#pragma once
// One member of the room as the peer session sees it: who it is, which of its addresses answered
// the confirmation exchange and whether frames reach it directly (state 1) or through the host
// (state 2). The records live inside the room's player slots; the peer table only points at them.
#include <kv/base/Win32Types.h>
#include <kv/winsock/WinSock.h>

#include <cstdint>

constexpr int kPeerAddressTextBytes = 20;

// state values.
constexpr BYTE kPeerUnconfirmed = 0;
constexpr BYTE kPeerDirect = 1;
constexpr BYTE kPeerRelayed = 2;

class CPeerInfo {
public:
    CPeerInfo() { Reset(); }
    ~CPeerInfo() { Reset(); }
    CPeerInfo(const CPeerInfo&) = default;
    CPeerInfo& operator=(const CPeerInfo&) = default;

    // Every field to its reset value: flags and counters 0, ids -1, team 2, addresses zero with
    // family 2, texts empty.
    void Reset();
    // Stores the member's ids and team and marks the record in use.
    void Set(int16_t nPlayerId, int16_t nRoom, int16_t nSlotIndex, int nTeam);
    // Back to unconfirmed: state, confirmPending, answered and confirmCount 0.
    void ResetConfirm();

    BYTE inUse;
    BYTE confirmPending;
    BYTE answered;
    int16_t playerId;
    int16_t roomNumber;
    int16_t slotIndex;
    BYTE addressKind;  // 1 public, 2 private (another address is never accepted)
    BYTE state;
    int team;
    int reserved;
    int confirmCount;
    DWORD lastConfirmTime;
    DWORD lastHeard;
    winsock::sockaddr_in realAddress;
    winsock::sockaddr_in publicAddress;
    winsock::sockaddr_in privateAddress;
    char realText[kPeerAddressTextBytes];
    char publicText[kPeerAddressTextBytes];
    char privateText[kPeerAddressTextBytes];
};
