// What the shop draws over its controls, on the recording device: the icon cells of both atlas
// layouts, the cells' names, kind lines and ammunition, the selected weapon's rating bars and
// texts, its priced periods, its ownership and time left, the balance line, and the Cash tab's
// offers, periods and the notice of a purchase in flight.
#include <kv/d3d8/CallLog.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/text/Ansi.h>
#include <kv/win32/Time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "screens/shop/ItemDrawing.h"
#include "screens/shop/ShopDlg.h"
#include "screens/shop/tests/ShopTestSupport.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"

namespace shop_render_test {

constexpr int L = 472, T = 59;  // where the UI manager puts the shop
constexpr int R = L + 541;
constexpr const char* kAtlasName = "UI\\Temp\\ShopRenderTest.dds";

TEST(ShopIconCellTest, BothLayoutsMapIndexesToTheirCells) {
    // Stand-in pages: only their identity is compared, they are never drawn.
    alignas(8) static char pages[4][8];
    auto page = [](int n) { return reinterpret_cast<CBaseTexture*>(pages[n]); };
    g_WeaponIconTextures = {page(0), page(1)};
    g_ItemIconTextures = {page(2), page(3)};
    struct Case {
        int nIndex;
        int nWeaponPage, nWeaponU, nWeaponV;  // page -1: no icon
        int nItemPage, nItemU, nItemV;
    };
    // Weapons go down five rows before the next column; items fill a row of two first.
    const Case cases[] = {
        {0, 0, 0, 0, 2, 0, 0},         {4, 0, 0, 408, 2, 0, 204}, {5, 0, 242, 0, 2, 242, 204},
        {9, 0, 242, 408, 2, 242, 408}, {10, 1, 0, 0, 3, 0, 0},    {19, 1, 242, 408, 3, 242, 408},
        {25, -1, 0, 0, 3, 242, 204},   {-1, -1, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        const ItemDrawing::CIconCell w = ItemDrawing::WeaponIconCell(c.nIndex);
        EXPECT_EQ(w.pTexture, c.nWeaponPage < 0 ? nullptr : page(c.nWeaponPage));
        if (c.nWeaponPage >= 0) {
            EXPECT_EQ(w.u, c.nWeaponU);
            EXPECT_EQ(w.v, c.nWeaponV);
        }
        const ItemDrawing::CIconCell i = ItemDrawing::ItemIconCell(c.nIndex);
        EXPECT_EQ(i.pTexture, c.nItemPage < 0 ? nullptr : page(c.nItemPage));
        if (c.nItemPage >= 0) {
            EXPECT_EQ(i.u, c.nItemU);
            EXPECT_EQ(i.v, c.nItemV);
        }
    }
    g_WeaponIconTextures.clear();
    g_ItemIconTextures.clear();
}

using shop_test::CQuad;

// A weapon row with its ammunition counts and all five prices unless given.
formats::ItemRow Weapon(const std::string& strCode, const std::string& strName, int nMagazine, int nSpare,
                        const std::vector<int>& prices = {100, 250, 500, 900, 2000}) {
    formats::ItemRow row = shop_test::ShopWeapon(strCode, strName, true, prices);
    row.blocks[4][3] = std::to_string(nMagazine);
    row.blocks[4][4] = std::to_string(nSpare);
    return row;
}

class ShopRenderTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        std::string script;
        for (const char* szId : {"tex1", "tex10", "tex11", "tex14", "tex36"})
            script += std::string(szId) + " = '" + shop_test::LuaEscaped(kAtlasName) + "' ";
        for (const char* szId : {"m715", "m716", "m717", "m714", "m718", "m947", "m947_1", "m946_2"})
            script += std::string(szId) + " = '" + szId + "' ";
        // The units, and the kind texts of the letters the rows use: 'D' allows five lines, 'B' and
        // 'C' one, 'F' three.
        script += "m274_7 = 'd' m274_8 = 'h' m703 = 'm' m408_1 = 's' ";
        script += "m671 = 'Assault/one/two/three/four' m669 = 'Carbine' m670 = '/Marks//man/' ";
        script += "m673 = 'Rifle//auto///semi' DD01 = 'About the rifle' CB01 = 'About the pass' ";
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        m_strSavedDir = platform::fs::GetThreadDirectory();
        m_tree.emplace();
        ASSERT_TRUE(m_tree->WriteFile(
            "Texture/UI/Temp/ShopRenderTest.dds",
            formats::WriteSpriteDds(512, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })));
        ASSERT_EQ(SetupDataFolders(), 1);
        formats::ItemTableText table = formats::DemoItemTable();
        table.rows[3] = {Weapon("DD01", "01_Rifle", 30, 4, {100, 0, 500, 900, 2000}),
                         Weapon("DB01", "02_Carbine", -1, 4), Weapon("DC01", "03_Marksman", 5, -1),
                         Weapon("DF01", "04_Auto", 2147483647 / 65536, 0)};
        ASSERT_EQ(tables_test::LoadItemTableText(table), 1);
        g_pClientSession = new CClientSession();
        g_nCashItemCount = 0;
        m_pShop = std::make_unique<CShopDlg>();
        ASSERT_EQ(m_pShop->Create(&m_renderer), 1);
        ASSERT_EQ(UI::MoveWindowTo(m_pShop.get(), L, T), 1);
        g_pShopDlg = m_pShop.get();
        ASSERT_EQ(m_pShop->SetState(CGUIWindow::kStateShown), 1);
        m_pShop->SetStateImmediate(CGUIWindow::kStateShown);
        CBaseTexture* pAtlas = GUI::GetTexture(GUI::FindTexture(kAtlasName));
        ASSERT_NE(pAtlas, nullptr) << "the screen loads its atlases";
        g_WeaponIconTextures.assign(1, pAtlas);
        g_ItemIconTextures.assign(2, pAtlas);
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
        m_pLog = platform::d3d::GetMutableCallLog(room_fakes::Renderer().m_pd3dDevice.get());
        ASSERT_NE(m_pLog, nullptr);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        g_WeaponIconTextures.clear();
        g_ItemIconTextures.clear();
        g_pShopDlg = nullptr;
        m_pShop.reset();
        delete g_pClientSession;
        g_pClientSession = nullptr;
        g_nCashItemCount = 0;
        g_ItemTable.Clear();
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        m_tree.reset();
        LobbyBoxFixture::TearDown();
    }
    // One frame of the shop; the quads it drew (its controls' and its own).
    std::vector<CQuad> Frame(int* pResult = nullptr) {
        const std::size_t nFirst = m_pLog->DrawCount();
        const int nResult = m_pShop->Render(&m_renderer);
        if (pResult != nullptr) *pResult = nResult;
        return shop_test::QuadsSince(*m_pLog, nFirst);
    }
    // Hides the buy button as a Cash purchase in flight does; the next frame shows the red notice.
    void ExpectNoticeWhileBuying() {
        (void)m_pShop->GetBuyButton().SetState(CGUIWindow::kStateHidden);
        (void)Frame();
        const CShopDlg::CFrameText* pNotice = TextAt(L + 346, T + 519);
        ASSERT_NE(pNotice, nullptr);
        EXPECT_STREQ(pNotice->szText, "m946_2");
        EXPECT_EQ(pNotice->red, 255);
        EXPECT_EQ(pNotice->green, 0);
        EXPECT_EQ(pNotice->dwFormat, 0x208u);
    }
    static const CQuad* FindQuad(const std::vector<CQuad>& quads, float x, float y, float h) {
        for (const CQuad& q : quads)
            if (q.x == x && q.y == y && q.h == h) return &q;
        return nullptr;
    }
    // The frame's text written at that rectangle's corner, or null.
    const CShopDlg::CFrameText* TextAt(int x, int y) const {
        for (int n = 0; n < m_pShop->GetFrameTextCount(); ++n) {
            const CShopDlg::CFrameText& t = m_pShop->GetFrameText(n);
            if (t.rc.left == x && t.rc.top == y) return &t;
        }
        return nullptr;
    }
    std::string TextOrNone(int x, int y) const {
        const CShopDlg::CFrameText* p = TextAt(x, y);
        return p != nullptr ? p->szText : "(none)";
    }
    bool Wrote(const std::string& text) const {
        for (int n = 0; n < m_pShop->GetFrameTextCount(); ++n)
            if (text == m_pShop->GetFrameText(n).szText) return true;
        return false;
    }
    ItemData& TableWeapon(int n) { return *g_ItemTable.GetItem(n, 3); }
    // A valid calendar time nHours and nMinutes from now: the fields are carried over (an hour of
    // -3 just after midnight is yesterday's 21 h), as a server's record always is.
    static CItemTime HoursFromNow(int nHours, int nMinutes) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        std::tm when{};
        when.tm_year = now.wYear - 1900;
        when.tm_mon = now.wMonth - 1;
        when.tm_mday = now.wDay;
        when.tm_hour = now.wHour + nHours;
        when.tm_min = now.wMinute + nMinutes;
        when.tm_sec = now.wSecond;
        when.tm_isdst = -1;
        (void)std::mktime(&when);
        CItemTime t;
        t.year = static_cast<int16_t>(when.tm_year + 1900);
        t.month = static_cast<int16_t>(when.tm_mon + 1);
        t.day = static_cast<int16_t>(when.tm_mday);
        t.hour = static_cast<int16_t>(when.tm_hour);
        t.minute = static_cast<int16_t>(when.tm_min);
        t.second = static_cast<int16_t>(when.tm_sec);
        return t;
    }

    std::string m_strSavedDir;
    std::optional<platform::testing::TempInstallTree> m_tree;
    std::unique_ptr<CShopDlg> m_pShop;
    platform::d3d::CCallLog* m_pLog = nullptr;
};

