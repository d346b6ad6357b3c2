// The lobby's user list and room list pages and their single-row updates.
#include "net/handlers/LineFields.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/handlers/RoomFields.h"
#include "net/session/RoomSlots.h"

namespace {

// The user fields of 0x7100 and 0x7110, in their order.
void ReadUser(CLineFields& in, CRoomPlayerSlot& row) {
    // Each read moves the cursor on, so these lines must keep their order, and a field nobody
    // needs must still be read. The user's list index is not among them: both callers set
    // extraNumber themselves.
    CPlayerProfile& p = row.profile;
    p.idNumber = in.Int();
    p.playerId = in.Int();
    in.Text(p.nickname);
    p.guildMarkId = in.Int();
    in.Text(p.guildName);
    p.guildNumberA = in.Int();
    p.guildNumberB = in.Int();
    p.iconA = in.Short();
    p.iconB = in.Short();
    row.exp = in.Int();
}

void ReadRoomMarks(CLineFields& in, CRoomInfo& room) {
    room.markIdA = in.Int();
    room.markIdB = in.Int();
    (void)FetchRoomMark(room, 0);
    (void)FetchRoomMark(room, 1);
}

}  // namespace

int HandleUserList(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    // The first field is the user count here. With zero or less the handler leaves before the
    // reset, so the rows shown so far stay.
    const int nCount = in.Result();
    if (nCount <= 0) return 0;
    const int nPage = in.Int();
    // Kept because HandleUserInfo accepts a single-row update only for this page.
    pSession->userListPage = nPage;
    for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    // The count comes from the server; the loop ends with the line all the same.
    for (int k = 0; k < nCount && !in.AtEnd(); ++k) {
        const int nIndex = in.Int();
        // Turns the list-wide index into a row of the page: index 23 on page 2 gives 23 - 20 = row
        // 3. The 64-bit arithmetic keeps extreme server values from overflowing before the range
        // check.
        const int64_t nRow = static_cast<int64_t>(nIndex) - 10 * static_cast<int64_t>(nPage);
        CRoomPlayerSlot scratch;  // a user whose row lies off the page is read and dropped
        CRoomPlayerSlot& row = nRow >= 0 && nRow < kUserListRows ? g_UserListRows[nRow] : scratch;
        ReadUser(in, row);
        row.profile.extraNumber = nIndex;
        // The scratch row is gone after this pass, so no mark is fetched for it.
        if (&row != &scratch && row.profile.guildMarkId > 0) FetchSlotMark(row.profile);
    }
    return 0;
}

int HandleUserInfo(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    // The first field is the page here, and the row that follows is already relative to it, unlike
    // the list-wide index in HandleUserList.
    const int nPage = in.Result();
    const int nRow = in.Int();
    const int nPresent = in.Int();
    if (nPage != pSession->userListPage || nRow < 0 || nRow >= kUserListRows) return 0;
    CRoomPlayerSlot& row = g_UserListRows[nRow];
    if (nPresent == 0) {
        ResetSlot(row);
        return 0;
    }
    // The index stands before the user fields in this line, so it must be read first.
    row.profile.extraNumber = in.Int();
    ReadUser(in, row);
    if (row.profile.guildMarkId > 0) FetchSlotMark(row.profile);
    return 0;
}

int HandleRoomList(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    // Cleared before the count is looked at, so an answer without rooms leaves an empty list.
    for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
    CLineFields in(*pSession);
    const int nCount = in.Result();
    if (nCount < 1) return 0;
    const int nPage = in.Int();
    pSession->roomListPage = nPage;
    const int nOrderFlag = in.Int();
    for (int k = 0; k < nCount && !in.AtEnd(); ++k) {
        const int nNumber = in.Int();
        int64_t nRow = 0;
        // An ordered list places rooms by arrival, backwards when the flag is set: of 5 rooms the
        // first goes to row 4 and the last to row 0. Otherwise the room number decides: room 19 on
        // page 2 gives 19 - 16 = row 3.
        if (pSession->roomListOrdered != 0)
            nRow = nOrderFlag != 0 ? static_cast<int64_t>(nCount) - k - 1 : k;
        else
            nRow = static_cast<int64_t>(nNumber) - 8 * static_cast<int64_t>(nPage);
        CRoomInfo scratch;  // a room that falls outside the 8 rows is read and dropped
        const bool bKept = nRow >= 0 && nRow < kRoomListRows;
        CRoomInfo& row = bKept ? g_RoomListRows[nRow] : scratch;
        row.roomNumber = nNumber;
        ReadRoomAfterNumber(in, row);
        // The two ids are read for a dropped room as well; otherwise the next pass would take them
        // for a room number.
        if (row.clanMatchId > 0) {
            row.markIdA = in.Int();
            row.markIdB = in.Int();
            if (bKept) {
                (void)FetchRoomMark(row, 0);
                (void)FetchRoomMark(row, 1);
            }
        }
    }
    return 0;
}

void UpdateRoomRow(CClientSession* pSession) {
    if (pSession == nullptr) return;
    CLineFields in(*pSession);
    const int nNumber = in.Result();
    const int nOwnRoom = pSession->ownSlot.roomNumber;
    // The second test matters because -1 stands for being in no room: a line numbered -1 would
    // otherwise match and be read in the own room's layout.
    if (nNumber == nOwnRoom && nOwnRoom != -1) {
        CRoomInfo& room = pSession->room;
        in.Text(room.title);
        room.locked = in.Int() == 1 ? 1 : 0;
        in.Text(room.password);  // kept for the room's own screens; never logged or shown
        room.playerLimit = in.Int();
        return;
    }
    // While the player is in a room, updates of other rooms are dropped and the list rows stay as
    // they were.
    if (nOwnRoom != -1) return;
    const int nChange = in.Int();
    CRoomInfo* pRow = nullptr;
    // In an ordered list the number says nothing about the row, so the row is searched for; a room
    // not shown is ignored.
    if (pSession->roomListOrdered != 0) {
        for (CRoomInfo& row : g_RoomListRows)
            if (row.roomNumber == nNumber) {
                pRow = &row;
                break;
            }
    } else {
        // Must match the unordered placement in HandleRoomList, and relies on the page stored
        // there.
        const int64_t nRow = static_cast<int64_t>(nNumber) - 8 * static_cast<int64_t>(pSession->roomListPage);
        if (nRow >= 0 && nRow < kRoomListRows) pRow = &g_RoomListRows[nRow];
    }
    if (pRow == nullptr) return;
    if (nChange == 2) {
        // Closed: an empty row (number, clan match and both master values -1, no texts).
        ResetRoomInfo(*pRow);
        return;
    }
    // In the unordered list the row may have been empty until now, so the number is written along
    // with the rest.
    pRow->roomNumber = nNumber;
    ReadRoomAfterNumber(in, *pRow);
    if (pRow->clanMatchId > 0) {
        if (pSession->roomListOrdered != 0) {
            in.Text(pRow->clanNames[0]);
            in.Text(pRow->clanNames[1]);
        } else {
            ReadRoomMarks(in, *pRow);
        }
    }
}

int HandleRoomUpdate(CClientSession* pSession, const char*, int, int, int, int, int) {
    UpdateRoomRow(pSession);
    return 0;
}
