// Following the player into and out of rooms, and the room's members and observers.
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/sound/SoundManager.h"
#include "game/services/GameRenderer.h"
#include "net/handlers/LineFields.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/handlers/RoomFields.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomDialogSteps.h"
#include "net/session/RoomSlots.h"
#include "ui/console/Console.h"

#include <cstdio>
#include <cstring>

namespace {

// The room.roomState value of a room whose game is under way. Joining or observing such a room
// loads the map at once, and while it holds HandleExitRoom does not announce a new master.
constexpr int kRunningGame = 2;

void ShowMessage(const char* szId) {
    SessionScreens::ShowMessageBox(GetScriptString(szId).c_str());
}

// The session's room and the room info go together, so that neither describes a room the other has
// left. HandleRoomEntry and HandleExitRoom also empty the member records and call ResetAllSlots
// after it; the refusal paths do not.
void LeaveRoomRecords(CClientSession& session) {
    session.LeaveRoom();
    ResetRoomInfo(session.room);
}

// The room block of the create, join and observe answers. False, with the session outside any
// room and a console line, when the own slot index names no slot.
bool ReadRoomBlock(CLineFields& in, CClientSession& session) {
    // Fields come by position: the own slot index stands before the room number, and the rest of
    // the block follows both.
    const int nOwnIndex = in.Int();
    const int nRoomNumber = in.Int();
    // Tested before SetRoom, so an index without a slot never gets into the session's records. The
    // rest of the block then stays unread, and a caller that gets false must not take further
    // fields from the line.
    if (RoomSlotAt(nOwnIndex) == nullptr) {
        LeaveRoomRecords(session);
        char szLine[96];
        std::snprintf(szLine, sizeof szLine, "room %d: no slot %d", nRoomNumber, nOwnIndex);
        if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szLine, true);
        return false;
    }
    CRoomInfo& room = session.room;
    session.SetRoom(nRoomNumber, nOwnIndex, 0);
    ReadRoomAfterNumber(in, room);  // the room value first, then the rest of the block
    // The two clan names are taken only with a positive match id, so the test has to follow
    // ReadRoomAfterNumber, which reads the block into room.
    if (room.clanMatchId > 0) {
        in.Text(room.clanNames[0]);
        in.Text(room.clanNames[1]);
    }
    (void)TakeOwnSlot(&session, nOwnIndex, 0);
    return true;
}

// Shows what the session holds, so ReadRoomBlock must have succeeded first: the rules, the map and
// the own team come from the records it filled. The create answer passes true for the password
// box, join and observe pass false.
void ShowRoom(const CClientSession& session, bool bKeepPasswordBox) {
    const CRoomInfo& r = session.room;
    LobbyScreens::ShowRoom(r.roomKind, r.mapIndex, r.ruleA, r.ruleB, r.ruleC, OwnRoomTeam(session),
                           bKeepPasswordBox);
}

// The room's game already runs: its map is loaded at once. A map index outside the list loads
// nothing.
void StartRunningGame(const CClientSession& session) {
    // The dialogs and the level panel are hidden first, then one frame is run, and only then is
    // the map command given, so that frame already goes without them.
    HideRoomDialogsImmediate();
    const char* szMap = RoomServices::GetMapName(session.room.mapIndex);
    // The empty text stands for "no map". With an index outside the list it stays empty, so the
    // hiding and the frame still happen and only the command is left out.
    char szCommand[300] = {};
    if (szMap != nullptr) std::snprintf(szCommand, sizeof szCommand, "/map %s", szMap);
    RoomServices::HideLevelPanel();
    if (CRenderer* pRenderer = GetGameRenderer()) (void)pRenderer->RunFrame();
    if (szCommand[0] != '\0' && g_pConsole != nullptr) (void)g_pConsole->ExecuteCommand(szCommand);
}

// The own player is recorded twice, in session.ownSlot and in the slot table, and both copies get
// the mark. It is only set here, never taken back. The own slot index must be known already, so
// callers run it after ReadRoomBlock; HandleRoomMembers repeats it once the table has been
// refilled.
void MarkPremium(CClientSession& session) {
    if (session.premiumFlag != 1) return;
    session.ownSlot.premium = 1;
    if (CRoomPlayerSlot* pSlot = RoomSlotAt(session.ownSlot.slotIndex)) pSlot->premium = 1;
}

