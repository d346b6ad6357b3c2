// The heads-up display's keys and buttons: the chat line, the chat kind, the observer's soldier
// view and the weapon bar.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <string>

#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/IMEInput.h"
#include "game/tables/ItemData.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/RoomSlots.h"
#include "screens/ingame/HudObserverView.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "screens/lobby/GameExitDlg.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponSlots.h"
#include "soldier/services/SpectatedTeam.h"
#include "ui/panels/ChatInput.h"
#include "ui/panels/QuickSelectPanel.h"

namespace {

constexpr int kWeaponKind = 3;  // item kind 'D'

// Accepts a null session, so callers pass the global pointer untested. The acquire load keeps
// later reads from moving ahead of the test of the level flag.
bool IsObservingInGame(const CClientSession* pSession) {
    return pSession != nullptr && pSession->observer != 0 &&
           g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

// The own equipment set's slot entry, or null without a session, an own room slot or a set.
const CEquipSlot* OwnEquipSlot(const CClientSession& session, int nSlot) {
    if (nSlot < 0 || nSlot >= kEquipSlots) return nullptr;
    const CRoomPlayerSlot* pOwn = RoomSlotAt(session.ownSlot.slotIndex);
    if (pOwn == nullptr) return nullptr;
    const int nSet = pOwn->roundStats.branch;
    // The branch picks the row of the equipment table, so it is checked before it is used as an
    // index.
    if (nSet < 0 || nSet >= kEquipBranches) return nullptr;
    return &session.equipment[nSet][nSlot];
}

// The weapon item of the own set's slot, or null for an unused slot or one without a weapon.
const ItemData* OwnSlotWeapon(const CClientSession& session, int nSlot) {
    const CEquipSlot* pEntry = OwnEquipSlot(session, nSlot);
    if (pEntry == nullptr || pEntry->used == 0 || pEntry->item == nullptr ||
        pEntry->item->Kind != kWeaponKind)
        return nullptr;
    return pEntry->item;
}

// A slot can be viewed when a player holds it and the soldier list switched the view to it.
bool ViewSlot(void*, int nSlot) {
    // The test has a side effect: a positive SetLocalChar has already switched the view. The slot
    // checks stand first so that an empty slot never reaches that call.
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot != nullptr && pSlot->slotIndex >= 0 && CharData::SetLocalChar(nSlot) > 0;
}

}  // namespace

int CHudWnd::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsEnabled() == 0 || IsVisible() == 0) return 1;
    const int nBase = CGUIWindow::MsgProc(msg, wParam, lParam);
    if (nBase == 2) return 2;
    const CClientSession* pSession = g_pClientSession;
    switch (msg) {
        case WM_KEYDOWN:
            switch (static_cast<int>(wParam)) {
                case VK_RETURN:
                    return OnEnter(nBase);
                case VK_ESCAPE:
                    if (!m_bChatActive) return nBase;
                    // Esc throws the draft away, whereas SetChatFocus(false) keeps it for the next
                    // opening.
                    ClearChatInput();
                    CloseChat();
                    return 2;
                case VK_UP:
                case VK_DOWN: {
                    CIMEInput* pIme = GUI::GetIME();
                    if (!m_bChatActive || pIme == nullptr) return nBase;
                    // The buffer may lag behind the typing, so it is brought up to date before the
                    // whisper name in it is replaced.
                    RefreshChatLine();
                    if (m_szChatLine[0] == 0) return nBase;
                    const int nRewritten = wParam == VK_UP
                                               ? UI::PrevWhisperName(m_szChatLine, sizeof m_szChatLine)
                                               : UI::NextWhisperName(m_szChatLine, sizeof m_szChatLine);
                    // The rewritten line must go back into the input, since the next
                    // RefreshChatLine copies the input over the buffer.
                    if (nRewritten != 0) ReplaceImeText(*pIme, m_szChatLine);
                    return nBase;
                }
                case VK_F1:
                    // A room of kind 1 stays on team chat, the kind SetState chose for it.
                    if (pSession != nullptr && pSession->room.roomKind != 1) m_nChatKind = kChatAll;
                    return nBase;
                case VK_F2:
                    m_nChatKind = kChatTeam;
                    return nBase;
                case VK_F3:
                    m_nChatKind = kChatThird;
                    return nBase;
                case VK_SPACE:
                    if (IsObservingInGame(pSession)) ViewNextSoldier(false);
                    return nBase;
                default:
                    return nBase;
            }
        case WM_LBUTTONDOWN:
            // A click takes the selection only while at least one second is left: a bar shown for
            // 2 s accepts it during its first second, one shown for 6 s during its first five.
            if (m_fWeaponBarTime >= 1.0f) {
                if (CChar* pLocal = CharData::GetLocalChar()) (void)SelectWeaponSlot(pLocal, m_nWeaponBarSel);
            }
            // The weapon switch may have run other code: the session is asked again.
            if (IsObservingInGame(g_pClientSession)) ViewNextSoldier(true);
            return nBase;
        case WM_MOUSEWHEEL:
            OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return nBase;
        default:
            return nBase;
    }
}

int CHudWnd::OnEnter(int nBase) {
    // While the exit dialog is visible, Enter is reported as consumed and the chat is neither
    // opened nor sent.
    if (g_pClientSession != nullptr && g_pGameExitDlg != nullptr && g_pGameExitDlg->IsVisible() != 0)
        return 2;
    if (!m_bChatActive) return SetChatFocus(true) == 1 ? 2 : nBase;
    RefreshChatLine();
    char szLine[kChatLineSize];
    // ClearChatInput empties the member buffer, so the text to send is copied out first.
    std::memcpy(szLine, m_szChatLine, sizeof szLine);
    ClearChatInput();
    // Enter on an empty line just closes the chat and sends nothing.
    if (szLine[0] == 0) {
        CloseChat();
        return nBase;
    }
    (void)UI::SendChat(szLine, m_nChatKind);
    CloseChat();
    return 2;
}

