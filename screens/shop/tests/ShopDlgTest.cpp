// The shop's list: which weapons each category lists, the rows, scroll range and cells for a list
// length, the row, category and period clicks, the selection reset of every showing, the close
// button and a screen without weapons to sell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "net/services/EquipGrid.h"
#include "net/services/GameStateServices.h"
#include "net/session/AccountRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/shop/tests/ShopTestSupport.h"

namespace shop_dlg_test {

using shop_test::ShopWeapon;

class ShopDlgTest : public shop_test::CShopFixture {
protected:
    // n listed weapons with all five prices, and an unlisted one between them.
    void LoadListed(int n) {
        std::vector<formats::ItemRow> rows;
        for (int i = 0; i < n; ++i) {
            if (i == 1) rows.push_back(ShopWeapon("DB90", "00_Hidden", false, {10, 20, 30, 40, 50}));
            rows.push_back(ShopWeapon("DB" + std::to_string(10 + i), "00_Rifle" + std::to_string(i), true,
                                      {10, 20, 30, 40, 50}));
        }
        ASSERT_NO_FATAL_FAILURE(LoadWeapons(rows));
    }
    // Weapons of the type letters, in that order: A, B, C, D (priced in periods 1 and 3 only), I,
    // J, K, T, M, and an unlisted C.
    void LoadLetters() {
        const std::vector<int> all = {100, 250, 500, 900, 2000};
        ASSERT_NO_FATAL_FAILURE(LoadWeapons({
            ShopWeapon("DA01", "01_Knife", true, all),
            ShopWeapon("DB01", "02_Carbine", true, all),
            ShopWeapon("DC01", "03_Marksman", true, all),
            ShopWeapon("DD01", "04_Gap", true, {0, 150, 0, 700, 0}),
            ShopWeapon("DI01", "05_Shotgun", true, all),
            ShopWeapon("DJ01", "06_Rocket", true, all),
            ShopWeapon("DK01", "07_Guided", true, all),
            ShopWeapon("DT01", "08_Rotary", true, all),
            ShopWeapon("DM01", "09_Grenade", true, all),
            ShopWeapon("DC09", "10_Unlisted", false, all),
        }));
    }
};

TEST_F(ShopDlgTest, TheListLengthGivesRowsRangeAndCells) {
    struct Case {
        int n;
        int rows;
        int extraRows;  // the range's top is the bar's height plus 82 for each
        const char* cells;
    };
    const Case cases[] = {
        {1, 1, 0, "100000"}, {5, 3, 0, "111110"},  {6, 3, 0, "111111"},
        {7, 4, 1, "111111"}, {12, 6, 3, "111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ASSERT_NO_FATAL_FAILURE(LoadListed(c.n));
        ASSERT_TRUE(MakeShop());
        ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
        m_pShop->UpdateListView();
        EXPECT_EQ(CShopDlg::RowCount(m_pShop->CountListed()), c.rows);
        CRectangle rc;
        (void)m_pShop->GetScrollBar().GetRect(&rc);
        int nMin = -1, nMax = -1;
        (void)m_pShop->GetScrollBar().GetRange(&nMin, &nMax);
        EXPECT_EQ(nMin, 0);
        EXPECT_EQ(nMax, c.extraRows > 0 ? rc.bottom - rc.top + 82 * c.extraRows : 0);
        std::string shown;
        for (int i = 0; i < CShopDlg::kCells; ++i) shown += m_pShop->GetCell(i).IsVisible() != 0 ? "1" : "0";
        EXPECT_EQ(shown, c.cells);
    }
}

TEST_F(ShopDlgTest, ScrolledToTheEndTheCellsShowTheLastRows) {
    ASSERT_NO_FATAL_FAILURE(LoadListed(7));
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    m_pShop->UpdateListView();
    int nMin = 0, nMax = 0;
    (void)m_pShop->GetScrollBar().GetRange(&nMin, &nMax);
    (void)m_pShop->GetScrollBar().SetPos(nMax);
    // The thumb stops at the bar's end: one row scrolled.
    ASSERT_EQ(m_pShop->GetScrollBar().GetPos(), 82);
    std::vector<int> keys;
    for (int i = 0; i < CShopDlg::kCells; ++i) keys.push_back(m_pShop->ListedAt(m_pShop->PositionOfCell(i)));
    // Listed positions 2..6 are the weapons after the unlisted one (table index 1).
    EXPECT_EQ(keys, (std::vector<int>{3, 4, 5, 6, 7, -1}));
    EXPECT_EQ(m_pShop->ListedAt(0), 0);
    EXPECT_EQ(m_pShop->ListedAt(1), 2) << "the unlisted weapon is skipped";
}

TEST_F(ShopDlgTest, CategoriesFilterByTheTypeLetter) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    // Weapon index -> accepted in categories 0..3.
    const std::vector<std::string> expected = {
        "1000",  // A
        "1001",  // B
        "1100",  // C
        "1100",  // D
        "1000",  // I: category 0 only
        "1010",  // J
        "1010",  // K
        "1010",  // T
        "1001",  // M
        "1100",  // the unlisted C: the filter does not look at the shop flag
    };
    for (int w = 0; w < static_cast<int>(expected.size()); ++w) {
        std::string got;
        for (int c = 0; c < CShopDlg::kCategories; ++c) {
            m_pShop->SetCategory(c);
            got += std::to_string(m_pShop->FilterItem(w));
        }
        EXPECT_EQ(got, expected[static_cast<std::size_t>(w)]) << "weapon " << w;
    }
    m_pShop->SetCategory(4);
    EXPECT_EQ(m_pShop->FilterItem(0), 0) << "no fifth category";
    m_pShop->SetCategory(0);
    EXPECT_EQ(m_pShop->FilterItem(99), 0) << "no such weapon";
    m_pShop->SetTab(CShopDlg::kModeCash);
    EXPECT_EQ(m_pShop->FilterItem(0), 0) << "the Cash tab lists no weapons";
    // The Cash tab shows only the first category button.
    EXPECT_EQ(m_pShop->GetCategoryButton(0).IsVisible(), 1);
    EXPECT_EQ(m_pShop->GetCategoryButton(3).IsVisible(), 0);
}

TEST_F(ShopDlgTest, ARowClickTakesTheWeaponsPeriods) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 0);
    Click(CShopDlg::kFirstCellId + 3);  // the weapon priced in periods 1 and 3
    EXPECT_EQ(m_pShop->GetSelectedItem(), 3);
    EXPECT_EQ(m_pShop->GetSelectedRow(), 3);
    EXPECT_EQ(CellStates(), "000200");
    EXPECT_EQ(BulletStates(), "32303");
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 1);
    for (int k : {0, 2, 4}) EXPECT_EQ(m_pShop->GetPeriodFlag(k), CShopDlg::kPeriodOff) << k;

    // A period click chooses it and selects its bullet.
    Click(CShopDlg::kFirstPeriodId + 3);
    EXPECT_EQ(BulletStates(), "30323");
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 3);
}

