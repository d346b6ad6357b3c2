// Commands 50 to 58: the room master's settings and every player's ready mark and place, applied
// by every member while the room waits in its lobby. They work with or without a loaded level.
#include "engine/script/FixedTexts.h"
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"

#include <kv/win32/Time.h>

#include <cstdio>
#include <string>

namespace {

// Copies the settings of a waiting room from the command into the session's room record and onto
// the lobby panel; the kill limit and the hold go to the screen only. HandleCmdChangeSlot does the
// larger job of moving a player's whole slot record, and its steps build on each other: the record
// moves first, then the own session and layout follow, then the peer is registered under the new
// number, and last the master is set. Teams come from the halves of the room: with a limit of 16,
// slots 0 to 7 are team 0 and 8 to 15 team 1.
int TeamOf(int nSlot, int nPlayerLimit) {
    return nSlot >= nPlayerLimit / 2 ? 1 : 0;
}

}  // namespace

int HandleCmdReady(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr) return 0;
    // Any place of the room, observers included, may mark itself.
    CRoomPlayerSlot* pSlot = RoomSlotAt(pCommand->iSlot);
    if (pSlot == nullptr) return 0;
    pSlot->ready = pCommand->iReserve[0] != 0 ? 1 : 0;
    LobbyScreens::SetSlotHighlight(pCommand->iSlot, pCommand->iReserve[0]);
    return 0;
}

int HandleCmdMapSelect(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    CommandScreens::SetPanelMap(pCommand->iReserve[0]);
    pSession->room.mapIndex = pCommand->iReserve[0];
    return 0;
}

int HandleCmdGameMode(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    // The start of a round reads this value again: HandleCmdGameGo chooses by it how the sides are
    // dealt.
    pSession->room.roomKind = pCommand->iReserve[0];
    CommandScreens::SetPanelMode(pCommand->iReserve[0]);
    return 0;
}

int HandleCmdRoomOption(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    pSession->room.ruleA = pCommand->iReserve[0];
    CommandScreens::SetPanelRuleA(pCommand->iReserve[0]);
    return 0;
}

int HandleCmdTimeLimit(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    const int nChoice = pCommand->iReserve[0];
    pSession->room.ruleC = nChoice;
    // Only 0 to 4 index the table of texts. A choice of 5 is still stored and passed to the panel,
    // but its lobby line is empty.
    const std::string strLine =
        nChoice >= 0 && nChoice < 5 ? GetFixedText(fixed_text::kTimeLimits[nChoice]) : "";
    CommandScreens::AddLobbyTimeLine(strLine.c_str());
    CommandScreens::SetPanelTime(nChoice);
    return 0;
}

int HandleCmdKillLimit(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr) return 0;
    CommandScreens::SetPanelKill(pCommand->iReserve[0]);
    return 0;
}

int HandleCmdHold(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr) return 0;
    CommandScreens::SetLobbyHold(pCommand->iReserve[0]);
    return 0;
}

int HandleCmdChangeSlot(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    const int nFrom = pCommand->iSlot;
    const int nTo = pCommand->iReserve[1];
    const int nMaster = pCommand->iReserve[2];
    // The mover may be a player or an observer; the new place is always a player slot, and the
    // master is a player slot or none (-1).
    CRoomPlayerSlot* pFrom = RoomSlotAt(nFrom);
    // All three numbers are checked before anything is written, so a refused command leaves no
    // half-moved player.
    if (pFrom == nullptr || !CommandSupport::IsPlayerSlot(nTo) || nMaster < -1 || nMaster >= kRoomSlots)
        return 0;
    CRoomInfo& room = pSession->room;

    CRoomPlayerSlot& to = g_RoomSlots[nTo];
    // When both places are the same slot, the reset would wipe the record that has to stay, so
    // only the steps after this block run.
    if (pFrom != &to) {
        to = *pFrom;
        ResetSlot(*pFrom);
        (void)pSession->peers.RemovePeer(nFrom);
    }

    // Decided before SetRoom is given the new slot, so that it compares with the place the player
    // is leaving.
    const bool bOwn = nFrom == CommandSupport::OwnSlot(*pSession);
    if (bOwn) {
        pSession->SetRoom(pSession->ownSlot.roomNumber, nTo, room.roomValue);
        CommandScreens::SetLobbyLayout(TeamOf(nTo, room.playerLimit));
    }
    const int nHighlight = bOwn ? CommandSupport::OwnSlot(*pSession) : nTo;
    if (const CRoomPlayerSlot* pShown = RoomSlotAt(nHighlight))
        LobbyScreens::SetSlotHighlight(nHighlight, pShown->ready);

    // The copied record still carries the old place. A move from slot 3 to 12 in a room of 16 also
    // changes the team from 0 to 1.
    to.slotIndex = nTo;
    to.team = TeamOf(nTo, room.playerLimit);
    to.joinTime = static_cast<int>(timeGetTime());
    // The peer entry needs its new slot and team before AddPeer is handed its address.
    to.peer.Set(static_cast<int16_t>(to.profile.playerId), static_cast<int16_t>(pSession->ownSlot.roomNumber),
                static_cast<int16_t>(nTo), to.team);
    (void)pSession->peers.AddPeer(nTo, &to.peer);

    room.masterSlot = nMaster;
    if (nMaster >= 0) {
        // The master always counts as ready; with -1 no slot is marked.
        g_RoomSlots[nMaster].ready = 1;
        LobbyScreens::SetSlotHighlight(nMaster, 1);
    }
    return 0;
}
