// The item list screen and its boxes without a server: which entry each row, gallery cell and join
// button stands for when free rows lie between used ones, the search boxes' chain, the tabs, the
// create form's fields and refusals, the join box's modes and Enter on the two boxes.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/services/IMEInput.h"
#include "game/tables/ItemTable.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "net/session/ItemListOwnEntry.h"
#include "screens/shop/tests/ItemListTestSupport.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using item_list_test::CItemListFixture;

class ItemListDlgTest : public CItemListFixture {};

// The marksman rifle's number in the demo item table the fixture loads.
int Marksman() {
    const ItemData* pMarksman = g_ItemTable.FindItem("DC01");
    return pMarksman ? pMarksman->Index : -1;
}

// The k-th used entry rule: with used rows at 0, 5, 7 and 40 every row, cell and join button names
// the entry it counts to; a page skips ten used entries per page; nothing past the 30th shows.
TEST_F(ItemListDlgTest, RowsCellsAndJoinCountUsedEntriesOnly) {
    for (int nRow : {0, 5, 7, 40}) PutEntry(nRow, "DC01", Marksman());
    const int used[] = {0, 5, 7, 40};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CItemListDlg::UsedEntryAt(k), used[k]);
        EXPECT_EQ(CItemListDlg::RowEntry(0, k), used[k]);
        EXPECT_EQ(CItemListDlg::GalleryEntry(0, k), used[k]);
        // The join button of cell k opens the join box for that entry, to join it (mode 0).
        m_join.SetStateImmediate(CGUIWindow::kStateHidden);
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kFirstJoinId + k, 0, 0);
        EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateShown);
        EXPECT_EQ(m_join.m_nEntryIndex, used[k]);
        EXPECT_EQ(m_join.m_nEntryNumber, 1000u + static_cast<unsigned>(used[k]));
        EXPECT_FALSE(m_join.m_bOwnEntry);
        EXPECT_STREQ(m_join.m_szItemCode, "DC01");
    }
    EXPECT_EQ(CItemListDlg::RowEntry(0, 4), -1);
    EXPECT_EQ(CItemListDlg::RowEntry(CItemListDlg::kRowPixels, 0), 5);  // one row scrolled off
    EXPECT_EQ(CItemListDlg::RowEntry(CItemListDlg::kRowPixels - 1, 0), 0);
    EXPECT_EQ(CItemListDlg::GalleryEntry(1, 0), -1);
    EXPECT_EQ(CItemListDlg::ScrollMaximum(4, 270), 0);
    // The join question names the item and asks about the entry.
    const std::string question = m_join.m_szQuestion;
    EXPECT_EQ(question, GetScriptString("m288") + "'Marksman'" + GetScriptString("m286"));
    EXPECT_STREQ(m_join.m_szSecondLine, GetScriptString("m287").c_str());

    // A cell without an entry, and an entry whose item the table does not know, open nothing.
    m_join.SetStateImmediate(CGUIWindow::kStateHidden);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kFirstJoinId + 4, 0, 0);
    EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateHidden);
    PutEntry(50, "DC01", 3);  // DC01 is not the item at index 3
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kFirstJoinId + 4, 0, 0);
    EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateHidden);

    // 35 used entries, every other row: page 2 begins with the 21st, and the 31st and later never
    // show in the gallery, while the list scrolls to them.
    ClearAccountEntryList();
    for (int i = 0; i < 35; ++i) PutEntry(2 * i + 1, "DC01", Marksman());
    EXPECT_EQ(CItemListDlg::CountUsedEntries(), 35);
    EXPECT_EQ(CItemListDlg::GalleryEntry(2, 0), 41);
    EXPECT_EQ(CItemListDlg::GalleryEntry(2, 9), 59);
    EXPECT_EQ(CItemListDlg::GalleryEntry(3, 0), -1);
    EXPECT_EQ(CItemListDlg::RowEntry(30 * CItemListDlg::kRowPixels, 0), 61);
    EXPECT_EQ(CItemListDlg::ScrollMaximum(35, 270), 270 + 35 * 28);
    EXPECT_EQ(CItemListDlg::ScrollMaximum(8, 270), 270 + 35);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kFirstPageId + 2, 0, 0);
    EXPECT_EQ(m_screen.GetGalleryPage(), 2);
    m_join.SetStateImmediate(CGUIWindow::kStateHidden);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kFirstJoinId + 9, 0, 0);
    EXPECT_EQ(m_join.m_nEntryIndex, 59);
}

