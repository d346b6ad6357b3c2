/*
 * Runs the form that puts an account item up in the item list. A click on OK reaches OnCommand,
 * which calls Register; that checks the slot and the cost, copies the fields into the shared
 * g_ItemListOwnEntry, sends the register request with it and hides the form. Because every check
 * comes before the first write, a refused form leaves the shared entry as it was. The check box
 * decides whether a password goes into the entry, and the entry's old password is wiped on either
 * path.
 */
#include "screens/shop/ItemListCreateDlg.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "net/session/ItemListOwnEntry.h"
#include "net/session/LoginRecord.h"
#include "screens/lobby/BoxParts.h"
#include "screens/shop/ItemListBoxParts.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CItemListCreateDlg* g_pItemListCreateDlg = nullptr;

namespace {

constexpr DWORD kTextFormat = 608;
// The password field shows "*" for every byte: the password is never drawn.
constexpr DWORD kPasswordStyle = CGUIEditBox::kStyleDefault | CGUIEditBox::kStylePassword;

}  // namespace

CItemListCreateDlg::CItemListCreateDlg() = default;

CItemListCreateDlg::~CItemListCreateDlg() = default;

int CItemListCreateDlg::Create(CRenderer* pDevice) {
    // The controls below are created with this box as their parent, so without the box nothing
    // more is made.
    if (ItemListBoxes::CreateBox(*this, 293, m_Panel, CRectangle(6, 36, 425, 215), pDevice) == 0) return 0;
    CRectangle rcTitle(131, 84, 385, 106);
    (void)m_Title.Create("", 0, &rcTitle, this, kTitleId, pDevice);
    CRectangle rcCost(131, 116, 385, 138);
    (void)m_Cost.Create("", 0, &rcCost, this, kCostId, pDevice);
    CRectangle rcUnused(131, 148, 385, 170);
    (void)m_Unused.Create("", 0, &rcUnused, this, kUnusedFieldId, pDevice);
    (void)m_Unused.Enable(0);
    CRectangle rcCheck(131, 179, 385, 194);
    (void)m_PasswordCheck.Create(GetScriptString("m296").c_str(), 0, &rcCheck, this, kPasswordCheckId, pDevice);
    CRectangle rcPassword(131, 202, 385, 224);
    (void)m_Password.Create("", kPasswordStyle, &rcPassword, this, kPasswordId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 256, 210, 284), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 256, 347, 284), this, kCancelId, pDevice);
    return 1;
}

void CItemListCreateDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    // The script texts are fetched again as well, so the captions follow whatever the script holds
    // at the time of the reload.
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
    (void)m_PasswordCheck.SetText(GetScriptString("m296").c_str());
}

int CItemListCreateDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // A hidden form answers 1 before the base sees the message, so its fields and buttons get no
    // input from here.
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

int CItemListCreateDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    // 3 is the base's answer for a hidden box; the heading and labels are drawn by hand, so they
    // have to be skipped here too.
    if (nResult == 3) return 3;
    CRectangle rcBox;
    (void)GetWindowRect(&rcBox);
    const int L = rcBox.left, T = rcBox.top;
    CGUIFont* pOwn = GetFont();
    CGUIFont* pNormal = pOwn != nullptr ? pOwn : g_GUISkin.GetNormalFont();
    (void)GUI::BeginText(pDevice);
    CRectangle rcHeading(L + 40, T + 48, L + 389, T + 70);
    GUI::DrawText(&rcHeading, m_szHeading, pOwn != nullptr ? pOwn : g_GUISkin.GetBoldFont(), 172, 211, 115,
                  kTextFormat, -1, -1, -1);
    // Each top equals the top of the field beside it: "m294" at 116 stands level with the cost
    // field, "m215" at 202 with the password field.
    const struct {
        const char* szTextId;
        int nTop;
    } labels[] = {{"m297", 84}, {"m294", 116}, {"m298", 148}, {"m215", 202}};
    for (const auto& label : labels) {
        CRectangle rc(L + 40, T + label.nTop, L + 130, T + label.nTop + 22);
        GUI::DrawText(&rc, GetScriptString(label.szTextId).c_str(), pNormal, 255, 255, 255, kTextFormat, -1, -1, -1);
    }
    GUI::EndText(pDevice);
    return nResult;
}

bool CItemListCreateDlg::ReadCost(const char* szText, uint32_t* pCost) {
    // The leading number, as the form has always read it (" 12abc" is 12, "abc" is 0); a value past
    // the range saturates, and a negative one is refused rather than wrapped into a huge cost.
    const long long nValue = std::strtoll(szText != nullptr ? szText : "", nullptr, 10);
    // "-5" ends here with *pCost untouched, while "3000000000" passes and is stored as 2147483647.
    if (nValue < 0) return false;
    *pCost = static_cast<uint32_t>(nValue > INT_MAX ? INT_MAX : nValue);
    return true;
}

bool CItemListCreateDlg::Register() {
    // The slot indexes itemRecords on the next line, so its range has to be checked first; the
    // initial -1 is refused here.
    if (g_pClientSession == nullptr || m_nSlot < 0 || m_nSlot >= kItemPositions) return false;
    const CAccountItem* pRecord = g_pClientSession->itemRecords[m_nSlot].get();
    if (pRecord == nullptr || pRecord->item == nullptr) return false;

    char szText[CGUIEditBox::kMaxTextLength + 1];
    (void)m_Cost.GetEditText(szText);
    uint32_t nCost = 0;
    // The cost is read before the own entry is touched, so a negative cost changes nothing in it.
    if (!ReadCost(szText, &nCost)) return false;

    CItemListOwnEntry& own = g_ItemListOwnEntry;
    (void)m_Title.GetEditText(szText);
    // An empty title is replaced by the script text "m222". szText is one buffer shared by all
    // three fields in turn, so each value must be copied out before the next is read.
    toolkit::CopyWindowText(own.title, sizeof own.title, szText[0] != '\0' ? szText : GetScriptString("m222").c_str());
    own.passwordOn = m_PasswordCheck.IsChecked() != 0;
    if (own.passwordOn) {
        (void)m_Password.GetEditText(szText);
        WipeOwnEntryPassword();  // nothing of a longer old password stays behind the new one
        // With the box checked but the field empty, the literal text "NULL" is stored as the
        // password.
        toolkit::CopyWindowText(own.password, sizeof own.password, szText[0] != '\0' ? szText : "NULL");
        // The password was also read into this local buffer, so it is wiped here once the entry
        // holds it.
        WipePassword(szText, static_cast<int>(sizeof szText));
    } else {
        WipeOwnEntryPassword();
    }
    own.cost = nCost;
    own.slot = m_nSlot;
    (void)g_pClientSession->requests.SendItemAction(kRegisterKind, pRecord->item->Code, 0, 0, 0, &own);
    (void)SetState(kStateHidden);
    return true;
}

int CItemListCreateDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    // 2 from the base ends the handling: no member is touched after it.
    if (nResult == 2) return 2;
    if (nKind == kCommandChecked && nId == kPasswordCheckId) {
        const bool bChecked = m_PasswordCheck.IsChecked() != 0;
        (void)m_Password.Enable(bChecked ? 1 : 0);
        // A password the player switched off is not kept for the next registration.
        if (!bChecked) WipeOwnEntryPassword();
        return nResult;
    }
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId)
        (void)Register();
    else if (nId == kCancelId || nId == kCloseButtonId)
        (void)SetState(kStateHidden);
    return nResult;
}
