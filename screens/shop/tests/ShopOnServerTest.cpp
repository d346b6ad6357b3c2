// Buying against the local test servers on loopback: the Ridoz confirmation's wording, what the
// lobby server receives after OK, Cancel or a connection lost during the box, the answer's way back
// into the session; and the Cash tab opened by the offers' answer, a Cash purchase with its
// buttons hidden until the answer, and the periods an offer does not carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/tables/ItemTable.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/shop/TimeLeft.h"
#include "screens/shop/tests/ShopTestSupport.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "ui/toolkit/WindowManager.h"

namespace shop_server_test {

using shop_test::ShopWeapon;

constexpr UINT kDropConnection = WM_USER + 77;  // a scripted step: the lobby connection goes
constexpr int64_t kStartRidoz = 20000;          // the local server's demo balance

std::string T(const char* szId) {
    return GetScriptString(szId);
}

CConfirmBox* FrontConfirmBox() {
    for (CGUIWindow* pWindow : GUI::g_GUIWindowList)
        if (auto* pBox = dynamic_cast<CConfirmBox*>(pWindow)) return pBox;
    return nullptr;
}

class ShopOnServerTest : public shop_test::CShopFixture {
protected:
    void SetUp() override {
        CShopFixture::SetUp();
        if (HasFatalFailure()) return;
        // The demo's weapons (every one listed, three prices) and two of their own: a scoped one
        // with all five prices and one priced in periods 1 and 3 only.
        formats::ItemTableText demo = formats::DemoItemTable();
        std::vector<formats::ItemRow> weapons = demo.rows[3];
        weapons.push_back(ShopWeapon("DJ09", "05_SSG Launcher", true, {100, 250, 500, 900, 2000}));
        weapons.push_back(ShopWeapon("DK09", "06_Guided Gap", true, {0, 150, 0, 700, 0}));
        ASSERT_NO_FATAL_FAILURE(LoadWeapons(weapons));
        ASSERT_TRUE(MakeShop());
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        ASSERT_EQ(g_pClientSession->ownSlot.ridoz, kStartRidoz);
        m_server.RecordInto(&m_traffic);
        ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        CShopFixture::TearDown();
    }

    // The requests of the opcode the lobby server received, in order, without trailing blanks.
    [[nodiscard]] std::vector<std::string> Lines(int nOpcode) const {
        const std::string prefix = std::to_string(nOpcode) + " ";
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines)
            if (line.kind == kvserver::ConnectionKind::kLobby && line.text.rfind(prefix, 0) == 0)
                lines.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
        return lines;
    }
    [[nodiscard]] static int WeaponIndex(const char* szCode) { return g_ItemTable.FindItem(szCode)->Index; }
    // Selects the listed item with the key by a click on the cell that shows it (category 0 for
    // weapons), scrolling the list when it is further down.
    void SelectListed(int nKey) {
        m_pShop->UpdateListView();
        // Whole pixels of the thumb: a row's position may land a little short, so each row is
        // tried from a little past its top.
        const int nRows = CShopDlg::RowCount(m_pShop->CountListed());
        for (int nRow = 0; nRow < nRows; ++nRow) {
            (void)m_pShop->GetScrollBar().SetPos(nRow * CShopDlg::kRowPixels + 2);
            const int nFirst = CShopDlg::FirstVisiblePosition(m_pShop->GetScrollBar().GetPos());
            for (int i = 0; i < CShopDlg::kCells; ++i)
                if (m_pShop->ListedAt(nFirst + i) == nKey) {
                    Click(CShopDlg::kFirstCellId + i);
                    return;
                }
        }
        FAIL() << "key " << nKey << " is not on any row";
    }
    // Clicks buy while the main loop answers with the steps; the confirmation box's text is kept.
    void Buy(std::vector<ui_fake::CLoopStep> steps) {
        m_strConfirmText.clear();
        ui_fake::ScriptMainLoop(std::move(steps), [this](UINT msg, WPARAM wParam, LPARAM lParam) {
            if (CConfirmBox* pBox = FrontConfirmBox()) {
                char szText[CGUIWindow::kTextSize];
                (void)pBox->GetTextControl().GetText(szText);
                m_strConfirmText = szText;
            }
            if (msg == kDropConnection) {
                g_pClientSession->Reset();
                delete g_pClientSession;
                g_pClientSession = nullptr;
                return;
            }
            Dispatch(msg, wParam, lParam);
        });
        Click(CShopDlg::kBuyId);
    }
    [[nodiscard]] bool Owns(const char* szCode) const {
        for (int i = 0; i < kListedItems; ++i) {
            const CAccountItem* pItem = g_pClientSession->itemRecords[i].get();
            if (pItem != nullptr && pItem->item != nullptr && std::strcmp(pItem->item->Code, szCode) == 0)
                return true;
        }
        return false;
    }
    [[nodiscard]] std::string MessageText() {
        char szText[CGUIWindow::kTextSize];
        (void)m_message.GetTextControl().GetText(szText);
        return szText;
    }

