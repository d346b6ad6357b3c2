/*
 * Builds weapon rows and drives a shop dialog for the tests. SetUp publishes a hidden message box
 * through a global pointer, and MakeShop does the same for the shop. Click and the state readers
 * dereference m_pShop, so MakeShop has to run before them.
 */
#include "screens/shop/tests/ShopTestSupport.h"

#include <kv/d3d8/CallLog.h>

#include <algorithm>
#include <cstring>

#include "game/tables/tests/ItemTableText.h"
#include "net/session/AccountRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

namespace shop_test {

std::string LuaEscaped(const char* sz) {
    std::string out;
    for (const char* p = sz; *p != '\0'; ++p) out += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
    return out;
}

formats::ItemRow ShopWeapon(const std::string& strCode, const std::string& strName, bool bListed,
                            const std::vector<int>& prices) {
    formats::ItemRow row = formats::MakeItemRow(strName, strName, strCode);
    formats::AddWeaponBlocks(row, 30, 4);
    std::string strPrices;
    // The comma goes in front of all but the first price, and a 0 stays in the list: {100, 0, 300}
    // gives "100,0,300" with a count of 3.
    for (int nPrice : prices) strPrices += (strPrices.empty() ? "" : ",") + std::to_string(nPrice);
    row.blocks[2][0] = bListed ? "T" : "F";
    row.blocks[2][2] = std::to_string(prices.size());
    row.blocks[2][3] = strPrices;
    row.blocks[2][4] = strPrices;
    return row;
}

void CShopFixture::SetUp() {
    CLobbyServerFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here.
    if (HasFatalFailure()) return;
    session_fakes::Reset();
    g_nCashItemCount = 0;
    ASSERT_EQ(m_message.Create(nullptr), 1);
    m_message.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pMessageBox = &m_message;
}

void CShopFixture::TearDown() {
    // The global is cleared before the shop it points to is destroyed, so it never dangles.
    g_pShopDlg = nullptr;
    m_pShop.reset();
    g_pMessageBox = nullptr;
    g_nCashItemCount = 0;
    g_ItemTable.Clear();
    CLobbyServerFixture::TearDown();
}

void CShopFixture::LoadWeapons(const std::vector<formats::ItemRow>& weapons) {
    formats::ItemTableText table = formats::DemoItemTable();
    table.rows[3] = weapons;
    ASSERT_EQ(tables_test::LoadItemTableText(table), 1);
}

bool CShopFixture::MakeShop() {
    // A second call destroys the previous shop in the assignment below, so the global lets go of
    // it first.
    g_pShopDlg = nullptr;
    m_pShop = std::make_unique<CShopDlg>();
    const int nCreated = m_pShop->Create(nullptr);
    m_pShop->SetStateImmediate(CGUIWindow::kStateHidden);
    g_pShopDlg = m_pShop.get();
    return nCreated == 1;
}

void CShopFixture::Click(int nId) {
    (void)m_pShop->OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
}

std::string CShopFixture::CellStates() {
    std::string out;
    // One number per cell in index order, so a string position is the cell index.
    for (int i = 0; i < CShopDlg::kCells; ++i) out += std::to_string(m_pShop->GetCell(i).GetButtonState());
    return out;
}

std::string CShopFixture::BulletStates() {
    std::string out;
    for (int k = 0; k < CShopDlg::kPeriods; ++k)
        out += std::to_string(m_pShop->GetPeriodBullet(k).GetButtonState());
    return out;
}

}  // namespace shop_test