// A row click selects the entry the row shows (its edges count), also without a chosen item; a row
// without an entry and the gallery tab select nothing.
TEST_F(ItemListDlgTest, RowClicksSelectTheShownEntry) {
    for (int nRow : {3, 9, 12}) PutEntry(nRow, "DC01", Marksman());
    struct Case {
        const char* szWhat;
        int x, y;
        int selected;
    };
    const Case cases[] = {
        {"row 0 inside", 100, 354 + 10, 3},
        {"row 0 on its top left corner", 22, 354, 3},
        {"the edge rows 0 and 1 share: row 0", 100, 389, 3},
        {"row 1 just below", 100, 390, 9},
        {"row 2 on its right edge", 297, 424 + 34, 12},
        {"row 3 has no entry", 100, 459 + 10, -1},
        {"left of the rows", 21, 354 + 10, -1},
    };
    for (const Case& c : cases) {
        m_screen.SetSelectedEntry(-1);
        (void)PressAt(c.x, c.y);
        EXPECT_EQ(m_screen.GetSelectedEntry(), c.selected) << c.szWhat;
    }
    m_screen.SetTab(CItemListDlg::kGalleryTab);
    m_screen.SetSelectedEntry(-1);
    (void)PressAt(100, 364);
    EXPECT_EQ(m_screen.GetSelectedEntry(), -1);
}

// The search boxes: a category lists its sub-categories (the item table's columns), a
// sub-category the items of that type letter with the list flag by their names without the prefix;
// a new category empties both other boxes and the list, a new sub-category the item box and the list.
TEST_F(ItemListDlgTest, CategorySubCategoryAndItemBoxesChain) {
    EXPECT_EQ(Lines(0), GetScriptString("m282") + "|" + GetScriptString("m283") + "|" +
                            GetScriptString("m284") + "|" + GetScriptString("m142") + "|" +
                            GetScriptString("m285"));
    Choose(0, 3);  // weapons
    EXPECT_EQ(Lines(1), "Knives|Carbines|Marksman rifles|Type D|Flame throwers|Rifles|Scoped rifles");
    EXPECT_EQ(Lines(2), "");
    Choose(1, 6);  // type letter G: the scoped rifles with the list flag, not the others
    EXPECT_EQ(Lines(2), "Scoped rifle|Scout rifle");
    EXPECT_EQ(m_screen.FindChosenItem(), nullptr);  // no line chosen yet
    Choose(2, 1);
    ASSERT_NE(m_screen.FindChosenItem(), nullptr);
    EXPECT_STREQ(m_screen.FindChosenItem()->Code, "DG03");

    PutEntry(4, "DG03", 17);
    m_screen.SetSelectedEntry(4);
    Choose(1, 0);  // knives: the item box and the list empty, the selection dropped
    EXPECT_EQ(Lines(2), "Knife");
    EXPECT_EQ(m_screen.FindChosenItem(), nullptr);
    EXPECT_EQ(CItemListDlg::CountUsedEntries(), 0);
    EXPECT_EQ(m_screen.GetSelectedEntry(), -1);

    PutEntry(4, "DG03", 17);
    Choose(0, 4);  // vehicles: both other boxes and the list empty
    EXPECT_EQ(
        Lines(1),
        "Cars|Boats|Type C|Type D|Type E|Fixed guns|Type G|Type H|Type I|Type J|Tanks|Helicopters|Artillery");
    EXPECT_EQ(Lines(2), "");
    EXPECT_EQ(CItemListDlg::CountUsedEntries(), 0);
    Choose(1, 10);
    EXPECT_EQ(Lines(2), "K_DemoTank");  // the first three bytes go whatever they are
}

