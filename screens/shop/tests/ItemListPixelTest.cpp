// Real pixels (gl backend on llvmpipe, offscreen SDL): the item list screen drawn from the
// generated atlases and icon pages, left for a reader as test-output/screens/item-list.png (the
// search tab with three entries, one selected, and the own entry's item), item-list-gallery.png
// (a weapon and vehicles in the gallery cells) and item-list-create.png (the create form).
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/services/UIManager.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "net/handlers/ItemList.h"
#include "net/session/ItemListOwnEntry.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/shop/ItemListCreateDlg.h"
#include "screens/shop/ItemListDlg.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kFrameSize = 1024;
constexpr std::uint32_t kClear = 0xFF102030u;
constexpr int kLeft = 674, kTop = 59;
constexpr int kBoxLeft = 396, kBoxTop = 270;

class ItemListPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree,
            {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\RoomButtonsOff.dds",
             "Texture\\UI\\Temp\\LevelBar.dds", "Texture\\UI\\Temp\\SkinScroll.dds", "Data\\Dodum13.fnt",
             "Data\\Dodum13_b.fnt", "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt",
             "Texture\\UI\\Temp\\Weapon01.dds", "Texture\\UI\\Temp\\Weapon02.dds",
             "Texture\\UI\\Temp\\Weapon03.dds", "Texture\\UI\\Temp\\VehicleIcon1.dds",
             // The default skin's atlases: the list's scroll bar is drawn from them.
             "Texture\\UI\\Temp\\Window.dds", "Texture\\ui\\Button.dds"}));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex5 = 'UI\\\\Temp\\\\RoomButtonsOff.dds' "
            "tex2 = 'UI\\\\Temp\\\\LevelBar.dds' tex36 = 'UI\\\\Temp\\\\SkinScroll.dds' "
            "tex19 = 'UI\\\\Temp\\\\VehicleIcon' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ASSERT_EQ(tables_test::LoadItemTableText(formats::DemoItemTable()), 1);
        ASSERT_NO_FATAL_FAILURE(m_device.Open(room_fakes::Renderer(), "KvItemListPixel", kFrameSize));
        ClearAccountEntryList();
        ClearItemListOwnEntry();
    }
    void TearDown() override {
        g_pItemListDlg = nullptr;
        g_WeaponIconTextures.clear();
        g_VehicleIconTextures.clear();
        ClearAccountEntryList();
        ClearItemListOwnEntry();
        g_ItemTable.Clear();
        m_device.Close(true);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }
    // An entry of the table as the 0x7700 answers write it, for the item of that code.
    static void PutEntry(int nRow, const char* szCode, const char* szTitle, unsigned nCost, bool bLocked) {
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        ASSERT_NE(pItem, nullptr) << szCode;
        CItemListEntry& e = g_ItemListEntries[nRow];
        e.entryId = 500u + static_cast<unsigned>(nRow);
        e.listIndex = nRow;
        std::snprintf(e.label, sizeof e.label, "%s", szTitle);
        std::snprintf(e.itemCode, sizeof e.itemCode, "%s", szCode);
        e.itemKind = pItem->Index;
        e.locked = bLocked ? 1 : 0;
        e.cost = nCost;
    }
    // Two frames: the first lets Render show and hide the controls that follow the table, the
    // second is read.
    std::vector<std::uint32_t> DrawFrame() {
        (void)m_device.DrawAndRead(kClear);
        return m_device.DrawAndRead(kClear);
    }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return m_device.PixelAt(px, x, y);
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    screen_pixels::CScreenDevice m_device;
};

