#pragma once
// Taking, filling and emptying the room's places, and the guild-mark picture addresses. Indexes
// 0 to 31 are player slots, 32 to 39 the observer entries 0 to 7; any other index is refused
// and changes nothing. Main thread only.
#include "net/session/RoomRecords.h"

class CClientSession;

constexpr int kSlotIndexLimit = kRoomSlots + kObserverSlots;  // 40
constexpr int kMarkNamespace = 268435459;                     // 0x10000003

// The player slot or observer entry of the index; null outside 0..39.
[[nodiscard]] CRoomPlayerSlot* RoomSlotAt(int nIndex);

// The local player's team: that of the room's record of his place (0 or 1 for a player slot, 2 for
// an observer entry), 2 without a place. The session's own record is only what taking a place
// copies from; its team stays "none yet" for the whole session.
[[nodiscard]] int OwnRoomTeam(const CClientSession& session);

// Copies the own slot into the place, then: slotIndex, ready = nFlagged, team (1 from half the
// room's player limit on, 2 for observers), joinTime now, the peer record with the own id, the
// room, the index and the team; the index becomes the session's own slot index and the peer is
// registered under it. A player slot also fetches its guild mark. False for a refused index.
bool TakeOwnSlot(CClientSession* pSession, int nIndex, int nFlagged);
// Fills the place's peer record (a player slot also stamps joinTime) and registers it under the
// index. False for a refused index.
bool SetPeerSlot(CClientSession* pSession, int nPlayerId, int nRoomNumber, int nIndex, int nTeam);
// Resets the place and removes its peer from the table. False for a refused index.
bool ClearSlot(CClientSession* pSession, int nIndex);

// The picture storage's base address: KV_GUILDMARK_BASE, read by ReadSessionEndpoints. Only a
// base beginning "http://" or "https://" counts; anything else is taken as empty.
[[nodiscard]] bool IsMarkBaseUsable(const char* szBase);
// The picture address of mark m under the folder ("Data01" or "Data02") into szOut; an empty
// text for m below 1. The base counts as empty when it is not usable.
void BuildMarkAddress(char* szOut, int nBytes, const char* szBase, const char* szFolder, int nMarkId);
// A player's mark (folder by the mark's parity) into markUrl, then the download when there is a
// mark and a usable base; a mark below 1 only empties markUrl.
void FetchSlotMark(CPlayerProfile& profile);
// Clan mark A (0) or B (1) of the room, always in "Data01": the address into markUrlA/B and into
// markA/B with the mark id, then the download as above. False for any other which.
bool FetchRoomMark(CRoomInfo& room, int nWhich);
