// Real pixels (gl backend on llvmpipe, offscreen SDL): the shop's frame, tabs, category buttons and
// item cells after a row click, drawn from the generated atlases and left as
// test-output/screens/shop-list.png for a reader; then the cells' contents and the information
// panel over the generated icon pages, in both tabs (shop.png and shop-cash.png).
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "net/session/AccountRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/shop/ShopDlg.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "soldier/chars/CharMeshes.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kShopFrameSize = 1024;
constexpr std::uint32_t kShopClear = 0xFF102030u;
constexpr int kShopX = 472, kShopY = 59;

class ShopPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\RoomHold.dds",
                     "Texture\\UI\\Temp\\SkinScroll.dds", "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt",
                     "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt", "Texture\\UI\\Temp\\EquipList.dds",
                     "Texture\\UI\\Temp\\ItemIcon1.dds", "Texture\\UI\\Temp\\ItemIcon2.dds",
                     "Texture\\UI\\Temp\\Weapon01.dds", "Texture\\UI\\Temp\\Weapon02.dds",
                     "Texture\\UI\\Temp\\Weapon03.dds", "Texture\\UI\\Temp\\EquipFrame.dds",
                     "Texture\\UI\\Temp\\EquipRows.dds", "Texture\\UI\\Temp\\Grid.dds"}));
        // The list frame, buy button, bullets and close button come from atlases of the grid's
        // screens; here a stand-in: clear, with the buy button and the bullets opaque.
        const std::string frames =
            formats::WriteSpriteDds(512, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
                if (x >= 176 && x < 303 && y >= 406 && y < 492) return 0xFFB0A060u;
                if (x >= 351 && x < 384 && y >= 36 && y < 46) return x < 362 ? 0xFF808080u : 0xFFF0F0F0u;
                return 0;
            });
        ASSERT_TRUE(m_tree.WriteFile("Texture/UI/Temp/ShopTestFrames.dds", frames));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex10 = 'UI\\\\Temp\\\\RoomHold.dds' "
            "tex36 = 'UI\\\\Temp\\\\SkinScroll.dds' tex14 = 'UI\\\\Temp\\\\ShopTestFrames.dds' "
            "tex11 = 'UI\\\\Temp\\\\ShopTestFrames.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ASSERT_EQ(tables_test::LoadItemTableText(formats::DemoItemTable()), 1);
        // With a depth buffer: the equipment grid beside the shop draws its soldier with it.
        ASSERT_NO_FATAL_FAILURE(m_device.Open(room_fakes::Renderer(), "KvShopPixel", kShopFrameSize, D3DFMT_D24S8));
    }
    void TearDown() override {
        CRenderer& r = room_fakes::Renderer();
        r.m_d3dsdBackBuffer.Width = 1024;
        r.m_d3dsdBackBuffer.Height = 768;
        g_pShopDlg = nullptr;
        g_pThirdPersonMesh[0] = nullptr;
        delete g_pClientSession;
        g_pClientSession = nullptr;
        g_WeaponIconTextures.clear();
        g_ItemIconTextures.clear();
        g_nCashItemCount = 0;
        g_ItemTable.Clear();
        m_device.Close(true);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }
    std::vector<std::uint32_t> DrawFrame() { return m_device.DrawAndRead(kShopClear); }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return m_device.PixelAt(px, x, y);
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    screen_pixels::CScreenDevice m_device;
    std::unique_ptr<CCharMesh> m_pMesh;
};

TEST_F(ShopPixelTest, FrameTabsCategoriesAndCellsAfterARowClick) {
    CRenderer& r = room_fakes::Renderer();
    CShopDlg shop;
    ASSERT_EQ(shop.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&shop, kShopX, kShopY), 1);
    g_pShopDlg = &shop;
    ASSERT_EQ(shop.SetState(CGUIWindow::kStateShown), 1);
    shop.UpdateListView();
    (void)shop.OnCommand(CGUIWindow::kCommandClicked, CShopDlg::kFirstCellId + 3, 0, 0);
    shop.MarkSelectedPeriod();
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kShopFrameSize} * kShopFrameSize);
    m_device.Save(px, "screens", "shop-list.png");

    // The screen covers its rectangle and nothing left of it.
    EXPECT_NE(PixelAt(px, kShopX + 270, kShopY + 300), kShopClear);
    EXPECT_EQ(PixelAt(px, kShopX - 20, kShopY + 300), kShopClear);
    // The selected cell (row 3: second column, second row) is drawn apart from a normal one.
    const int nCellY = kShopY + 117 + 84 + 41;
    EXPECT_NE(PixelAt(px, kShopX + 28 + 236 + 118, nCellY), PixelAt(px, kShopX + 28 + 118, nCellY));
    // The chosen category differs from the others.
    EXPECT_NE(PixelAt(px, kShopX + 27 + 40, kShopY + 98), PixelAt(px, kShopX + 115 + 40, kShopY + 98));
}