// The join refusals; the clan quick join has two texts of its own.
const char* JoinRefusalText(int nResult) {
    // A code without a case gets the general text, so the result is never null. That includes 0
    // and 1, which reach this function when a join was granted but its room block was refused.
    switch (nResult) {
        case 94030:
            return "m18";
        case 94060:
            return "m14";
        case 94100:
            return "m15";
        case 94110:
            return "m16";
        case 94120:
            return "m17";
        default:
            return "m19";
    }
}

// Speaks only in rooms of kind 1 and only on an exact match. The caller brings the two thresholds
// because each caller counts in its own way: HandleRoomMembers passes 9 and 8, so nine occupied
// slots give m954, eight give m953 and seven give nothing.
void RoomFullNotice(const CClientSession& session, int nCount, int nFull, int nOneLeft) {
    if (session.room.roomKind != 1) return;
    const char* szId = nCount == nFull ? "m954" : nCount == nOneLeft ? "m953" : nullptr;
    if (szId != nullptr) LobbyScreens::AddRoomLobbyChat(GetScriptString(szId).c_str(), 255, 255, 0);
}

}  // namespace

// A granted room is entered as its master. When the result is 0 or 1 but ReadRoomBlock fails,
// control falls through to the refusal part: no case matches, so no box appears, and the player is
// back at the room and user lists.
int HandleCreateRoom(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nResult = in.Result();
    if ((nResult == 0 || nResult == 1) && ReadRoomBlock(in, session)) {
        LobbyScreens::SetMasterMode(true);
        ShowRoom(session, true);
        // A negative slotIndex marks an empty entry, which has no highlight to set; for the others
        // the highlight follows the ready flag.
        for (int i = 0; i < kRoomSlots; ++i)
            if (g_RoomSlots[i].slotIndex >= 0) LobbyScreens::SetSlotHighlight(i, g_RoomSlots[i].ready);
        MarkPremium(session);
        return 0;
    }
    LeaveRoomRecords(session);
    // Three codes have a text of their own. Any other refusal returns to the lists without a
    // message.
    switch (nResult) {
        case 92010:
            ShowMessage("m977");
            break;
        case 93090:
            ShowMessage("m975");
            break;
        case 94060:
            ShowMessage("m976");
            break;
        default:
            break;
    }
    LobbyScreens::ShowRoomAndUserLists();
    return 0;
}

// Unlike the creator, a joining player may or may not be the master, so this is worked out by
// comparing the own index with room.masterSlot after the block is read. A block that names no slot
// ends like a refusal, with the text m19.
int HandleJoinRoom(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nResult = in.Result();
    if ((nResult == 0 || nResult == 1) && ReadRoomBlock(in, session)) {
        MarkPremium(session);
        const int nOwn = session.ownSlot.slotIndex;
        const bool bMaster = nOwn == session.room.masterSlot;
        // The own index can lie beyond the player slots, since RoomSlotAt also covers the
        // observers' entries behind them; such an index has no highlight.
        if (!bMaster && nOwn >= 0 && nOwn < kRoomSlots) LobbyScreens::SetSlotHighlight(nOwn, 0);
        LobbyScreens::SetMasterMode(bMaster);
        ShowRoom(session, false);
        LobbyScreens::ResetRoomLobbyState();
        // Comes after ShowRoom because StartRunningGame hides the room dialogs; in the other order
        // ShowRoom would run after the hiding.
        if (session.room.roomState == kRunningGame) {
            StartRunningGame(session);
            LobbyScreens::ShowHud(session.room.roomKind == 1);
        }
        return 0;
    }
    LobbyScreens::HidePasswordBox();
    ShowMessage(JoinRefusalText(nResult));
    // A reconnect's join is refused without pointing the player at the room list's pages.
    if (g_LoginRecord.reconnectKey == -1) LobbyScreens::StartRoomListBlink();
    return 0;
}

// Acts on refusals only, with the same texts as a plain join. A result of 0 or 1 changes nothing
// here, and the session's room records are not touched in either case.
int HandleQuickJoin(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    if (nResult == 0 || nResult == 1) return 0;
    LobbyScreens::HidePasswordBox();
    ShowMessage(JoinRefusalText(nResult));
    return 0;
}