    kvserver::ReceivedTraffic m_traffic;
    std::string m_strConfirmText;
};

TEST_F(ShopOnServerTest, TheConfirmationNamesTheWeaponDaysAndPrice) {
    struct Case {
        const char* szName;
        int nDays;
        int nPrice;
        bool bOwned;
        std::string expected;
    };
    const std::string days = T("m274_7");
    const Case cases[] = {
        {"Carbine", 7, 250, false, "Carbine(7" + days + "/250 Ridoz)" + T("m275_2")},
        {"SSG Launcher", 90, 2000, false, "SSG Launcher(90" + days + "/2000 Ridoz)" + T("m275_3")},
        {"Carbine", 3, 100, true, "Carbine" + T("m274_3") + "Carbine(3" + days + "/100 Ridoz)" + T("m274_4")},
        {"SSG Launcher", 30, 900, true,
         "SSG Launcher" + T("m274_5") + "SSG Launcher(30" + days + "/900 Ridoz)" + T("m274_6")},
        {"ssg in lower case", 15, 5, false, "ssg in lower case(15" + days + "/5 Ridoz)" + T("m275_2")},
    };
    for (const Case& c : cases) {
        char szText[1024];
        CShopDlg::FormatRidozConfirmation(szText, sizeof szText, c.szName, c.nDays, c.nPrice, c.bOwned);
        EXPECT_EQ(std::string(szText), c.expected) << c.szName;
    }
    // The rental days of the five periods; the fifth is 90, as the panel says.
    EXPECT_EQ(std::vector<int>(std::begin(CShopDlg::kRentalDays), std::end(CShopDlg::kRentalDays)),
              (std::vector<int>{3, 7, 15, 30, 90}));
}

// The seconds the client shows left of its rental of the weapon; -1 when it owns none.
int SecondsLeftOf(const char* szCode) {
    for (int i = 0; i < kListedItems; ++i) {
        const CAccountItem* pItem = g_pClientSession->itemRecords[i].get();
        if (pItem != nullptr && pItem->item != nullptr && std::strcmp(pItem->item->Code, szCode) == 0)
            return SecondsLeft(pItem->expiry);
    }
    return -1;
}

// The server charges the price the shop shows, from the same item table, and the rental lasts the
// period the shop names: 90 days, then 3 more for the extension (from the next full hour on).
TEST_F(ShopOnServerTest, OkRentsTheSelectedWeaponAndTheAnswerBringsIt) {
    constexpr int kDay = 24 * 3600;
    const int nLauncher = WeaponIndex("DJ09");
    const int nPrice90 = g_ItemTable.FindItem("DJ09")->Prices[4];
    const int nPrice3 = g_ItemTable.FindItem("DJ09")->Prices[0];
    ASSERT_NO_FATAL_FAILURE(SelectListed(nLauncher));
    Click(CShopDlg::kFirstPeriodId + 4);
    // The list scrolls back to the top: the purchase stays with the selected weapon.
    (void)m_pShop->GetScrollBar().SetPos(0);
    Buy({lobby_test::KeyDown(VK_RETURN)});
    EXPECT_EQ(m_strConfirmText,
              "SSG Launcher(90" + T("m274_7") + "/" + std::to_string(nPrice90) + " Ridoz)" + T("m275_3"));
    ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.ridoz != kStartRidoz; }));
    EXPECT_EQ(Lines(0x7600),
              (std::vector<std::string>{"30208 1110 DJ09 " + std::to_string(nLauncher) + " -1 4"}));
    EXPECT_EQ(g_pClientSession->ownSlot.ridoz, kStartRidoz - nPrice90);
    EXPECT_TRUE(Owns("DJ09"));
    EXPECT_GE(SecondsLeftOf("DJ09"), 90 * kDay);
    EXPECT_LE(SecondsLeftOf("DJ09"), 90 * kDay + 3600);

    // Owned now: the confirmation asks to extend it, and the extension adds its days.
    Click(CShopDlg::kFirstPeriodId);
    Buy({lobby_test::KeyDown(VK_RETURN)});
    EXPECT_EQ(m_strConfirmText, "SSG Launcher" + T("m274_5") + "SSG Launcher(3" + T("m274_7") + "/" +
                                    std::to_string(nPrice3) + " Ridoz)" + T("m274_6"));
    ASSERT_TRUE(Pump([&] { return g_pClientSession->ownSlot.ridoz == kStartRidoz - nPrice90 - nPrice3; }));
    EXPECT_GE(SecondsLeftOf("DJ09"), 93 * kDay);
    EXPECT_LE(SecondsLeftOf("DJ09"), 93 * kDay + 3600);
}