TEST_F(ShopDlgTest, ACategoryClickSelectsItsFirstWeaponOnRowZero) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    Click(CShopDlg::kFirstCellId + 4);
    ASSERT_EQ(m_pShop->GetSelectedRow(), 4);
    Click(CShopDlg::kFirstCategoryId + 2);
    EXPECT_EQ(m_pShop->GetCategory(), 2);
    EXPECT_EQ(m_pShop->GetSelectedRow(), 0);
    EXPECT_EQ(m_pShop->GetSelectedItem(), 5) << "J, the category's first";
    EXPECT_EQ(CellStates(), "200000");
    EXPECT_EQ(m_pShop->CountListed(), 3);
    EXPECT_EQ(m_pShop->GetScrollBar().GetPos(), 0);
}

TEST_F(ShopDlgTest, ShowingAgainKeepsTheCategoryAndResetsTheRest) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    Click(CShopDlg::kFirstCategoryId + 1);  // C, D and the unlisted C
    Click(CShopDlg::kFirstCellId + 1);      // D
    ASSERT_EQ(m_pShop->GetSelectedItem(), 3);
    m_pShop->SetTab(CShopDlg::kModeCash);
    (void)m_pShop->SetState(CGUIWindow::kStateHidden);

    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    EXPECT_EQ(m_pShop->GetMode(), CShopDlg::kModeRidoz);
    EXPECT_EQ(m_pShop->GetCategory(), 1);
    EXPECT_EQ(m_pShop->GetSelectedRow(), 0);
    EXPECT_EQ(m_pShop->GetSelectedItem(), 2) << "C, the category's first";
    EXPECT_EQ(m_pShop->GetScrollBar().GetPos(), 0);
    EXPECT_EQ(CellStates(), "200000");
    // The bullets are those of the weapon finally selected (all five priced), not of the knife.
    EXPECT_EQ(BulletStates(), "20000");
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 0);

    // Category 1's first weapon priced only in periods 1 and 3: its bullets after the reset.
    ASSERT_NO_FATAL_FAILURE(LoadWeapons({ShopWeapon("DA01", "01_Knife", true, {1, 2, 3, 4, 5}),
                                         ShopWeapon("DD01", "04_Gap", true, {0, 150, 0, 700, 0})}));
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    EXPECT_EQ(m_pShop->GetSelectedItem(), 1);
    EXPECT_EQ(BulletStates(), "32303");
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 1);
}