TEST_F(ShopPixelTest, CellIconsAndThePanelOverTheGeneratedIconPages) {
    CRenderer& r = room_fakes::Renderer();
    // The real list atlas (bar strip, buy button, bullets) and the item pages, as the demo names them.
    ASSERT_STREQ(
        RunScriptString("tex14 = 'UI\\\\Temp\\\\EquipList.dds' tex32 = 'UI\\\\Temp\\\\ItemIcon1.dds' "
                        "tex33 = 'UI\\\\Temp\\\\ItemIcon2.dds'"),
        "::PROCESS SUCCESS");
    CShopDlg shop;
    ASSERT_EQ(shop.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&shop, kShopX, kShopY), 1);
    g_pShopDlg = &shop;
    ASSERT_EQ(shop.SetState(CGUIWindow::kStateShown), 1);
    ItemData* pSelected = g_ItemTable.GetItem(shop.GetSelectedItem(), 3);
    ASSERT_NE(pSelected, nullptr);
    for (int j = 0; j < 4; ++j) pSelected->WeaponStats[j] = static_cast<int16_t>(90 - 20 * j);
    UI::AppendWeaponIconTextures(&r);
    UI::AppendItemIconTextures(&r);
    ASSERT_FALSE(g_WeaponIconTextures.empty());
    ASSERT_NE(g_WeaponIconTextures[0], nullptr);
    ASSERT_EQ(g_ItemIconTextures.size(), 2u);

    const std::vector<std::uint32_t> px = DrawFrame();
    m_device.Save(px, "screens", "shop.png");

    // The same frame without the icon pages and without ratings: what the icon and the bar cover.
    const std::vector<CBaseTexture*> weapons = g_WeaponIconTextures;
    g_WeaponIconTextures.clear();
    for (int j = 0; j < 4; ++j) pSelected->WeaponStats[j] = 0;
    const std::vector<std::uint32_t> bare = DrawFrame();
    const int nIconX = kShopX + 34 + 155 / 2, nIconY = kShopY + 402 + 51 / 2;
    const int nBarX = kShopX + 123 + 40, nBarY = kShopY + 524 + 3;
    const int nCellX = kShopX + 28 + 5 + 63, nCellY = kShopY + 117 + 26 + 25;
    EXPECT_NE(PixelAt(px, nIconX, nIconY), PixelAt(bare, nIconX, nIconY)) << "the selected icon";
    EXPECT_NE(PixelAt(px, nBarX, nBarY), PixelAt(bare, nBarX, nBarY)) << "the first rating bar";
    EXPECT_NE(PixelAt(px, nCellX, nCellY), PixelAt(bare, nCellX, nCellY)) << "the first cell's icon";
    g_WeaponIconTextures = weapons;

    // The Cash tab with the offers the local server lists: an item without periods selected.
    CCashItemEntry& pass = g_CashItemEntries[0];
    pass = CCashItemEntry{};
    pass.head[4] = 300;
    std::snprintf(pass.text, sizeof pass.text, "CB01");
    CCashItemEntry& bonus = g_CashItemEntries[1];
    bonus = CCashItemEntry{};
    std::snprintf(bonus.text, sizeof bonus.text, "CD01");
    bonus.values[6] = 2;
    bonus.groups[0][1] = 200, bonus.groups[0][2] = 7;
    bonus.groups[1][1] = 500, bonus.groups[1][2] = 30;
    g_nCashItemCount = 2;
    shop.SetSelectedItem(0);
    shop.SetTab(CShopDlg::kModeCash);
    const std::vector<std::uint32_t> cash = DrawFrame();
    m_device.Save(cash, "screens", "shop-cash.png");
    const std::vector<CBaseTexture*> items = g_ItemIconTextures;
    g_ItemIconTextures.clear();
    const std::vector<std::uint32_t> cashBare = DrawFrame();
    g_ItemIconTextures = items;
    const int nItemX = kShopX + 48 + 121, nItemY = kShopY + 406 + 51;
    EXPECT_NE(PixelAt(cash, nItemX, nItemY), PixelAt(cashBare, nItemX, nItemY)) << "the offer's icon";
}