int HandleClanQuickJoin(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    LobbyScreens::HidePasswordBox();
    // The codes listed here take precedence over the shared table; the rest go through
    // JoinRefusalText, so 94060 still gives m14.
    switch (nResult) {
        case 93030:
            ShowMessage("m980");
            break;
        case 93090:
            ShowMessage("m979");
            break;
        case 94130:
            ShowMessage("m978");
            break;
        default:
            ShowMessage(JoinRefusalText(nResult));
            break;
    }
    return 0;
}

// One answer covers both directions: kind 1 takes the player into a room as observer, kind 0 takes
// him out, and another kind changes nothing.
int HandleRoomEntry(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nResult = in.Result();
    if (nResult != 0 && nResult != 1) return 0;
    const int nKind = in.Int();
    if (nKind == 1) {
        // Set before the block is read, so that everything called while entering already sees an
        // observer. It has to be taken back when the block is refused, or the session would count
        // as an observer without a room.
        session.observer = 1;
        if (!ReadRoomBlock(in, session)) {
            session.observer = 0;
            return 0;
        }
        ShowRoom(session, false);
        if (session.room.roomState == kRunningGame) StartRunningGame(session);
    } else if (nKind == 0) {
        session.observer = 0;
        LeaveRoomRecords(session);
        // Overwriting with fresh records leaves nothing of the old room's members for the next
        // room to pick up.
        for (CMemberRecord& member : session.memberRecords) member = CMemberRecord{};
        ResetAllSlots(&session);
        LobbyScreens::LeaveRoomAsObserver();
        ClearGameData();
        CharData::Clear();
    }
    return 0;
}

// Serves two cases told apart by the player id: the own exit, which empties everything kept of the
// room, and another player's exit, which clears one slot and may hand over the mastership.
int HandleExitRoom(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nResult = in.Result();
    if (nResult != 0 && nResult != 1) return 0;
    // All fields are taken before the case is chosen, since they come by position. The number
    // after the leaver is read and dropped to bring the reader to the master; the last two matter
    // only for the own exit.
    const int nPlayerId = in.Int();
    const int nLeaver = in.Int();
    (void)in.Int();
    const int nMaster = in.Int();
    const int nExp = in.Int();
    const int64_t nRidoz = in.Int64();

    if (nPlayerId == session.ownSlot.profile.playerId) {
        LeaveRoomRecords(session);
        for (CMemberRecord& member : session.memberRecords) member = CMemberRecord{};
        ResetAllSlots(&session);
        // Written after the resets above, so the server's values are what stays in ownSlot,
        // whatever the resets put there.
        session.ownSlot.ridoz = nRidoz;
        session.ownSlot.exp = nExp;
        GameServices::ClearMines();
        session.roundRunning = 0;
        LobbyScreens::LeaveRoomAsPlayer();
        RoomServices::ClearCameraShake();
        ClearGameData();
        CharData::Clear();
        // Looks at the slot index as the resets have left it; an index at or above kRoomSlots
        // would keep the observer flag.
        if (session.ownSlot.slotIndex < kRoomSlots) session.observer = 0;
        if (g_pSoundManager != nullptr) {
            g_pSoundManager->SelectThemeMusic(0);
            g_pSoundManager->SetMusicEnabled(true);
        }
        return 0;
    }
    // From here on the leaver is somebody else. An index outside the player slots ends the handler
    // before the master, the mines or a slot are touched.
    if (nLeaver < 0 || nLeaver >= kRoomSlots) return 0;
    CRoomInfo& room = session.room;
    // A master is accepted only while the session is in a room; -1 means it is in none.
    if (session.ownSlot.roomNumber != -1) room.masterSlot = nMaster;
    GameServices::RemoveMinesOfOwner(nLeaver);
    (void)ClearSlot(&session, nLeaver);
    // Announces a change only, and not during a running game. With previousMaster 3 and an answer
    // naming 5, the chat line carries the nickname in slot 5; the next exit that still names 5
    // says nothing.
    if (room.masterSlot != room.previousMaster && room.roomState != kRunningGame) {
        if (const CRoomPlayerSlot* pMaster = RoomSlotAt(room.masterSlot)) {
            char szLine[kProfileTextBytes * 2];
            std::snprintf(szLine, sizeof szLine, "%s%s", pMaster->profile.nickname,
                          GetScriptString("m891").c_str());
            UI::AddChatLine(szLine, 0, 255, 0, 0);
        }
    }
    // Brought up to date even when no line was shown, so a change made during a running game is
    // not announced at a later exit.
    room.previousMaster = room.masterSlot;
    GameServices::DeleteSoldier(nLeaver);
    LobbyScreens::SetMasterMode(session.ownSlot.slotIndex == nMaster);
    // Counted after the leaver's slot and soldier are gone: ten shown players give m954, nine give
    // m953.
    RoomFullNotice(session, LobbyScreens::ShownPlayerCount(), 10, 9);
    return 0;
}