void CHudWnd::OnWheel(int nDelta) {
    if (g_pQuickSelectPanel != nullptr && g_pQuickSelectPanel->IsVisible() != 0) return;
    const CChar* pLocal = CharData::GetLocalChar();
    if (pLocal == nullptr || pLocal->m_nStance == CChar::kStanceRiding || pLocal->m_nMove == CChar::kMoveDead)
        return;
    // Comes before the step because opening a hidden bar sets the selection to the current
    // weapon's slot, from which the wheel then moves. A bar already shown keeps its selection and
    // gets 6 s again.
    ShowWeaponBar(-1);
    // Going back adds 7 instead of subtracting 1, which keeps the remainder from turning negative:
    // from slot 3, 10 % 8 is 2; from slot 0 it is 7.
    const int nStep = nDelta < 0 ? 1 : kWeaponSlots - 1;
    m_nWeaponBarSel = (m_nWeaponBarSel + nStep) % kWeaponSlots;
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || pSession->observer != 0) return;
    // Skips slots without a weapon in the direction of the wheel: with weapons in 0 and 3, a step
    // down from 0 lands on 1, then passes 2 and stops at 3. The count of eight ends the loop when
    // no slot holds a weapon.
    for (int i = 0; i < kWeaponSlots && OwnSlotWeapon(*pSession, m_nWeaponBarSel) == nullptr; ++i)
        m_nWeaponBarSel = (m_nWeaponBarSel + nStep) % kWeaponSlots;
}

void CHudWnd::ShowWeaponBar(int nSlot) {
    const CChar* pLocal = g_pClientSession != nullptr ? CharData::GetLocalChar() : nullptr;
    if (pLocal == nullptr) {
        m_fWeaponBarTime = 0.0f;
        return;
    }
    const bool bHidden = m_fWeaponBarTime <= 0.0f;
    // The current weapon's slot matters only for opening a hidden bar without a named slot; in the
    // other cases OpenWeaponBar does not use the second argument, so -1 will do.
    OpenWeaponBar(nSlot, bHidden && nSlot < 0 ? FindWeaponSlot(pLocal->m_nWeapon) : -1);
}

void CHudWnd::OpenWeaponBar(int nSlot, int nCurrentSlot) {
    if (m_fWeaponBarTime <= 0.0f) {
        // Openness left from the last showing is wiped, so only the chosen slot starts open.
        for (float& fOpen : m_fWeaponBarOpen) fOpen = 0.0f;
        const int nShown = nSlot < 0 ? nCurrentSlot : nSlot;
        // Leaves before the time is set, which is what keeps the bar hidden.
        if (nShown < 0 || nShown >= kWeaponSlots) return;
        m_nWeaponBarSel = nShown;
        m_fWeaponBarOpen[nShown] = 1.0f;
    } else if (nSlot >= 0 && nSlot < kWeaponSlots) {
        // Only the selection changes here; the openness values are left for the drawing to
        // animate.
        m_nWeaponBarSel = nSlot;
    }
    m_fWeaponBarTime = nSlot < 0 ? kWeaponBarLookSeconds : kWeaponBarPickSeconds;
}

void CHudWnd::ReadWeaponBar(CHudWeaponBar* pBar) const {
    CHudWeaponBar& bar = *pBar;
    const CClientSession* pSession = g_pClientSession;
    bar.bVisible = pSession != nullptr && pSession->observer == 0 && CharData::GetLocalChar() != nullptr;
    bar.fTime = m_fWeaponBarTime;
    bar.nSelection = m_nWeaponBarSel;
    for (int nSlot = 0; nSlot < kWeaponSlots; ++nSlot) {
        bar.fOpen[nSlot] = m_fWeaponBarOpen[nSlot];
        const ItemData* pWeapon = pSession != nullptr ? OwnSlotWeapon(*pSession, nSlot) : nullptr;
        bar.bSlotUsed[nSlot] = pWeapon != nullptr;
        // An empty slot gets icon 0 as a filler, so readers go by bSlotUsed and not by the icon.
        bar.nIconId[nSlot] = pWeapon != nullptr ? pWeapon->Index : 0;
    }
}

int CHudWnd::FindWeaponSlot(int nWeaponId) const {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || pSession->observer != 0 || CharData::GetLocalChar() == nullptr) return -1;
    for (int nSlot = 0; nSlot < kWeaponSlots; ++nSlot) {
        const ItemData* pWeapon = OwnSlotWeapon(*pSession, nSlot);
        // The search runs upwards, so the lowest slot wins if two hold the same weapon.
        if (pWeapon != nullptr && pWeapon->Index == nWeaponId) return nSlot;
    }
    return -1;
}

void CHudWnd::ViewNextSoldier(bool bLeftButton) {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    HudView::CViewRange range;
    // When no range can be chosen, the current view and g_nSpectatedTeam both stay as they are.
    if (!HudView::ChooseRange(pSession->ownSlot.slotIndex, OwnRoomTeam(*pSession), pSession->room.playerLimit,
                              bLeftButton, &range))
        return;
    // Set before the search, because ViewSlot switches the view during it and the new mode should
    // already hold then.
    g_nSpectatedTeam = range.nViewMode;
    // A negative result means that no slot in the range could be viewed, and the view is then set
    // to no soldier.
    if (HudView::ViewNext(range, CharData::GetLocalCharIndex(), &ViewSlot, nullptr) < 0)
        (void)CharData::SetLocalChar(-1);
}