TEST_F(ShopOnServerTest, CancelOrALostConnectionSendsNothing) {
    const int nGap = WeaponIndex("DK09");
    ASSERT_NO_FATAL_FAILURE(SelectListed(nGap));
    ASSERT_EQ(m_pShop->GetSelectedPeriod(), 1);
    // Cancel of the box centred on the 1024 x 768 back buffer.
    constexpr int kBoxLeft = (1024 - 430) / 2, kBoxTop = (768 - 195) / 2;
    Buy(lobby_test::ClickAt(kBoxLeft + 240, kBoxTop + 170));
    EXPECT_EQ(m_strConfirmText, "Guided Gap(7" + T("m274_7") + "/150 Ridoz)" + T("m275_2"));
    EXPECT_EQ(TakeCloses(), 0) << "answered by Cancel, not by the end of the program";
    EXPECT_EQ(FrontConfirmBox(), nullptr);

    // A purchase after the Cancel: the only line the server gets is this one.
    Buy({lobby_test::KeyDown(VK_RETURN)});
    ASSERT_TRUE(Pump([this] { return !Lines(0x7600).empty(); }));
    ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.ridoz != kStartRidoz; }));
    EXPECT_EQ(Lines(0x7600), (std::vector<std::string>{"30208 1110 DK09 " + std::to_string(nGap) + " -1 1"}));
    EXPECT_EQ(g_pClientSession->ownSlot.ridoz, kStartRidoz - 150) << "the price the box named";

    // The connection goes while the box waits: OK sends nothing and nothing breaks.
    Buy({{kDropConnection, 0, 0}, lobby_test::KeyDown(VK_RETURN)});
    EXPECT_EQ(g_pClientSession, nullptr);
    EXPECT_EQ(TakeCloses(), 0);
    EXPECT_EQ(Lines(0x7600).size(), 1u);
}

TEST_F(ShopOnServerTest, CashOffersArriveAndABuyWaitsForItsAnswer) {
    Click(CShopDlg::kCashTabId);
    EXPECT_EQ(m_pShop->GetMode(), CShopDlg::kModeRidoz) << "the tab changes with the answer";
    ASSERT_TRUE(Pump([this] { return m_pShop->GetMode() == CShopDlg::kModeCash; }));
    EXPECT_EQ(Lines(0x7800), (std::vector<std::string>{"30720 1113"}));
    ASSERT_EQ(g_nCashItemCount, 2);
    EXPECT_EQ(g_pClientSession->gameState.cashBalance, 3000);
    EXPECT_EQ(m_pShop->CountListed(), 2);
    EXPECT_EQ(m_pShop->GetSelectedItem(), 0);

    // The offer with two periods: bullets 0 and 1; a third period is refused without a question.
    Click(CShopDlg::kFirstCellId + 1);
    EXPECT_EQ(BulletStates(), "00333");
    Click(CShopDlg::kFirstPeriodId + 2);
    ui_fake::ScriptMainLoop({}, [](UINT, WPARAM, LPARAM) {});
    Click(CShopDlg::kBuyId);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0);
    EXPECT_EQ(m_pShop->GetBuyButton().IsVisible(), 1);

    // Period 1 with OK: the question names the item; then the buttons go until the answer.
    Click(CShopDlg::kFirstPeriodId + 1);
    ui_fake::ScriptMainLoop({lobby_test::KeyDown(VK_RETURN)}, [this](UINT msg, WPARAM wParam, LPARAM lParam) {
        Dispatch(msg, wParam, lParam);
    });
    Click(CShopDlg::kBuyId);
    EXPECT_EQ(MessageText(), T("m946_2"));
    EXPECT_EQ(m_pShop->GetBuyButton().IsVisible(), 0);
    EXPECT_EQ(m_message.GetOkButton().IsVisible(), 0);
    EXPECT_EQ(m_message.GetCancelButton().IsVisible(), 0);
    ASSERT_TRUE(Pump([this] { return m_pShop->GetBuyButton().IsVisible() != 0; }));
    EXPECT_EQ(m_message.GetOkButton().IsVisible(), 1);
    EXPECT_EQ(m_message.GetCancelButton().IsVisible(), 1);
    EXPECT_EQ(Lines(0x7800), (std::vector<std::string>{"30720 1113", "30720 1110 602 12 1 500 CD01"}));
    EXPECT_EQ(g_pClientSession->gameState.cashBalance, 2500);
    EXPECT_TRUE(Owns("CD01"));

    // The offer without periods: period 0 marked by the frame, the line carries the offer itself.
    Click(CShopDlg::kFirstCellId);
    EXPECT_EQ(BulletStates(), "03333");
    m_pShop->MarkSelectedPeriod();
    EXPECT_EQ(m_pShop->GetSelectedPeriod(), 0);
    ui_fake::ScriptMainLoop({lobby_test::KeyDown(VK_RETURN)}, [this](UINT msg, WPARAM wParam, LPARAM lParam) {
        Dispatch(msg, wParam, lParam);
    });
    Click(CShopDlg::kBuyId);
    ASSERT_TRUE(
        Pump([this] { return Lines(0x7800).size() == 3u && m_pShop->GetBuyButton().IsVisible() != 0; }));
    EXPECT_EQ(Lines(0x7800).back(), "30720 1110 501 -1 -1 300 CB01");
    EXPECT_EQ(g_pClientSession->gameState.cashBalance, 2200);
}

}  // namespace shop_server_test