// Reacts only when the own slot is the one kicked. It asks the server for the exit and shows the
// message; the room's records are emptied by HandleExitRoom when the own exit is answered.
int HandleKickPlayer(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    if (nResult != 0 && nResult != 1) return 0;
    const int nKicked = in.Int();
    // Comparing the indices alone would not do: an index that names no slot could equal the own
    // index of a session that has none.
    if (RoomSlotAt(nKicked) == nullptr || nKicked != pSession->ownSlot.slotIndex) return 0;
    (void)pSession->requests.ExitRoom();
    ShowMessage("m20");
    return 0;
}

// Ignored in offline mode. The two refusal codes have their own texts and end at once; otherwise
// the whole invitation is read before anything is decided. The player's own invitation coming back
// gives m21, and one that cannot be shown at the moment is dropped silently.
int HandleInvitation(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr || pSession->offlineMode != 0) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    if (nResult == 93020) {
        ShowMessage("m24");
        return 0;
    }
    if (nResult == 93030) {
        ShowMessage("m23");
        return 0;
    }
    if (nResult != 0 && nResult != 1) return 0;
    const int nKind = in.Int();
    // A local record that lives only for this call. Just the player id and the nickname are used
    // below; the other fields are read because the room number and password stand behind them.
    CPlayerProfile inviter;
    inviter.extraNumber = in.Int();
    inviter.idNumber = in.Int();
    inviter.playerId = in.Int();
    in.Text(inviter.nickname);
    inviter.guildMarkId = in.Int();
    inviter.guildNumberA = in.Int();
    inviter.guildNumberB = in.Int();
    in.Text(inviter.guildName);
    inviter.iconA = in.Short();
    inviter.iconB = in.Short();
    (void)in.Int();  // the inviter's experience
    char szText[kProfileTextBytes];
    in.Text(szText);
    const int nRoomNumber = in.Int();
    char szPassword[kProfileTextBytes];
    in.Text(szPassword);  // for the join only: never logged or shown
    if (inviter.playerId == pSession->ownSlot.profile.playerId) {
        ShowMessage("m21");
    } else if (LobbyScreens::CanShowInvitation()) {
        char szLine[kProfileTextBytes * 2];
        std::snprintf(szLine, sizeof szLine, "%s%s", inviter.nickname, GetScriptString("m22").c_str());
        LobbyScreens::ShowInvitation(GetScriptString(nKind == 0 ? "m875" : "m981").c_str(), nKind,
                                     nRoomNumber, szPassword, szLine);
    }
    // A plain memset of a buffer nobody reads again may be dropped by the compiler.
    WipePassword(szPassword, static_cast<int>(sizeof szPassword));
    return 0;
}