// The tabs show their own controls and the pair picture of the active tab; the gallery tab clears
// the list and the selection; the page buttons highlight the chosen page.
TEST_F(ItemListDlgTest, TabsAndPages) {
    PutEntry(0, "DC01", Marksman());
    m_screen.SetSelectedEntry(0);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kGalleryTabId, 0, 0);
    EXPECT_EQ(m_screen.GetTab(), CItemListDlg::kGalleryTab);
    EXPECT_EQ(m_screen.GetSelectedEntry(), -1);
    EXPECT_EQ(CItemListDlg::CountUsedEntries(), 0);
    EXPECT_EQ(m_screen.GetCombo(0).GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetCombo(0).IsEnabled(), 0);
    EXPECT_EQ(m_screen.GetAnswerButton().GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetJoinButton(9).GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_screen.GetTabButton(0).GetPicture(0).y, 289);
    char szHeading[CGUIWindow::kTextSize];
    (void)m_screen.GetFirstHeading().GetText(szHeading);
    EXPECT_EQ(std::string(szHeading), GetScriptString("m295"));

    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kFirstPageId + 1, 0, 0);
    EXPECT_EQ(m_screen.GetPageButton(1).GetPicture(0).y, 457);
    EXPECT_EQ(m_screen.GetPageButton(0).GetPicture(0).y, 345);
    EXPECT_EQ(m_screen.GetPageButton(0).GetPicture(1).y, 401);

    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kSearchTabId, 0, 0);
    EXPECT_EQ(m_screen.GetTab(), CItemListDlg::kSearchTab);
    EXPECT_EQ(m_screen.GetGalleryPage(), 1);  // the page survives the tab change
    EXPECT_EQ(m_screen.GetCombo(0).GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_screen.GetJoinButton(9).GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetTabButton(0).GetPicture(0).y, 327);
    (void)m_screen.GetFirstHeading().GetText(szHeading);
    EXPECT_EQ(std::string(szHeading), GetScriptString("m276"));
}

// Button 2025 answers the selected entry with the own entry only when both exist.
TEST_F(ItemListDlgTest, AnswerNeedsASelectionAndAnOwnItem) {
    PutEntry(6, "DC01", Marksman());
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kAnswerId, 0, 0);
    EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateHidden);  // nothing selected
    m_screen.SetSelectedEntry(6);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kAnswerId, 0, 0);
    EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateHidden);  // no own item

    g_ItemListOwnEntry.item = g_ItemTable.FindItem("DG03");
    g_ItemListOwnEntry.number = 77;
    g_ItemListOwnEntry.cost = 120;
    std::strcpy(g_ItemListOwnEntry.itemCode, "DG03");
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CItemListDlg::kAnswerId, 0, 0);
    EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateShown);
    EXPECT_TRUE(m_join.m_bOwnEntry);
    EXPECT_EQ(m_join.m_nEntryNumber, 77u);
    EXPECT_EQ(m_join.m_nEntryIndex, 6);
    EXPECT_STREQ(m_join.m_szItemCode, "DG03");
    EXPECT_EQ(std::string(m_join.m_szQuestion), GetScriptString("m288") + "'Scout rifle'");
    EXPECT_EQ(std::string(m_join.m_szSecondLine),
              GetScriptString("m289") + "120 " + GetScriptString("m288_1"));
}

// Enter closes the announcement box but not the join box; OK of the announcement box hides it.
TEST_F(ItemListDlgTest, EnterHidesTheAnnouncementButNotTheJoinBox) {
    m_announce.SetAnnouncement("Title", "Text");
    m_announce.SetStateImmediate(CGUIWindow::kStateShown);
    m_join.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_join.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    (void)m_announce.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_join.GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_announce.GetFadeMode(), CBaseDlg::kFadeOut);
    m_announce.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_announce.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(m_announce.GetFadeMode(), CBaseDlg::kFadeOut);
    // A hidden box takes no message at all.
    m_announce.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_announce.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 1);
}

// The cost field as the form reads it.
TEST_F(ItemListDlgTest, CostIsReadAsASignedNumberAndNegativeIsRefused) {
    struct Case {
        const char* szText;
        bool bTaken;
        uint32_t nCost;
    };
    const Case cases[] = {
        {" 12abc", true, 12},
        {"abc", true, 0},
        {"", true, 0},
        {"-5", false, 0},
        {"+7", true, 7},
        {"\t 250", true, 250},
        {"99999999999", true, 2147483647u},
        {"-0", true, 0},
        {"- 5", true, 0},
    };
    for (const Case& c : cases) {
        uint32_t nCost = 4242;
        EXPECT_EQ(CItemListCreateDlg::ReadCost(c.szText, &nCost), c.bTaken) << c.szText;
        EXPECT_EQ(nCost, c.bTaken ? c.nCost : 4242u) << c.szText;
    }
}