// The shop as the lobby menu opens it: the equipment grid with its soldier beside it, in one frame.
// The renderer's back buffer is the device's own 1024 x 1024, as the player's always is: the grid
// lays itself out for it (a 1024-row screen counts as 960 rows, so sy = 1.25: the window at
// (8, 74), 463 x 826) and its soldier stands in his place in it, while the shop keeps its pixels.
// Neither screen's drawing leaks into the other's (the grid's preview changes the transforms, the
// light, the depth test and the texture stage): each draws the same pixels alone as beside the
// other. The frame is test-output/screens/shop-grid.png.
TEST_F(ShopPixelTest, TheShopBesideTheEquipmentGrid) {
    CRenderer& r = room_fakes::Renderer();
    r.m_d3dsdBackBuffer.Width = kShopFrameSize;  // TearDown puts the recorder's 1024 x 768 back
    r.m_d3dsdBackBuffer.Height = kShopFrameSize;
    ASSERT_TRUE(equip_grid_test::LoadDemoTables());
    ASSERT_STREQ(RunScriptString("tex15 = 'UI\\\\Temp\\\\EquipFrame.dds' tex14 = 'UI\\\\Temp\\\\EquipList.dds' "
                                 "tex11 = 'UI\\\\Temp\\\\EquipRows.dds' tex32 = 'UI\\\\Temp\\\\ItemIcon1.dds' "
                                 "tex33 = 'UI\\\\Temp\\\\ItemIcon2.dds'"),
                 "::PROCESS SUCCESS");
    // The soldier's mesh and the session go in TearDown.
    m_pMesh = char_test::MeshOf(formats::MakeThirdPersonSoldier());
    g_pThirdPersonMesh[0] = m_pMesh.get();
    g_pClientSession = new CClientSession();
    g_pClientSession->ParseSlotFlags("T,F,F,F");
    g_pClientSession->ownSlot.ridoz = 20000;
    UI::AppendWeaponIconTextures(&r);
    UI::AppendItemIconTextures(&r);

    {
        CEquipGrid grid;
        ASSERT_EQ(grid.Create(&r), 1);
        CShopDlg shop;
        ASSERT_EQ(shop.Create(&r), 1);
        ASSERT_EQ(UI::MoveWindowTo(&shop, kShopX, kShopY), 1);
        g_pShopDlg = &shop;
        ASSERT_EQ(shop.SetState(CGUIWindow::kStateShown), 1);
        ItemData* pSelected = g_ItemTable.GetItem(shop.GetSelectedItem(), CShopDlg::kWeaponKind);
        ASSERT_NE(pSelected, nullptr);
        for (int j = 0; j < 4; ++j) pSelected->WeaponStats[j] = static_cast<int16_t>(90 - 20 * j);
        const std::vector<std::uint32_t> shopAlone = DrawFrame();
        ASSERT_EQ(grid.SetState(CGUIWindow::kStateShown), 1);
        ASSERT_NE(grid.GetPreview(), nullptr);
        const std::vector<std::uint32_t> both = DrawFrame();
        m_device.Save(both, "screens", "shop-grid.png");
        // The same frame without the icon pages and the ratings: what the icon and the bar cover.
        const std::vector<CBaseTexture*> weapons = g_WeaponIconTextures;
        g_WeaponIconTextures.clear();
        for (int j = 0; j < 4; ++j) pSelected->WeaponStats[j] = 0;
        const std::vector<std::uint32_t> bare = DrawFrame();
        g_WeaponIconTextures = weapons;
        (void)shop.SetState(CGUIWindow::kStateHidden);
        const std::vector<std::uint32_t> gridAlone = DrawFrame();

        // The grid's outer frame reaches 14 pixels past its window, over the shop's left edge.
        constexpr float kSy = 960.0f / 768.0f;
        const auto gridY = [](float f) { return 74 + static_cast<int>(f * kSy); };  // a layout row of the grid
        constexpr int kGridX = 8, kGridRight = kGridX + CEquipGrid::kWidth, kGridFrameRight = 486;
        const int kGridY = gridY(0), kGridBottom = gridY(CEquipGrid::kHeight);
        constexpr int kShopRight = kShopX + 541, kBottom = kShopY + 659;
        EXPECT_EQ(m_device.ChangedIn(both, gridAlone, kGridX, kGridY, kGridRight, kGridBottom), 0);
        EXPECT_EQ(m_device.ChangedIn(both, shopAlone, kGridFrameRight, kShopY, kShopRight, kBottom), 0);
        // The tab strip's tile (18, 590, 426, 36) stands where sy puts it.
        EXPECT_NE(PixelAt(gridAlone, kGridX + 20, gridY(593)), kShopClear);
        EXPECT_EQ(PixelAt(gridAlone, kGridX + 20, gridY(593)), PixelAt(gridAlone, kGridX + 20 + 16, gridY(593)));
        // Both are there: the shop's frame, and the soldier in the preview area (30..234 x 86..584).
        EXPECT_GT(m_device.PaintedIn(both, kShopClear, kGridFrameRight, kShopY, kShopRight, kBottom), 500 * 600);
        const std::uint32_t fill = PixelAt(both, kGridX + 40, gridY(100));
        const auto soldierIn = [&](int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = kGridX + 30; x < kGridX + 234; ++x) n += PixelAt(both, x, y) != fill ? 1 : 0;
            return n;
        };
        EXPECT_GT(soldierIn(gridY(86), gridY(560)), 50);
        // His feet stand on the layout's row 560 (y + 560 sy): the body below them, above the tab
        // strip, shows only its fill (a soldier drawn for 768 rows on 1024 reaches into it).
        EXPECT_EQ(soldierIn(gridY(566), gridY(586)), 0);
        // The selected icon and the first rating bar are drawn in the shared frame.
        EXPECT_GT(m_device.ChangedIn(both, bare, kShopX + 34, kShopY + 402, kShopX + 34 + 155, kShopY + 402 + 51), 100)
            << "the selected icon";
        EXPECT_GT(m_device.ChangedIn(both, bare, kShopX + 123, kShopY + 524, kShopX + 123 + 191, kShopY + 530), 50)
            << "the first rating bar";
        (void)grid.SetState(CGUIWindow::kStateHidden);
        g_pShopDlg = nullptr;
    }
}

}  // namespace