TEST_F(ShopDlgTest, WithoutWeaponsToSellTheShopStaysHidden) {
    ASSERT_NO_FATAL_FAILURE(LoadWeapons({ShopWeapon("DA01", "01_Knife", false, {1, 2, 3, 4, 5})}));
    EXPECT_FALSE(MakeShop());
    EXPECT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 0);
    EXPECT_EQ(m_pShop->IsVisible(), 0);
    ASSERT_NO_FATAL_FAILURE(LoadWeapons({}));
    EXPECT_FALSE(MakeShop());
}

TEST_F(ShopDlgTest, AWeaponWithoutAPriceForThePeriodIsNotOffered) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    Click(CShopDlg::kFirstCellId + 3);
    // A period the weapon lacks gives way to its first priced one at once.
    Click(CShopDlg::kFirstPeriodId + 2);
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 1);
    EXPECT_EQ(BulletStates(), "32303");
    // 1606 chooses a period without a bullet, and so without a price.
    session_fakes::Calls().clear();
    Click(CShopDlg::kFirstPeriodId + 5);
    ui_fake::ScriptMainLoop({}, [](UINT, WPARAM, LPARAM) {});
    Click(CShopDlg::kBuyId);
    EXPECT_EQ(session_fakes::Calls(),
              (std::vector<std::string>{"SystemMessage " + GetScriptString("m234_3")}));
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0) << "no confirmation box";
}

