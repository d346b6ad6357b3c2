/*
 * Asks for a nickname and sends it by one of two routes, chosen by the mode. Open shows the box
 * without touching the mode, while OpenForItem switches it to item mode first; Create and
 * LoadTextures put it back to authentication. OK and Enter meet in SendName, which checks the
 * typed name before either handing it to the authentication connection or letting SendItemUse
 * build an item request. A refusal changes the text and leaves the box up; otherwise the box
 * hides.
 */
#include "screens/lobby/ChangeNickDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "engine/script/Script.h"
#include "game/tables/ItemData.h"
#include "game/tables/NickName.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/services/InventorySelection.h"

CChangeNickDlg* g_pChangeNickDlg = nullptr;

namespace {

constexpr DWORD kTextStyle = 0x600;
constexpr DWORD kInputStyle = 0;

}  // namespace

CChangeNickDlg::CChangeNickDlg() = default;

CChangeNickDlg::~CChangeNickDlg() = default;

int CChangeNickDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, LobbyBoxes::kBoxWidth, LobbyBoxes::kBoxHeight);
    if (CBaseDlg::Create("MESSAGE", kBoxStyle, &rc, nullptr, kBoxId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 425, 149), pDevice);
    CRectangle rcText(50, 65, 380, 111);
    (void)m_Text.Create(GetScriptString("m347").c_str(), kTextStyle, &rcText, this, 0, pDevice);
    CRectangle rcInput(70, 105, 360, 125);
    (void)m_NameInput.Create("", kInputStyle, &rcInput, this, 0, pDevice);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 158, 210, 186), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 158, 347, 186), this, kCancelId,
                                   pDevice);
    (void)m_NameInput.SetMaxLength(kNameMaxLength);
    m_nMode = kModeAuthentication;
    return 1;
}

void CChangeNickDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    (void)m_Text.SetText(GetScriptString("m347").c_str());
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
    m_nMode = kModeAuthentication;
}

void CChangeNickDlg::Open(const char* szText) {
    // A null text leaves the control alone, so the text of an earlier opening or of ShowRefusal
    // can still be showing.
    if (szText != nullptr) (void)m_Text.SetText(szText);
    (void)SetState(kStateShown);
    (void)SetFocus(true);
}

void CChangeNickDlg::OpenForItem(const char* szText) {
    // The mode is set before the box is shown, because SendName reads it as soon as the player
    // answers.
    m_nMode = kModeItem;
    Open(szText);
}

int CChangeNickDlg::SetState(int nState) {
    if (nState == kStateShown) (void)m_NameInput.SetFocus(true);
    return CBaseDlg::SetState(nState);
}

int CChangeNickDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        SendName();
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    }
    return nResult;
}

int CChangeNickDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsEnabled() == 0 || IsVisible() == 0) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    // The base has already routed the key, so Enter counts here only if nothing consumed it. The 2
    // tells the caller that the key is used up.
    if (msg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_RETURN) && IsFocused() != 0) {
        SendName();
        return 2;
    }
    return nResult;
}

void CChangeNickDlg::ShowRefusal() {
    (void)m_Text.SetText(GetScriptString("m348").c_str());
}

void CChangeNickDlg::SendName() {
    char szName[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)m_NameInput.GetEditText(szName);
    if (CheckNickName(szName) < 0) {
        ShowRefusal();
        (void)m_NameInput.SetEditText("");
        return;
    }
    if (m_nMode == kModeAuthentication) {
        if (g_pAuthConnection != nullptr) (void)g_pAuthConnection->SendText(szName);
    } else if (!SendItemUse(szName)) {
        // Unlike after a failed name check, the typed name stays in the input, so the player can
        // press OK again without retyping it.
        ShowRefusal();
        return;
    }
    (void)SetState(kStateHidden);
}

bool CChangeNickDlg::SendItemUse(const char* szName) {
    if (g_pClientSession == nullptr) return false;
    const CClientSession& session = *g_pClientSession;
    // The selection was made on a list the item replies may have changed since: only an index of
    // the list that still holds an item of the account's list is sent.
    const int nIndex = LobbyInventory::GetSelectedItemIndex();
    // The limits are tested before the array is read: with three owned items, the indexes 3 and -1
    // are both refused.
    if (nIndex < 0 || nIndex >= session.ownedItemCount || nIndex >= kListedItems) return false;
    const CAccountItem* pEntry = session.ownedItems[nIndex];
    if (pEntry == nullptr || pEntry->item == nullptr) return false;
    // The entry's number is its position in the account's list, where the server's list put it.
    int nPosition = -1;
    // The loop compares pointers, not codes, so two items with the same code keep separate
    // positions. It stops at the first match: an entry found in itemRecords[7] gives 7.
    for (int p = 0; p < kItemPositions && nPosition < 0; ++p)
        if (session.itemRecords[p].get() == pEntry) nPosition = p;
    // An entry that is in the selection list but no longer in the account's records has no
    // position to send.
    if (nPosition < 0) return false;
    const char* szCode = pEntry->item->Code;
    (void)g_pClientSession->requests.SendItemRequest(
        kItemUseKind, nPosition, g_pClientSession->FindAccountItem(szCode), 0, 0, szCode, szName);
    return true;
}
