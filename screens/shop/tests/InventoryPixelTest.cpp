// Real pixels (gl backend on llvmpipe, offscreen SDL) of the inventory with the items the local test
// server lists for the demo account: one weapon put up on the item list (locked) and one that runs
// out within hours, drawn from the generated atlases and icon pages and left as
// test-output/screens/inventory.png for a reader.
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/services/UIManager.h"
#include "game/tables/ItemTable.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/shop/InventoryDlg.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "tools/kvserver/Accounts.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kInventoryFrameSize = 1024;
constexpr std::uint32_t kInventoryClear = 0xFF203040u;
constexpr int kInventoryX = 200, kInventoryY = 50;  // where the UI manager puts the screen
// Slot k of the list: three a row, 137 x 103 each, from (37, 125) of the screen.
constexpr int kSlotLeft = kInventoryX + 37, kSlotTop = kInventoryY + 125, kSlotWidth = 137, kSlotHeight = 103;

class InventoryPixelTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\RoomHold.dds",
                     "Texture\\UI\\Temp\\EquipList.dds", "Texture\\UI\\Temp\\EquipRows.dds",
                     "Texture\\UI\\Temp\\SkinScroll.dds", "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt",
                     "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt", "Texture\\UI\\Temp\\ItemIcon1.dds",
                     "Texture\\UI\\Temp\\ItemIcon2.dds", "Texture\\UI\\Temp\\Weapon01.dds",
                     "Texture\\UI\\Temp\\Weapon02.dds", "Texture\\UI\\Temp\\Weapon03.dds"}));
        const std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex10 = 'UI\\\\Temp\\\\RoomHold.dds' "
            "tex14 = 'UI\\\\Temp\\\\EquipList.dds' tex11 = 'UI\\\\Temp\\\\EquipRows.dds' "
            "tex36 = 'UI\\\\Temp\\\\SkinScroll.dds' tex32 = 'UI\\\\Temp\\\\ItemIcon1.dds' "
            "tex33 = 'UI\\\\Temp\\\\ItemIcon2.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        // The account owns the demo items, and the login answer lists them.
        ASSERT_TRUE(equip_grid_test::LoadDemoTables());
        kvserver::Account* pAccount = m_server.Core().AccountNamed("walker");
        ASSERT_NE(pAccount, nullptr);
        pAccount->strInventory = kvserver::DemoInventory();
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        ASSERT_NO_FATAL_FAILURE(m_device.Open(room_fakes::Renderer(), "KvInventoryPixel", kInventoryFrameSize));
        m_bOpen = true;
    }
    void TearDown() override {
        g_pInventoryDlg = nullptr;
        g_WeaponIconTextures.clear();
        g_ItemIconTextures.clear();
        if (m_bOpen) m_device.Close(true);
        g_ItemTable.Clear();
        CLobbyServerFixture::TearDown();
    }
    std::vector<std::uint32_t> DrawFrame() { return m_device.DrawAndRead(kInventoryClear); }
    // Pixels that differ between two frames inside slot k's rectangle and the text band below it.
    int ChangedInSlot(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int k) const {
        const int x = kSlotLeft + kSlotWidth * (k % 3), y = kSlotTop + kSlotHeight * (k / 3);
        return m_device.ChangedIn(a, b, x, y, x + kSlotWidth, y + kSlotHeight);
    }

    // The session's own record behind a list entry, which the lists show read-only.
    static CAccountItem* OwnRecord(const CAccountItem* pEntry) {
        for (auto& record : g_pClientSession->itemRecords)
            if (pEntry != nullptr && record.get() == pEntry) return record.get();
        return nullptr;
    }

    screen_pixels::CScreenDevice m_device;
    bool m_bOpen = false;
};

