// The room lobby's buttons: the room's commands travel as in-game command records that the server
// relays to every member (ready, start, team change, hold), or as lobby requests (kick, leave);
// invitations open the invite box. What the relayed commands change comes back through the
// handlers, never from here.
#include <kv/win32/Input.h>
#include <kv/win32/Time.h>

#include "engine/script/Script.h"
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "screens/lobby/InviteDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "ui/console/Console.h"

namespace {

constexpr int kReadyCommand = 50;
constexpr int kTeamCommand = 56;
constexpr int kHoldCommand = 58;
constexpr int kStartCommand = 1;
constexpr int kRefusingServerType = 2;  // a server that takes no invitations and no kicks
constexpr int kForcingAccountClass = 5;

void ShowMessage(const char* szId) {
    if (g_pMessageBox == nullptr) return;
    (void)g_pMessageBox->CMessageBox::SetText(GetScriptString(szId).c_str());
    (void)g_pMessageBox->SetState(CGUIWindow::kStateShown);
    (void)g_pMessageBox->SetFocus(true);
}

}  // namespace

void CRoomLobbyDlg::SendRoomCommand(int nType, int nCommand, int nReserve0, bool bWithUserId) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    // A record of its own for the call: the sender copies what it keeps.
    GameCommand command;
    command.iSlot = pSession->ownSlot.slotIndex;
    command.iRoom = pSession->ownSlot.roomNumber;
    command.iType = nType;
    command.iCommand = nCommand;
    command.bFlag = 1;
    command.iReserve[0] = nReserve0;
    if (bWithUserId) command.iSenderId = pSession->ownSlot.profile.playerId;
    (void)pSession->requests.SendGameCommand(&command);
}

void CRoomLobbyDlg::Invite() {
    const CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr && pSession->serverType == kRefusingServerType) {
        ShowMessage("m699");
        return;
    }
    if (pSession == nullptr) return;
    if (m_nHold != 0) {
        ShowMessage("m982");
        return;
    }
    if (g_pInviteDlg != nullptr)
        g_pInviteDlg->Open(GetScriptString(pSession->room.clanMatchId > 0 ? "m352_3" : "m352_2").c_str());
}

void CRoomLobbyDlg::Kick() {
    CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr && pSession->serverType == kRefusingServerType) {
        ShowMessage("m700");
        return;
    }
    if (m_nSelectedSlot < 0 || pSession == nullptr || pSession->room.masterSlot != pSession->ownSlot.slotIndex) return;
    // A selected position the room does not use (a smaller room than the last one) names nobody.
    const int nRoomSlot = RoomSlotOfPosition(m_nSelectedSlot, HalfOf(pSession));
    if (nRoomSlot < 0) return;
    (void)pSession->requests.SendKickPlayer(nRoomSlot);
}

void CRoomLobbyDlg::Leave() {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    if (pSession->ownSlot.slotIndex >= kPositions) {
        (void)pSession->requests.SendRoomEntry(0, pSession->ownSlot.roomNumber, nullptr);
        return;
    }
    if (!pSession->requests.ExitRoom() && g_pConsole != nullptr) (void)g_pConsole->AddLine("ExitRoom error", false);
}

int CRoomLobbyDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    switch (nId) {
        case kReadyId:
            SendRoomCommand(kGameCommandInGame, kReadyCommand, 0, false);
            m_dwLastReadyTime = GetTickCount();
            break;
        case kStartId: {
            // The server must check the account class itself before it acts on the forced start.
            const bool bForce = g_LoginRecord.grade == kForcingAccountClass && (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
            SendRoomCommand(kGameCommandRoomLevel, kStartCommand, bForce ? 1 : 0, false);
            break;
        }
        case kInviteId:
            Invite();
            break;
        case kKickId:
            Kick();
            break;
        case kLeaveId:
            Leave();
            break;
        case kFirstTeamId:
        case kSecondTeamId:
            SendRoomCommand(kGameCommandInGame, kTeamCommand, nId == kFirstTeamId ? 0 : 1, false);
            break;
        case kHoldId:
            SendRoomCommand(kGameCommandInGame, kHoldCommand, m_nHold == 0 ? 1 : 0, true);
            break;
        default:
            if (nId >= kFirstSlotId && nId < kFirstSlotId + kPositions) SelectSlot(nId - kFirstSlotId);
            break;
    }
    return 0;
}
