// The room lobby's frame, in its order: the base frame, the idle leave, the few- and many-players
// indicators, the pulse, the automatic ready, the slot colours, the round clock, the hold button,
// then the texts: the slots, the chat label and the hold line.
#include <kv/win32/Time.h>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/IdleTime.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/commands/GameCommand.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/toolkit/WindowText.h"

bool g_bAutoReady = true;

namespace {

constexpr int kRunningGame = 2;
constexpr int kFewPlayersAtMost = 8;
// The wait must be exceeded, not merely reached, before the automatic ready is sent.
constexpr DWORD kAutoReadyMs = 20000;
constexpr DWORD kLabelFormat = 0x260;

}  // namespace

void CRoomLobbyDlg::LoadTexts() {
    toolkit::CopyWindowText(m_szHoldOn, sizeof m_szHoldOn, GetScriptString("m952").c_str());
    toolkit::CopyWindowText(m_szHoldOff, sizeof m_szHoldOff, GetScriptString("m952_1").c_str());
}

// The base's result decides the rest: 3 ends the frame before any pulse, count or request, and any
// other value is handed back at the end. Text is drawn only between BeginText and EndText, so the
// slots and labels come last.
int CRoomLobbyDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    const CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr && IsIdleTimeout()) {
        if (pSession->room.roomState == kRunningGame) (void)g_pClientSession->requests.ExitRoom();
        // Set back whether or not an exit was requested, so the idle count starts over in either
        // case.
        g_fIdleTime = 0.0f;
    }
    // Read again after the exit request, so the steps below test the session pointer as it stands
    // now.
    pSession = g_pClientSession;
    if (pSession != nullptr) {
        const bool bCounted = g_ChannelType == 1 && pSession->room.mode == 1;
        // The count is still the previous frame's, because DrawSlots counts again only further
        // down. Eight drawn players give the few-players indicator, nine the other.
        const bool bFew = m_nDrawnPlayers <= kFewPlayersAtMost;
        (void)m_FewPlayers.SetState(bCounted && bFew ? kStateShown : kStateHidden);
        (void)m_ManyPlayers.SetState(bCounted && !bFew ? kStateShown : kStateHidden);
    }
    // Cleared after the indicators have read it and before DrawSlots adds to it. Without a session
    // nothing is added and it stays 0.
    m_nDrawnPlayers = 0;
    AdvancePulse();
    const DWORD dwPulse = PulseColour(m_fPulsePhase);
    if (pSession != nullptr) {
        AutoReady(*pSession);
        ColourSlots(*pSession, dwPulse);
    }
    CGameTimerPanel* pTimer = CGameTimerPanel::GetInstance();
    pTimer->SetLayout(CGameTimerPanel::kLayoutLobby);
    pTimer->Render(pDevice);
    if (pSession != nullptr) ShowHoldButton(*pSession);
    (void)GUI::BeginText(pDevice);
    if (pSession != nullptr) DrawSlots(pDevice, *pSession, dwPulse);
    DrawLabels();
    GUI::EndText(pDevice);
    return nResult;
}

void CRoomLobbyDlg::AutoReady(const CClientSession& session) {
    const DWORD dwNow = GetTickCount();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFF000 to 0x00001000
    // it gives 0x2000, 8192 ms. A visible start button marks the room master, who sends no ready.
    if (dwNow - m_dwLastReadyTime <= kAutoReadyMs || !g_bAutoReady || m_Start.IsVisible() != 0) return;
    // An observer (slot 32 on) has no player record to be ready in.
    const int nOwn = session.ownSlot.slotIndex;
    if (nOwn < 0 || nOwn >= kRoomSlots || g_RoomSlots[nOwn].ready != 0) return;
    SendRoomCommand(kGameCommandInGame, 50, 0, false);
    (void)m_ChatList.AddColorString(GetScriptString("m941_1").c_str(), 255, 255, 0);
    // Restarting the wait here keeps the following frames from sending the command again before
    // the slot's record shows the player as ready.
    m_dwLastReadyTime = dwNow;
}

void CRoomLobbyDlg::ShowHoldButton(const CClientSession& session) {
    // Each state is tested before it is set, so a frame without a change sets nothing. For the
    // other players the hold button is disabled but not hidden; only the badge disappears.
    if (session.room.masterSlot == session.ownSlot.slotIndex) {
        if (m_Hold.IsEnabled() == 0) (void)m_Hold.Enable(1);
        if (m_Hold.IsVisible() == 0) (void)m_Hold.SetState(kStateShown);
        if (m_HoldBadge.IsVisible() == 0) (void)m_HoldBadge.SetState(kStateShown);
    } else {
        if (m_Hold.IsEnabled() != 0) (void)m_Hold.Enable(0);
        if (m_HoldBadge.IsVisible() != 0) (void)m_HoldBadge.SetState(kStateHidden);
    }
}

void CRoomLobbyDlg::DrawLabels() {
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetBoldFont();
    CRectangle rcLabel;
    (void)m_ChatLabelBack.GetWindowRect(&rcLabel);
    rcLabel.top -= 4;
    rcLabel.bottom += 4;
    GUI::DrawText(&rcLabel, "CHATTING", pFont, 255, 255, 255, kLabelFormat, -1, -1, -1);
    CRectangle rcBar;
    (void)m_ButtonBar.GetWindowRect(&rcBar);
    // Taken from the bar's current rectangle, so the line follows the screen. With the bar's
    // corner at (209, 85) it is (409, 105, 921, 125).
    CRectangle rcHold(rcBar.left + 200, rcBar.top + 20, rcBar.left + 200 + 512, rcBar.top + 20 + 20);
    if (m_nHold != 0)
        GUI::DrawText(&rcHold, m_szHoldOn, pFont, 12, 193, 12, kLabelFormat, -1, -1, -1);
    else
        GUI::DrawText(&rcHold, m_szHoldOff, pFont, 133, 133, 133, kLabelFormat, -1, -1, -1);
}