TEST_F(InventoryPixelTest, TheDemoAccountsWeaponsWithALockedAndANearlyExpiredOne) {
    CRenderer& r = room_fakes::Renderer();
    CClientSession& session = *g_pClientSession;
    ASSERT_GE(session.defaultItemCount, CInventoryDlg::kSlots) << "the demo account's weapons fill the first page";
    CInventoryDlg inventory;
    ASSERT_EQ(inventory.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&inventory, kInventoryX, kInventoryY), 1);
    g_pInventoryDlg = &inventory;
    UI::AppendWeaponIconTextures(&r);
    UI::AppendItemIconTextures(&r);
    ASSERT_FALSE(g_WeaponIconTextures.empty());
    inventory.SetStateImmediate(CGUIWindow::kStateShown);
    inventory.SetTab(CInventoryDlg::kWeaponTab);
    (void)DrawFrame();  // the slots laid out where the screen stands
    (void)inventory.MsgProc(WM_LBUTTONDOWN, 0,
                            toolkit_test::MouseAt(kSlotLeft + kSlotWidth / 2, kSlotTop + kSlotHeight / 2));
    ASSERT_EQ(inventory.GetSelectedIndex(), 0);

    // The first frame as the server listed the items (until the end of 2029), then the second
    // weapon put up on the item list and the third running out three hours after the clock's now.
    const std::vector<std::uint32_t> listed = DrawFrame();
    CAccountItem* pLocked = OwnRecord(session.defaultItems[1]);
    CAccountItem* pExpiring = OwnRecord(session.defaultItems[2]);
    ASSERT_NE(pLocked, nullptr);
    ASSERT_NE(pExpiring, nullptr);
    CAccountItem& locked = *pLocked;
    CAccountItem& expiring = *pExpiring;
    const CItemTime far = expiring.expiry;
    locked.locked = 1;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    ASSERT_LT(now.wHour, 20) << "the fake clock starts at midnight";
    expiring.expiry = CItemTime{};
    expiring.expiry.year = static_cast<int16_t>(now.wYear);
    expiring.expiry.month = static_cast<int16_t>(now.wMonth);
    expiring.expiry.day = static_cast<int16_t>(now.wDay);
    expiring.expiry.hour = static_cast<int16_t>(now.wHour + 3);
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kInventoryFrameSize} * kInventoryFrameSize);
    m_device.Save(px, "screens", "inventory.png");

    // The screen covers its rectangle and nothing left of it.
    EXPECT_NE(m_device.PixelAt(px, kInventoryX + 250, kInventoryY + 20), kInventoryClear);
    EXPECT_EQ(m_device.PixelAt(px, kInventoryX - 20, kInventoryY + 300), kInventoryClear);
    // The locked weapon's icon is tinted red; the nearly expired one's time text changed; the other
    // slots and the information panel of the selected first weapon stay as they were.
    EXPECT_GT(ChangedInSlot(listed, px, 1), 0) << "the locked slot";
    EXPECT_GT(ChangedInSlot(listed, px, 2), 0) << "the expiring slot";
    for (int k : {0, 3, 4, 5}) EXPECT_EQ(ChangedInSlot(listed, px, k), 0) << "slot " << k;
    const int nIconX = kSlotLeft + kSlotWidth + 10 + 60, nIconY = kSlotTop + 10 + 25;
    int nRedder = 0, nPixels = 0;
    for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            const std::uint32_t a = m_device.PixelAt(listed, nIconX + dx, nIconY + dy);
            const std::uint32_t b = m_device.PixelAt(px, nIconX + dx, nIconY + dy);
            const int nRedA = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((a >> 8) & 0xFF);
            const int nRedB = static_cast<int>((b >> 16) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
            nRedder += nRedB > nRedA ? 1 : 0;
            ++nPixels;
        }
    EXPECT_GT(nRedder, nPixels / 2) << "most of the locked icon leans further from green to red than before";

    // Only the expiry changes the expiring slot: its old date draws the listed frame again.
    locked.locked = 0;
    expiring.expiry = far;
    const std::vector<std::uint32_t> again = DrawFrame();
    EXPECT_EQ(ChangedInSlot(listed, again, 1), 0);
    EXPECT_EQ(ChangedInSlot(listed, again, 2), 0);
}

}  // namespace