TEST_F(ItemListPixelTest, SearchTabGalleryAndCreateForm) {
    CRenderer& r = room_fakes::Renderer();
    UI::AppendWeaponIconTextures(&r);
    UI::AppendVehicleIconTextures(&r);
    ASSERT_FALSE(g_WeaponIconTextures.empty());
    ASSERT_FALSE(g_VehicleIconTextures.empty());
    CItemListDlg screen;
    ASSERT_EQ(screen.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&screen, kLeft, kTop), 1);
    g_pItemListDlg = &screen;
    screen.SetStateImmediate(CGUIWindow::kStateShown);

    // The search boxes down to the scoped rifles, three entries (the second locked) and the own
    // entry's scout rifle answering the selected one.
    (void)screen.GetCombo(0).SetCurSel(3);
    (void)screen.OnCommand(CGUIWindow::kCommandComboChosen, CItemListDlg::kCategoryId, 3, 0);
    (void)screen.GetCombo(1).SetCurSel(6);
    (void)screen.OnCommand(CGUIWindow::kCommandComboChosen, CItemListDlg::kSubCategoryId, 6, 0);
    (void)screen.GetCombo(2).SetCurSel(0);
    PutEntry(0, "DG01", "Scope for trade", 300, false);
    PutEntry(3, "DG01", "Locked scope", 450, true);
    PutEntry(4, "DG01", "Cheap scope", 90, false);
    g_ItemListOwnEntry.item = g_ItemTable.FindItem("DG03");
    std::snprintf(g_ItemListOwnEntry.itemCode, sizeof g_ItemListOwnEntry.itemCode, "DG03");
    g_ItemListOwnEntry.itemIndex = g_ItemListOwnEntry.item->Index;
    screen.SetSelectedEntry(3);
    const std::vector<std::uint32_t> search = DrawFrame();
    ASSERT_EQ(search.size(), std::size_t{kFrameSize} * kFrameSize);
    m_device.Save(search, "screens", "item-list.png");
    EXPECT_NE(PixelAt(search, kLeft + 170, kTop + 400), kClear);
    EXPECT_EQ(PixelAt(search, kLeft - 20, kTop + 300), kClear);
    // The entries' scroll bar (298, 332, 319, ...) shows its skin: no untextured white column.
    int nWhite = 0, nBar = 0;
    for (int y = kTop + 360; y < kTop + 580; ++y)
        for (int x = kLeft + 300; x < kLeft + 317; ++x) {
            const std::uint32_t c = PixelAt(search, x, y);
            nWhite += (c & 0xF0F0F0u) == 0xF0F0F0u ? 1 : 0;
            ++nBar;
        }
    EXPECT_LT(nWhite, nBar / 10) << "the scroll bar is drawn without its picture";
    // What the player reads: the title bar names the screen, the own entry's item stands under
    // the name the item box lists it by (not its code-prefixed one), the button beside it says
    // what it does, and the third column's heading stays clear of the scroll bar beside it: none
    // of its grey letters in the heading's last six columns before the bar (x 292 to 297).
    char szText[512] = {};
    (void)screen.GetText(szText);
    EXPECT_STREQ(szText, "ITEMLIST") << "the title bar";
    (void)screen.GetOwnItemName().GetText(szText);
    EXPECT_STREQ(szText, "Scout rifle") << "the own entry's item";
    (void)screen.GetAnswerButton().GetText(szText);
    EXPECT_STREQ(szText, GetScriptString("m281_1").c_str()) << "the answer button's caption";
    EXPECT_STRNE(szText, "") << "the answer button's caption";
    int nHeadInk = 0;
    for (int y = kTop + 335; y < kTop + 352; ++y)
        for (int x = kLeft + 292; x < kLeft + 298; ++x) {
            const std::uint32_t c = PixelAt(search, x, y);
            const int r = static_cast<int>((c >> 16) & 0xFFu), g = static_cast<int>((c >> 8) & 0xFFu),
                      b = static_cast<int>(c & 0xFFu);
            nHeadInk += r > 110 && g > 110 && b > 110 ? 1 : 0;  // the headings' grey (154, 155, 157)
        }
    EXPECT_EQ(nHeadInk, 0) << "the third column's heading runs into the scroll bar";
    // The own item's picture in the own entry box: gone without the weapon pages, and without a
    // selected entry.
    const std::vector<CBaseTexture*> weapons = g_WeaponIconTextures;
    g_WeaponIconTextures.clear();
    const std::vector<std::uint32_t> bare = DrawFrame();
    g_WeaponIconTextures = weapons;
    const int nOwnX = kLeft + 22 + 60, nOwnY = kTop + 244 + 25;
    EXPECT_NE(PixelAt(search, nOwnX, nOwnY), PixelAt(bare, nOwnX, nOwnY)) << "the own item's picture";
    screen.SetSelectedEntry(-1);
    const std::vector<std::uint32_t> unselected = DrawFrame();
    EXPECT_EQ(PixelAt(unselected, nOwnX, nOwnY), PixelAt(bare, nOwnX, nOwnY))
        << "no picture without a selection";
    EXPECT_EQ(screen.GetAnswerButton().GetState(), CGUIWindow::kStateHidden);
    screen.SetSelectedEntry(3);

    // The gallery: a weapon, two vehicles, an entry of an unknown item (title, no picture).
    ClearAccountEntryList();
    PutEntry(1, "DC01", "Marksman", 120, false);
    PutEntry(2, "EA01", "Jeep", 800, true);
    PutEntry(6, "EK01", "Tank", 5000, false);
    PutEntry(8, "DC01", "Unknown", 1, false);
    g_ItemListEntries[8].itemKind = 99;
    screen.SetTab(CItemListDlg::kGalleryTab);
    const std::vector<std::uint32_t> gallery = DrawFrame();
    m_device.Save(gallery, "screens", "item-list-gallery.png");
    // The tab pictures follow the chosen tab: the chosen one raised, the other flat.
    for (const int nTabX : {6 + 8, 131 + 8}) {
        const int x = kLeft + nTabX, y = kTop + 42 + 8;
        EXPECT_NE(PixelAt(search, x, y), PixelAt(gallery, x, y)) << "the tab at " << nTabX;
        EXPECT_NE(PixelAt(search, x, y), kClear) << "the tab at " << nTabX;
        EXPECT_NE(PixelAt(gallery, x, y), kClear) << "the tab at " << nTabX;
    }
    const std::vector<CBaseTexture*> vehicles = g_VehicleIconTextures;
    g_VehicleIconTextures.clear();
    g_WeaponIconTextures.clear();
    const std::vector<std::uint32_t> galleryBare = DrawFrame();
    g_VehicleIconTextures = vehicles;
    g_WeaponIconTextures = weapons;
    for (int nCell : {0, 1, 2}) {
        const CRectangle rc = CItemListDlg::CellRect(nCell);
        const int x = kLeft + rc.left + 60, y = kTop + rc.top + 18 + 25;
        EXPECT_NE(PixelAt(gallery, x, y), PixelAt(galleryBare, x, y)) << "cell " << nCell;
    }
    // A vehicle's picture is one whole atlas cell: across its width, above the number, the cell's
    // face runs unbroken, with no edge of a neighbouring cell (a 121 x 51 cut from an atlas laid out
    // in other cells would cross one).
    for (int nCell : {1, 2}) {
        const CRectangle rc = CItemListDlg::CellRect(nCell);
        const int x0 = kLeft + rc.left - 1, y = kTop + rc.top + 18 + 8;
        const std::uint32_t face = PixelAt(gallery, x0 + 4, y);
        EXPECT_NE(face, PixelAt(galleryBare, x0 + 4, y)) << "cell " << nCell;
        for (int x = x0 + 4; x <= x0 + 116; ++x) {
            const std::uint32_t p = PixelAt(gallery, x, y);
            for (int nShift : {16, 8, 0}) {
                const int nDiff =
                    static_cast<int>((p >> nShift) & 0xFFu) - static_cast<int>((face >> nShift) & 0xFFu);
                ASSERT_LE(nDiff * nDiff, 36)
                    << "cell " << nCell << " x " << x - x0 << std::hex << " " << p << " " << face;
            }
        }
    }
    EXPECT_EQ(screen.GetJoinButton(3).GetState(), CGUIWindow::kStateHidden)
        << "an unknown item has no join button";
    EXPECT_EQ(screen.GetJoinButton(4).GetState(), CGUIWindow::kStateHidden) << "a cell without an entry";

    // The create form over the screen, filled in.
    screen.SetStateImmediate(CGUIWindow::kStateHidden);
    CItemListCreateDlg form;
    ASSERT_EQ(form.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&form, kBoxLeft, kBoxTop), 1);
    std::snprintf(form.m_szHeading, sizeof form.m_szHeading, "%s", GetScriptString("m299").c_str());
    (void)form.GetTitleField().SetEditText("Scout rifle, almost new");
    (void)form.GetCostField().SetEditText("350");
    (void)form.GetPasswordCheck().SetCheck(1);
    (void)form.GetPasswordField().SetEditText("secret");
    form.SetStateImmediate(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> create = DrawFrame();
    m_device.Save(create, "screens", "item-list-create.png");
    EXPECT_NE(PixelAt(create, kBoxLeft + 215, kBoxTop + 150), kClear);
    EXPECT_EQ(PixelAt(create, kBoxLeft + 215, kBoxTop + 300), kClear);
}

}  // namespace