// Refills the slot table from the server's member list. The first number is the count of members
// here, not a result code. Each member is read completely into a local record and copied to the
// table only when its index is accepted, so a skipped one does not shift the next.
int HandleRoomMembers(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nCount = in.Result();
    // The end of the line stops a count that is too large. A count of zero or less reads nothing,
    // yet the highlights and the notice below are still done from the table as it stands.
    for (int k = 0; k < nCount && !in.AtEnd(); ++k) {
        CRoomPlayerSlot record;
        CPlayerProfile& p = record.profile;
        p.idNumber = in.Int();
        p.playerId = in.Int();
        const int nIndex = in.Int();
        record.slotIndex = nIndex;
        record.ready = in.Int() == 1 ? 1 : 0;
        record.team = in.Int();
        record.roundStats.weapon = in.Int();
        record.roundStats.byte0 = in.Int() == 1 ? 1 : 0;
        record.roundStats.branch = in.Int();
        record.roundStats.health = in.Int();
        in.Text(p.nickname);
        p.guildMarkId = in.Int();
        p.guildNumberA = in.Int();
        p.guildNumberB = in.Int();
        p.iconA = in.Short();
        p.iconB = in.Short();
        record.equipCount = in.Short();
        record.premium = in.Int();
        record.statH = in.Int();
        record.statI = in.Int();
        record.statF = in.Int();
        record.exp = in.Int();
        record.roundStats.ridingUnit = in.Int();
        record.roundStats.seat = in.Int();
        // The line carries addresses and ports as plain numbers, while a socket address wants
        // network byte order: 0x01020304 must lie in memory as 01 02 03 04. A port above 32767 is
        // negative in a signed short, and the cast restores it: -25536 becomes 40000.
        record.peer.publicAddress.sin_addr.s_addr = winsock::htonl(in.UInt());
        record.peer.publicAddress.sin_port = winsock::htons(static_cast<winsock::u_short>(in.Short()));
        record.peer.privateAddress.sin_addr.s_addr = winsock::htonl(in.UInt());
        record.peer.privateAddress.sin_port = winsock::htons(static_cast<winsock::u_short>(in.Short()));
        // Members are players: an index outside the 32 player slots is read and skipped.
        if (nIndex < 0 || nIndex >= kRoomSlots || nIndex == session.ownSlot.slotIndex) continue;
        CRoomPlayerSlot& slot = g_RoomSlots[nIndex];
        // Copying the record replaces the whole entry, its connection state included. The old peer
        // is therefore saved and put back, and only the two addresses are taken from the new
        // record.
        const CPeerInfo peer = slot.peer;
        slot = record;
        slot.peer = peer;
        slot.peer.publicAddress = record.peer.publicAddress;
        slot.peer.privateAddress = record.peer.privateAddress;
        // Given the profile in the table, not the local one, which ends with this turn of the
        // loop.
        if (p.guildMarkId > 0) FetchSlotMark(slot.profile);
        (void)SetPeerSlot(&session, p.playerId, session.ownSlot.roomNumber, nIndex, record.team);
    }
    int nOccupied = 0;
    // Counts over the table rather than the answer, so occupied entries the answer did not mention
    // are included. Slots at or beyond the room's player limit are left out.
    for (int i = 0; i < kRoomSlots && i < session.room.playerLimit; ++i) {
        if (g_RoomSlots[i].slotIndex < 0) continue;
        LobbyScreens::SetSlotHighlight(i, g_RoomSlots[i].ready);
        ++nOccupied;
    }
    MarkPremium(session);
    RoomFullNotice(session, nOccupied, 9, 8);
    return 0;
}

// Adds an observer when the kind is not 0 and clears the entry when it is. The addresses are on
// the line only for an addition and are handed to RegisterObserver as read, without a change of
// byte order here.
int HandleObserver(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nResult = in.Result();
    if (nResult != 0 && nResult != 1) return 0;
    const int nKind = in.Int();
    const int nObserver = in.Int();
    const int nPlayerId = in.Int();
    // Observers are numbered from 0 and stored behind the player slots, so with 32 of those
    // observer 0 has entry 32. The sum is made in 64 bits because a number near the top of int
    // would overflow: 2147483647 gives 2147483679, which the limit test then rejects before the
    // cast back.
    const int64_t nIndex = static_cast<int64_t>(nObserver) + kRoomSlots;
    CRoomPlayerSlot* pSlot =
        nIndex >= 0 && nIndex < kSlotIndexLimit ? RoomSlotAt(static_cast<int>(nIndex)) : nullptr;
    if (nKind != 0) {
        const unsigned nPublic = in.UInt();
        const int16_t nPublicPort = in.Short();
        const unsigned nPrivate = in.UInt();
        const int16_t nPrivatePort = in.Short();
        // No such entry: read and skipped.
        (void)RegisterObserver(session, nObserver, nPlayerId, nPublic, nPublicPort, nPrivate, nPrivatePort);
    } else if (pSlot != nullptr) {
        (void)ClearSlot(&session, static_cast<int>(nIndex));
    }
    return 0;
}