TEST_F(ShopRenderTest, RatingBarsAndTextsOfTheSelectedWeapon) {
    ItemData& rifle = TableWeapon(0);
    const int16_t ratings[4] = {50, -5, 100, 250};
    std::copy(std::begin(ratings), std::end(ratings), rifle.WeaponStats);
    const std::vector<CQuad> quads = Frame();

    // 1.13 pixels a point, held to 0..100; the text keeps the table's value.
    const float fWidths[4] = {56.5f, 0.0f, 113.0f, 113.0f};
    const int nBarTops[4] = {524, 546, 568, 591};
    const char* const szTexts[4] = {"50 %", "-5 %", "100 %", "250 %"};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const CQuad* pBar = FindQuad(quads, L + 123, static_cast<float>(T + nBarTops[j]), 6.0f);
        ASSERT_NE(pBar, nullptr);
        EXPECT_NEAR(pBar->w, fWidths[j], 0.01f);
        EXPECT_EQ(pBar->u, 176.0f);
        EXPECT_EQ(pBar->v, 399.0f);
        const CShopDlg::CFrameText* pText = TextAt(L + 251, T + 522 + 22 * j);
        ASSERT_NE(pText, nullptr);
        EXPECT_STREQ(pText->szText, szTexts[j]);
        EXPECT_EQ(pText->rc.right, R + 251);
        EXPECT_EQ(pText->rc.bottom, T + 535 + 22 * j);
        EXPECT_EQ(pText->dwFormat, 0x248u);
    }
    // The panel: icon (weapon 0: first cell of the page), name without its prefix, description.
    const CQuad* pIcon = FindQuad(quads, L + 34, T + 402, 51.0f);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->w, 155.0f);
    EXPECT_EQ(TextOrNone(L + 46, T + 372), "Rifle");
    EXPECT_EQ(TextOrNone(L + 46, T + 455), "About the rifle");
    EXPECT_EQ(m_pShop->GetRatingBack().IsVisible(), 1);
}