// OK of the create form writes the own entry from its fields; what it refuses keeps it open.
TEST_F(ItemListDlgTest, CreateFormWritesTheOwnEntry) {
    auto pSession = std::make_unique<CClientSession>();
    g_pClientSession = pSession.get();
    pSession->itemRecords[3] = std::make_unique<CAccountItem>();
    pSession->itemRecords[3]->item = g_ItemTable.FindItem("DC01");
    pSession->itemRecords[5] = std::make_unique<CAccountItem>();  // a record without an item
    CIMEInput ime;
    ime.m_nCodePage = 949;
    GUI::g_pIMEInput = &ime;
    const std::string hangul = "\xB0\xA1";
    std::string longTitle = "A";
    for (int i = 0; i < 300; ++i) longTitle += hangul;

    struct Case {
        const char* szWhat;
        int nSlot;
        std::string title, cost;
        bool bChecked;
        std::string password;
        bool bSent;  // the form hides (else it stays open)
        std::string ownTitle;
        uint32_t nOwnCost;
        std::string ownPassword;
    };
    const std::string m222 = GetScriptString("m222");
    const Case cases[] = {
        {"plain", 3, "Deal", "250", true, "pw", true, "Deal", 250, "pw"},
        {"empty title", 3, "", "1", false, "", true, m222, 1, ""},
        {"checked with an empty password", 3, "T", "2", true, "", true, "T", 2, "NULL"},
        {"a cost with letters", 3, "T", " 12abc", false, "", true, "T", 12, ""},
        {"a cost without digits", 3, "T", "abc", false, "", true, "T", 0, ""},
        {"600 bytes cut on a character", 3, longTitle, "3", true, std::string(100, 'p'), true,
         longTitle.substr(0, 31), 3, std::string(34, 'p')},
        {"two-byte characters only", 3, longTitle.substr(1), "3", false, "", true, longTitle.substr(1, 30), 3,
         ""},
        {"a negative cost", 3, "Neg", "-5", false, "", false, "", 0, ""},
        {"a slot without an item", 5, "T", "1", false, "", false, "", 0, ""},
        {"a slot outside the list", 50, "T", "1", false, "", false, "", 0, ""},
        {"no slot", -1, "T", "1", false, "", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        ClearItemListOwnEntry();
        std::strcpy(g_ItemListOwnEntry.title, "before");
        m_create.SetStateImmediate(CGUIWindow::kStateShown);
        m_create.m_nSlot = c.nSlot;
        (void)m_create.GetTitleField().SetEditText(c.title.c_str());
        (void)m_create.GetCostField().SetEditText(c.cost.c_str());
        (void)m_create.GetPasswordCheck().SetCheck(c.bChecked ? 1 : 0);
        (void)m_create.GetPasswordField().SetEditText(c.password.c_str());
        (void)m_create.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
        EXPECT_EQ(m_create.GetFadeMode() == CBaseDlg::kFadeOut, c.bSent);
        if (!c.bSent) {
            EXPECT_STREQ(g_ItemListOwnEntry.title, "before");  // nothing written
            continue;
        }
        EXPECT_EQ(std::string(g_ItemListOwnEntry.title), c.ownTitle);
        EXPECT_EQ(g_ItemListOwnEntry.cost, c.nOwnCost);
        EXPECT_EQ(g_ItemListOwnEntry.passwordOn, c.bChecked);
        EXPECT_EQ(std::string(g_ItemListOwnEntry.password), c.ownPassword);
        EXPECT_EQ(g_ItemListOwnEntry.slot, c.nSlot);
    }

    // Unchecking the box disables the password field and clears the kept password at once.
    std::strcpy(g_ItemListOwnEntry.password, "kept");
    m_create.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_create.GetPasswordCheck().SetCheck(1);
    (void)m_create.OnCommand(CGUIWindow::kCommandChecked, CItemListCreateDlg::kPasswordCheckId, 1, 0);
    EXPECT_EQ(m_create.GetPasswordField().IsEnabled(), 1);
    EXPECT_STREQ(g_ItemListOwnEntry.password, "kept");
    (void)m_create.GetPasswordCheck().SetCheck(0);
    (void)m_create.OnCommand(CGUIWindow::kCommandChecked, CItemListCreateDlg::kPasswordCheckId, 0, 0);
    EXPECT_EQ(m_create.GetPasswordField().IsEnabled(), 0);
    EXPECT_STREQ(g_ItemListOwnEntry.password, "");
    EXPECT_EQ(m_create.GetUnusedField().IsEnabled(), 0);

    GUI::g_pIMEInput = nullptr;
    g_pClientSession = nullptr;
}

}  // namespace