TEST_F(ShopDlgTest, CloseHidesTheShopScreensAndShowsTheLists) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    m_message.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_message.GetOkButton().SetState(CGUIWindow::kStateHidden);
    (void)m_pShop->GetBuyButton().SetState(CGUIWindow::kStateHidden);
    CRoomListDlg rooms;
    CUserListDlg users;
    ASSERT_EQ(rooms.Create(&m_renderer), 1);
    ASSERT_EQ(users.Create(nullptr), 1);
    rooms.SetStateImmediate(CGUIWindow::kStateHidden);
    users.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pRoomListDlg = &rooms;
    g_pUserListDlg = &users;
    // The real grid of the shop screens, shown without its preview (the base's state alone).
    (void)g_EquipGrid.CGUIWindow::SetState(CGUIWindow::kStateShown);
    ASSERT_EQ(g_EquipGrid.IsVisible(), 1);
    Click(CShopDlg::kCloseId);
    g_pRoomListDlg = nullptr;
    g_pUserListDlg = nullptr;
    EXPECT_EQ(rooms.IsVisible(), 1);
    EXPECT_EQ(users.IsVisible(), 1);
    EXPECT_EQ(m_pShop->GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(m_message.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(m_message.GetOkButton().IsVisible(), 1);
    EXPECT_EQ(m_pShop->GetBuyButton().IsVisible(), 1);
    EXPECT_EQ(g_EquipGrid.IsVisible(), 0) << "the grid closes with the shop";
    EXPECT_EQ(g_EquipGrid.GetPreview(), nullptr);
}

namespace {

CCashItemEntry Offer(int nId, int nPrice, const char* szCode, int nPeriods,
                     std::vector<int> periodPrices = {}) {
    CCashItemEntry e;
    e.head[0] = nId;
    e.head[4] = nPrice;
    std::snprintf(e.text, sizeof e.text, "%s", szCode);
    e.values[6] = nPeriods;
    for (std::size_t k = 0; k < periodPrices.size() && k < kCashPeriods; ++k) {
        e.groups[k][0] = nId * 10 + static_cast<int>(k);
        e.groups[k][1] = periodPrices[k];
    }
    return e;
}

}  // namespace

TEST_F(ShopDlgTest, OnlySoundOffersAreListedAndTheFirstOfThemIsSelected) {
    ASSERT_NO_FATAL_FAILURE(LoadLetters());
    ASSERT_TRUE(MakeShop());
    ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    const CCashItemEntry offers[] = {
        Offer(1, 300, "ZZ99", 0),            // not in the item table
        Offer(2, 300, "CB01X", 0),           // a code longer than four characters
        Offer(3, 300, "CB01", 9),            // more periods than an offer holds
        Offer(4, 0, "CB01", 0),              // listed, but without a price nothing can be chosen
        Offer(5, 200, "CD01", 2, {0, 400}),  // its first period without a price
    };
    for (std::size_t i = 0; i < std::size(offers); ++i) g_CashItemEntries[i] = offers[i];
    g_nCashItemCount = static_cast<int>(std::size(offers));
    ShopScreens::ResetToTab(CShopDlg::kModeCash);
    EXPECT_EQ(m_pShop->GetMode(), CShopDlg::kModeCash);
    EXPECT_EQ(m_pShop->CountListed(), 2);
    EXPECT_EQ(m_pShop->GetSelectedItem(), 3);
    EXPECT_EQ(BulletStates(), "33333");
    std::string shown;
    for (int i = 0; i < CShopDlg::kCells; ++i) shown += m_pShop->GetCell(i).IsVisible() != 0 ? "1" : "0";
    EXPECT_EQ(shown, "110000") << "one count serves the cells, the range and the selection";

    // Neither a period without a price nor the priceless offer is asked about.
    for (int nPeriod : {0, 2}) {
        Click(CShopDlg::kFirstCellId + 1);
        EXPECT_EQ(BulletStates(), "30333");
        Click(CShopDlg::kFirstPeriodId + nPeriod);
        ui_fake::ScriptMainLoop({}, [](UINT, WPARAM, LPARAM) {});
        Click(CShopDlg::kBuyId);
        EXPECT_EQ(ui_fake::MainLoopPasses(), 0) << "no question for period " << nPeriod;
    }
    Click(CShopDlg::kFirstCellId);
    Click(CShopDlg::kFirstPeriodId);
    ui_fake::ScriptMainLoop({}, [](UINT, WPARAM, LPARAM) {});
    Click(CShopDlg::kBuyId);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0) << "no question for the priceless offer";
    EXPECT_EQ(m_pShop->GetBuyButton().IsVisible(), 1);
}

}  // namespace shop_dlg_test
