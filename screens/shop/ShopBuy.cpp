// The shop's purchases: a weapon rented for Ridoz after a confirmation box, an offer bought for
// Cash after the message box's question. The server decides; the screen only asks.
#include "screens/shop/ShopDlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/script/Script.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/services/GameStateServices.h"
#include "net/services/SessionScreens.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/MessageBox.h"
#include "screens/shop/ItemDrawing.h"

namespace {

constexpr UINT kConfirmFlags = 0x33;  // OK and Cancel with the warning picture
constexpr int kTextBytes = 1024;

std::string Text(const char* szId) {
    return GetScriptString(szId);
}

// True when one of the account's first 30 items satisfies the test.
template <class F>
bool IsOwned(F matches) {
    if (g_pClientSession == nullptr) return false;
    for (int i = 0; i < kListedItems; ++i) {
        const CAccountItem* pOwned = g_pClientSession->itemRecords[i].get();
        if (pOwned != nullptr && pOwned->item != nullptr && matches(*pOwned->item)) return true;
    }
    return false;
}

void ShowMessageBoxButtons(int nState) {
    if (g_pMessageBox == nullptr) return;
    (void)g_pMessageBox->GetOkButton().SetState(nState);
    (void)g_pMessageBox->GetCancelButton().SetState(nState);
}

}  // namespace

void CShopDlg::FormatRidozConfirmation(char* szOut, std::size_t nSize, const char* szName, int nDays,
                                       int nPrice, bool bOwned) {
    const bool bScoped = std::strstr(szName, "SSG") != nullptr;
    const std::string strUnit = Text("m274_7");
    if (bOwned) {
        std::snprintf(szOut, nSize, "%s%s%s(%d%s/%d Ridoz)%s", szName,
                      Text(bScoped ? "m274_5" : "m274_3").c_str(), szName, nDays, strUnit.c_str(), nPrice,
                      Text(bScoped ? "m274_6" : "m274_4").c_str());
    } else {
        std::snprintf(szOut, nSize, "%s(%d%s/%d Ridoz)%s", szName, nDays, strUnit.c_str(), nPrice,
                      Text(bScoped ? "m275_3" : "m275_2").c_str());
    }
}

void CShopDlg::BuyWithRidoz() {
    // The purchase follows the selected item, which the panel shows and the price test reads,
    // whatever row the list has scrolled to since.
    const int nWeapon = m_nSelectedItem;
    const ItemData* pWeapon = Weapon(nWeapon);
    if (pWeapon == nullptr || !pWeapon->ShopListed) return;
    const int nPeriod = m_nSelectedPeriod;
    if (nPeriod < 0 || nPeriod >= kPeriods || pWeapon->Prices[nPeriod] <= 0) {
        AddSystemMessage(Text("m234_3").c_str());
        return;
    }
    const bool bOwned = IsOwned([pWeapon](const ItemData& item) { return &item == pWeapon; });
    char szText[kTextBytes];
    FormatRidozConfirmation(szText, sizeof szText, ShownItemName(*pWeapon, ItemDrawing::KeyboardCodePage()),
                            kRentalDays[nPeriod], pWeapon->Prices[nPeriod], bOwned);
    if (CConfirmBox::ShowConfirm(GetGameRenderer(), szText, Text("m275_1").c_str(), kConfirmFlags) != 1)
        return;
    // The box ran the main loop: the connection may have gone, the table may have been read anew.
    const ItemData* pChosen = g_ItemTable.GetItem(nWeapon, kWeaponKind);
    if (g_pClientSession == nullptr || pChosen == nullptr) return;
    (void)g_pClientSession->requests.SendBuyItem(pChosen->Code, nWeapon, kBuyKind, -1, nPeriod);
}

void CShopDlg::BuyWithCash() {
    const int nEntry = m_nSelectedItem;
    const CCashItemEntry* pEntry = ListedCashEntry(nEntry);
    if (pEntry == nullptr) return;
    const int nPeriod = m_nSelectedPeriod;
    if (nPeriod < 0) {
        AddSystemMessage(Text("m234_3").c_str());
        return;
    }
    // A period the offer does not carry would send values the answer never filled: refused.
    if (pEntry->PeriodCount() > 0 ? !pEntry->HasPeriod(nPeriod) || pEntry->PeriodPrice(nPeriod) <= 0
                                  : pEntry->Price() <= 0)
        return;
    const ItemData* pItem = g_ItemTable.FindItem(pEntry->Code());
    if (pItem == nullptr) return;
    const std::string strCode = pEntry->Code();
    const bool bOwned = IsOwned([&strCode](const ItemData& item) { return strCode == item.Code; });
    char szText[kTextBytes];
    char szName[kItemNameBytes];
    ItemDrawing::CopyWholeName(*pItem, ItemDrawing::KeyboardCodePage(), szName);
    std::snprintf(szText, sizeof szText, "%c%s%c %s", '"', szName, '"',
                  Text(bOwned ? "m274_1" : "m274").c_str());
    if (g_pMessageBox == nullptr ||
        g_pMessageBox->DoModal(GetGameRenderer(), kConfirmFlags, szText, Text("m275_1").c_str()) != 1)
        return;
    // The box ran the main loop: the list or the connection may have changed meanwhile.
    pEntry = ListedCashEntry(nEntry);
    if (g_pClientSession == nullptr || pEntry == nullptr || strCode != pEntry->Code()) return;
    if (g_pMessageBox != nullptr) (void)g_pMessageBox->CMessageBox::SetText(Text("m946_2").c_str());
    ShowMessageBoxButtons(kStateHidden);
    (void)m_Buy.SetState(kStateHidden);
    const bool bSent = pEntry->PeriodCount() > 0
                           ? g_pClientSession->requests.SendItemRequest(
                                 kBuyKind, pEntry->PeriodId(nPeriod), pEntry->PeriodValue(nPeriod), nPeriod,
                                 pEntry->PeriodPrice(nPeriod), strCode.c_str(), "")
                           : g_pClientSession->requests.SendItemRequest(kBuyKind, pEntry->Id(), -1, -1,
                                                                        pEntry->Price(), strCode.c_str(), "");
    // No answer comes for a request that did not go out: the buttons come back at once.
    if (!bSent) ShopScreens::ShowResultControls();
}
