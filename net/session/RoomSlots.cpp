/*
 * Maps one index range onto two tables and keeps a place's record, the session's own index and the
 * peer table in step when a place is taken, filled or cleared. RoomSlotAt is asked first, so a
 * refused index leaves them untouched. The peer table is handed the address of the peer record
 * inside the fixed tables, and that record is filled before it is registered. The mark functions
 * write a picture address into a record and then start the download from it.
 */
#include "net/session/RoomSlots.h"

#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "net/session/SessionEndpoints.h"

#include <kv/win32/Time.h>

#include <cstdio>
#include <cstring>

CRoomPlayerSlot* RoomSlotAt(int nIndex) {
    if (nIndex >= 0 && nIndex < kRoomSlots) return &g_RoomSlots[nIndex];
    // Index 32 gives observer entry 0 and index 39 entry 7.
    if (nIndex >= kRoomSlots && nIndex < kSlotIndexLimit) return &g_ObserverSlots[nIndex - kRoomSlots];
    return nullptr;
}

int OwnRoomTeam(const CClientSession& session) {
    const CRoomPlayerSlot* pOwn = RoomSlotAt(session.ownSlot.slotIndex);
    return pOwn != nullptr ? pOwn->team : 2;
}

bool TakeOwnSlot(CClientSession* pSession, int nIndex, int nFlagged) {
    CRoomPlayerSlot* pSlot = RoomSlotAt(nIndex);
    if (pSession == nullptr || pSlot == nullptr) return false;
    const bool bPlayer = nIndex < kRoomSlots;
    *pSlot = pSession->ownSlot;
    // These fields belong to the place, so they are set after the whole-record copy, which would
    // overwrite them.
    pSlot->slotIndex = nIndex;
    pSlot->ready = static_cast<BYTE>(nFlagged);
    // With a player limit of 16, index 7 gives team 0 and index 8 team 1.
    pSlot->team = bPlayer ? (nIndex >= pSession->room.playerLimit / 2 ? 1 : 0) : 2;
    pSlot->joinTime = static_cast<int>(timeGetTime());
    pSlot->peer.Set(pSession->peers.m_nOwnId, static_cast<int16_t>(pSession->ownSlot.roomNumber),
                    static_cast<int16_t>(nIndex), pSlot->team);
    pSession->ownSlot.slotIndex = nIndex;
    pSession->peers.m_nOwnIndex = static_cast<int16_t>(nIndex);
    (void)pSession->peers.AddPeer(nIndex, &pSlot->peer);
    if (bPlayer) FetchSlotMark(pSlot->profile);
    return true;
}

bool SetPeerSlot(CClientSession* pSession, int nPlayerId, int nRoomNumber, int nIndex, int nTeam) {
    CRoomPlayerSlot* pSlot = RoomSlotAt(nIndex);
    if (pSession == nullptr || pSlot == nullptr) return false;
    if (nIndex < kRoomSlots) pSlot->joinTime = static_cast<int>(timeGetTime());
    pSlot->peer.Set(static_cast<int16_t>(nPlayerId), static_cast<int16_t>(nRoomNumber),
                    static_cast<int16_t>(nIndex), nTeam);
    (void)pSession->peers.AddPeer(nIndex, &pSlot->peer);
    return true;
}

bool ClearSlot(CClientSession* pSession, int nIndex) {
    CRoomPlayerSlot* pSlot = RoomSlotAt(nIndex);
    if (pSession == nullptr || pSlot == nullptr) return false;
    // The place is not entirely blank afterwards: ResetSlot carries statKept over.
    ResetSlot(*pSlot);
    (void)pSession->peers.RemovePeer(nIndex);
    return true;
}

bool IsMarkBaseUsable(const char* szBase) {
    return szBase != nullptr &&
           (std::strncmp(szBase, "http://", 7) == 0 || std::strncmp(szBase, "https://", 8) == 0);
}

void BuildMarkAddress(char* szOut, int nBytes, const char* szBase, const char* szFolder, int nMarkId) {
    if (szOut == nullptr || nBytes <= 0) return;
    szOut[0] = '\0';
    if (nMarkId < 1) return;
    const char* szUsable = IsMarkBaseUsable(szBase) ? szBase : "";
    // For mark 16777217 the last two parts are 1 and 16777217.jpg, as the shift leaves only the
    // top byte. An address too long for the buffer is cut and still terminated.
    std::snprintf(szOut, static_cast<std::size_t>(nBytes), "%s/%s/TlqExported/GuildMark/%d/%d/%d.jpg",
                  szUsable, szFolder, kMarkNamespace, nMarkId >> 24, nMarkId);
}

namespace {

// An address is built even without a usable base, so the base is tested again here before a
// download starts.
void Download(CPlayerProfile& profile) {
    if (profile.guildMarkId >= 1 && IsMarkBaseUsable(g_SessionEndpoints.guildMarkBase))
        DownloadClanMark(&profile);
}

}  // namespace

void FetchSlotMark(CPlayerProfile& profile) {
    const int m = profile.guildMarkId;
    // Mark 7 takes Data02 and mark 8 Data01.
    BuildMarkAddress(profile.markUrl, sizeof profile.markUrl, g_SessionEndpoints.guildMarkBase,
                     (m & 1) != 0 ? "Data02" : "Data01", m);
    Download(profile);
}

bool FetchRoomMark(CRoomInfo& room, int nWhich) {
    if (nWhich != 0 && nWhich != 1) return false;
    const int m = nWhich == 0 ? room.markIdA : room.markIdB;
    char* szUrl = nWhich == 0 ? room.markUrlA : room.markUrlB;
    CPlayerProfile& mark = nWhich == 0 ? room.markA : room.markB;
    BuildMarkAddress(szUrl, kMarkUrlBytes, g_SessionEndpoints.guildMarkBase, "Data01", m);
    mark.guildMarkId = m;
    // The download is handed only the profile, so the address has to be there as well as in the
    // room.
    std::snprintf(mark.markUrl, sizeof mark.markUrl, "%s", szUrl);
    Download(mark);
    return true;
}