TEST_F(ShopRenderTest, ThePanelFollowsTheSelectedWeaponNotTheRow) {
    m_pShop->SetSelectedItem(2);
    TableWeapon(2).WeaponStats[0] = 20;
    const std::vector<CQuad> quads = Frame();
    EXPECT_EQ(TextOrNone(L + 46, T + 372), "Marksman");
    const CQuad* pBar = FindQuad(quads, L + 123, T + 524, 6.0f);
    ASSERT_NE(pBar, nullptr);
    EXPECT_NEAR(pBar->w, 22.6f, 0.01f);
    // Weapon 2's icon: column 0, row 2 of the first page.
    const CQuad* pIcon = FindQuad(quads, L + 34, T + 402, 51.0f);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->v, 204.0f);
}

TEST_F(ShopRenderTest, CellsShowNameKindLinesAndAmmunition) {
    const std::vector<CQuad> quads = Frame();
    struct Case {
        int nCell;
        const char* szName;
        std::vector<std::string> kind;  // the first piece, then the lines at ct+20, +35, +50
        const char* szAmmo;             // null: no line
    };
    const Case cases[] = {
        // 'D': five lines allowed, three drawn, the fifth piece dropped.
        {0, "Rifle", {"Assault", "one", "two", "three"}, "m716: 30/4"},
        // 'B': a text without "/" is its first piece alone.
        {1, "Carbine", {"Carbine"}, nullptr},
        // 'C': leading, doubled and trailing separators count as one.
        {2, "Marksman", {"Marks", "man"}, nullptr},
        // 'F': three lines allowed, two pieces left; counts are printed as they stand.
        {3, "Auto", {"Rifle", "auto", "semi"}, "m716: 32767/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCell);
        CRectangle rc;
        (void)m_pShop->GetCell(c.nCell).GetWindowRect(&rc);
        EXPECT_EQ(TextOrNone(rc.left + 40, rc.top + 7), c.szName);
        EXPECT_EQ(TextOrNone(rc.left + 130, rc.top + 5), c.kind[0]);
        for (std::size_t k = 1; k <= 3; ++k) {
            const int y = rc.top + 20 + 15 * static_cast<int>(k - 1);
            EXPECT_EQ(TextOrNone(rc.left + 130, y), k < c.kind.size() ? c.kind[k] : "(none)") << k;
        }
        EXPECT_EQ(TextOrNone(rc.left + 130, rc.top + 65), c.szAmmo != nullptr ? c.szAmmo : "(none)");
        // The icon: the weapon's cell of the page, drawn 126 x 51.
        const CQuad* pIcon =
            FindQuad(quads, static_cast<float>(rc.left + 5), static_cast<float>(rc.top + 26), 51.0f);
        ASSERT_NE(pIcon, nullptr);
        EXPECT_EQ(pIcon->w, 126.0f);
        EXPECT_EQ(pIcon->v, 102.0f * static_cast<float>(c.nCell));
    }
    EXPECT_FALSE(Wrote("four"));
    // Four weapons: the other two cells stay empty.
    CRectangle rc;
    (void)m_pShop->GetCell(4).GetWindowRect(&rc);
    EXPECT_EQ(TextAt(rc.left + 40, rc.top + 7), nullptr);
}

TEST_F(ShopRenderTest, PricedPeriodsOnlyAtTheirLines) {
    (void)Frame();
    // The rifle has no price for period 1; period 4 is labelled 90 days.
    const char* const szDays[5] = {"3d", nullptr, "15d", "30d", "90d"};
    const char* const szPrices[5] = {"100 Ridoz", nullptr, "500 Ridoz", "900 Ridoz", "2000 Ridoz"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const int y = T + 432 + 17 * k;
        EXPECT_EQ(TextOrNone(L + 354, y), szDays[k] != nullptr ? szDays[k] : "(none)");
        const CShopDlg::CFrameText* pPrice = TextAt(L - 75, y);
        EXPECT_EQ(pPrice != nullptr, szPrices[k] != nullptr);
        if (pPrice != nullptr) {
            EXPECT_STREQ(pPrice->szText, szPrices[k]);
            EXPECT_EQ(pPrice->dwFormat, 0x210u);
            EXPECT_EQ(pPrice->rc.right, R - 75);
        }
    }
}

TEST_F(ShopRenderTest, TimeLeftLeavesOutTheLastSecond) {
    struct Case {
        int nSeconds;
        const char* szText;
    };
    const Case cases[] = {{90061, "1d 1h"}, {86401, "1d 0h"}, {3601, "1h 0m"}, {61, "1m 1s"}, {30, "30s"},
                          {2, "2s"},        {1, ""},          {0, ""},         {-5, ""}};
    for (const Case& c : cases) {
        char szText[64] = "x";
        CShopDlg::FormatPanelTimeLeft(c.nSeconds, szText, sizeof szText);
        EXPECT_STREQ(szText, c.szText) << c.nSeconds;
    }
}

TEST_F(ShopRenderTest, OwnershipShowsTheTimeLeftOrNotOwned) {
    CClientSession& s = *g_pClientSession;
    const ItemData* pRifle = &TableWeapon(0);
    struct Case {
        const char* szWhat;
        int nHours;  // the rifle's expiry from now; -1000 for no record of it
        bool bGapBefore;
        const char* szLabel;
        const char* szTime;
    };
    const Case cases[] = {
        {"owned for two days", 49, false, "m717", "2d 1h"},
        {"expired", -3, false, "m717", ""},
        {"not owned", -1000, false, "m718", ""},
        {"only behind an empty position", 49, true, "m718", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        for (auto& p : s.itemRecords) p.reset();
        s.itemRecords[0] = std::make_unique<CAccountItem>();
        s.itemRecords[0]->item = &TableWeapon(1);
        if (c.nHours != -1000) {
            const int nAt = c.bGapBefore ? 2 : 1;
            s.itemRecords[nAt] = std::make_unique<CAccountItem>();
            s.itemRecords[nAt]->item = pRifle;
            s.itemRecords[nAt]->expiry = HoursFromNow(c.nHours, 30);
        }
        (void)Frame();
        EXPECT_EQ(TextOrNone(L + 267, T + 377), c.szLabel);
        EXPECT_EQ(TextOrNone(L + 310, T + 377), std::string(c.szLabel) == "m717" ? "/ m714" : "(none)");
        EXPECT_EQ(TextOrNone(L + 390, T + 377), c.szTime);
        const CShopDlg::CFrameText* pLabel = TextAt(L + 267, T + 377);
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->green, 255);
        EXPECT_EQ(pLabel->red, 0);
    }
}

TEST_F(ShopRenderTest, RidozBalanceInFullAndTheNoticeWhileABuyIsInFlight) {
    g_pClientSession->ownSlot.ridoz = 12345678901234;
    (void)Frame();
    const CShopDlg::CFrameText* pBalance = TextAt(L + 228, T + 565);
    ASSERT_NE(pBalance, nullptr);
    EXPECT_STREQ(pBalance->szText, "12345678901234 Ridoz");
    EXPECT_EQ(pBalance->rc.right, L + 484);
    EXPECT_EQ(pBalance->rc.bottom, T + 580);
    EXPECT_EQ(pBalance->dwFormat, 0x250u);
    EXPECT_TRUE(pBalance->bShadow);
    EXPECT_EQ(TextOrNone(L + 319, T + 565), "m947");
    EXPECT_FALSE(Wrote("m946_2"));
    ExpectNoticeWhileBuying();
}

class ShopCashRenderTest : public ShopRenderTest {
protected:
    // Offer n: code, price, and the periods {days, price}.
    static void SetOffer(int n, const char* szCode, int nPrice,
                         const std::vector<std::pair<int, int>>& periods) {
        CCashItemEntry& e = g_CashItemEntries[n];
        e = CCashItemEntry{};
        e.head[0] = 500 + n;
        e.head[4] = nPrice;
        std::snprintf(e.text, sizeof e.text, "%s", szCode);
        e.values[6] = static_cast<int>(periods.size());
        for (std::size_t k = 0; k < periods.size(); ++k) {
            e.groups[k][0] = 600 + static_cast<int>(k);
            e.groups[k][1] = periods[k].second;
            e.groups[k][2] = periods[k].first;
        }
    }
    void OpenCashTab(int nSelected) {
        m_pShop->SetSelectedItem(nSelected);
        m_pShop->SetTab(CShopDlg::kModeCash);
    }
};

TEST_F(ShopCashRenderTest, AnEmptyListReturnsTheBaseResultAndDrawsNoBalanceOrNotice) {
    OpenCashTab(0);
    (void)m_pShop->GetBuyButton().SetState(CGUIWindow::kStateHidden);
    int nResult = -1;
    (void)Frame(&nResult);
    EXPECT_EQ(nResult, m_pShop->CBaseDlg::Render(&m_renderer));
    EXPECT_EQ(m_pShop->GetFrameTextCount(), 0);
    EXPECT_EQ(m_pShop->GetRatingBack().IsVisible(), 0);
}

TEST_F(ShopCashRenderTest, OffersWithAndWithoutPeriods) {
    g_pClientSession->gameState.cashBalance = 4200;
    SetOffer(0, "CB01", 1200, {});
    SetOffer(1, "CA01", -7, {{7, 300}, {30, 900}});
    g_nCashItemCount = 2;
    OpenCashTab(0);
    std::vector<CQuad> quads = Frame();
    // Without periods: the one-use label in the interface's language; the Korean one in its
    // code page's bytes (converted once, not a text id), never those bytes in another interface.
    const bool bKorean = ItemDrawing::KeyboardCodePage() == ItemDrawing::kKoreanCodePage;
    const std::string strOneUse = TextOrNone(L + 354, T + 432);
    if (bKorean) {
        EXPECT_EQ(strOneUse, "1\xC8\xB8\xBF\xEB");
        EXPECT_EQ(strOneUse, platform::Ansi(u8"1회용"));
    } else {
        EXPECT_EQ(strOneUse, "Once");
    }
    EXPECT_EQ(TextOrNone(L - 75, T + 432), "1200 Cash");
    EXPECT_EQ(TextOrNone(L + 354, T + 449), "(none)");
    EXPECT_EQ(TextOrNone(L + 46, T + 372), bKorean ? platform::Ansi(u8"1x 닉네임변경권") : "1x Name change");
    EXPECT_EQ(TextOrNone(L + 48, T + 520), "About the pass");
    EXPECT_EQ(TextOrNone(L + 319, T + 565), "m947_1");
    EXPECT_EQ(TextOrNone(L + 228, T + 565), "4200 Cash");
    // The offer's item icon at full size: CB01 is item 1 of its kind (column 1, row 0).
    const CQuad* pIcon = FindQuad(quads, L + 48, T + 406, 102.0f);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->w, 242.0f);
    EXPECT_EQ(pIcon->u, 242.0f);
    // Both offers in the cells with their whole names in the keyboard's language, as in the panel
    // (a Korean name drawn in another code page is unreadable); no weapon lines there.
    CRectangle rc;
    (void)m_pShop->GetCell(1).GetWindowRect(&rc);
    EXPECT_EQ(TextOrNone(rc.left + 46, rc.top), bKorean ? platform::Ansi(u8"1x 슬롯확장권") : "1x Slot pass");
    EXPECT_EQ(TextAt(rc.left + 130, rc.top + 5), nullptr);
    EXPECT_FALSE(Wrote("m715"));

    // Two periods: lines at 432 and 449 with the offer's days and prices; the bad entry price
    // is only drawn.
    OpenCashTab(1);
    quads = Frame();
    EXPECT_EQ(TextOrNone(L + 354, T + 432), "7d");
    EXPECT_EQ(TextOrNone(L - 75, T + 432), "300 Cash");
    EXPECT_EQ(TextOrNone(L + 354, T + 449), "30d");
    EXPECT_EQ(TextOrNone(L - 75, T + 449), "900 Cash");
    EXPECT_EQ(TextOrNone(L + 354, T + 466), "(none)");

    ExpectNoticeWhileBuying();
}

}  // namespace shop_render_test
