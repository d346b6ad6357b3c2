// The shop's answers to the item handlers (net/services/GameStateServices.h).
#include "net/services/GameStateServices.h"
#include "screens/lobby/MessageBox.h"
#include "screens/shop/ShopDlg.h"

void ShopScreens::ShowResultControls() {
    if (g_pShopDlg != nullptr) (void)g_pShopDlg->GetBuyButton().SetState(CGUIWindow::kStateShown);
    if (g_pMessageBox == nullptr) return;
    (void)g_pMessageBox->GetOkButton().SetState(CGUIWindow::kStateShown);
    (void)g_pMessageBox->GetCancelButton().SetState(CGUIWindow::kStateShown);
}

void ShopScreens::ShowItemView() {
    // The answer of a purchase has put its result into the message box: it comes to the front.
    if (g_pMessageBox == nullptr) return;
    (void)g_pMessageBox->SetState(CGUIWindow::kStateShown);
    (void)g_pMessageBox->SetFocus(true);
}

void ShopScreens::ResetToTab(int nTab) {
    if (g_pShopDlg == nullptr) return;
    // The first row shows the first listed offer, which need not be the list's first entry.
    const int nFirst = nTab == CShopDlg::kModeCash ? CShopDlg::FirstListedCashEntry() : 0;
    g_pShopDlg->SetSelectedItem(nFirst > 0 ? nFirst : 0);
    g_pShopDlg->SetSelectedRow(0);
    g_pShopDlg->SetTab(nTab);
    g_pShopDlg->UpdateListView();
}
