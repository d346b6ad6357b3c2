// The item list table and its answers.
#include "net/handlers/ItemList.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "game/tables/ItemData.h"
#include "net/session/AccountRecords.h"
#include "net/session/ItemListOwnEntry.h"

#include <cstring>

#include <memory>
#include <string>

namespace {

class ItemListTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        ClearAccountEntryList();
    }
    void TearDown() override {
        ClearAccountEntryList();
        HandlerFixture::TearDown();
    }
    static std::string Entry(int id, int index, const std::string& code) {
        return std::to_string(id) + " " + std::to_string(index) + " label" + std::to_string(id) + " " + code +
               " 3 1 250 ";
    }
    static int UsedRows() {
        int n = 0;
        for (const CItemListEntry& row : g_ItemListEntries) n += row.listIndex != -1 ? 1 : 0;
        return n;
    }
};

TEST_F(ItemListTest, ClearEmptiesEveryRow) {
    g_ItemListEntries[7].entryId = 9;
    g_ItemListEntries[7].listIndex = 7;
    g_ItemListEntries[7].itemKind = 2;
    std::snprintf(g_ItemListEntries[7].itemCode, kItemListTextBytes, "AB01");
    ClearAccountEntryList();
    for (const CItemListEntry& row : g_ItemListEntries) {
        EXPECT_EQ(row.entryId, 0u);
        EXPECT_EQ(row.listIndex, -1);
        EXPECT_EQ(row.itemKind, -1);
        EXPECT_STREQ(row.itemCode, "");
    }
}

TEST_F(ItemListTest, WholeListFillsTheFirstRowsAndFreesTheRest) {
    for (CItemListEntry& row : g_ItemListEntries) row.listIndex = 1;
    Deliver(0x7700, "1 1210 2 3 " + Entry(11, 0, "AA01") + Entry(12, 1, "AA02") + Entry(13, 2, "AA03"));
    EXPECT_EQ(UsedRows(), 3);
    const CItemListEntry& row = g_ItemListEntries[2];
    EXPECT_EQ(row.entryId, 13u);
    EXPECT_EQ(row.listIndex, 2);
    EXPECT_STREQ(row.label, "label13");
    EXPECT_STREQ(row.itemCode, "AA03");
    EXPECT_EQ(row.itemKind, 3);
    EXPECT_EQ(row.locked, 1);
    EXPECT_EQ(row.cost, 250u);

    // 150 entries keep the first 100; a count of a million ends at the line's end.
    std::string line = "1 1210 2 150 ";
    for (int i = 0; i < 150; ++i) line += Entry(1000 + i, i, "BB" + std::to_string(i));
    Deliver(0x7700, line);
    EXPECT_EQ(UsedRows(), 100);
    EXPECT_EQ(g_ItemListEntries[99].entryId, 1099u);
    Deliver(0x7700, "1 1210 2 1000000 " + Entry(5, 0, "CC01"));
    EXPECT_EQ(UsedRows(), 1);
}

TEST_F(ItemListTest, OneEntryAndWithdrawnEntries) {
    Deliver(0x7700, "1 1210 1 0 77 4 lbl CODE12345678901234567890123456789012 2 0 99 ");
    EXPECT_EQ(g_ItemListEntries[4].entryId, 77u);
    EXPECT_EQ(g_ItemListEntries[4].listIndex, 4);
    EXPECT_EQ(std::string(g_ItemListEntries[4].itemCode).size(), 31u);  // cut at its field
    EXPECT_EQ(g_ItemListEntries[4].locked, 0);
    Deliver(0x7700, "1 1210 1 0 78 120 lbl XX 2 0 99 ");  // beyond the table: read and skipped
    EXPECT_EQ(UsedRows(), 1);

    // Withdrawing another row keeps the selection; withdrawing the selected row clears it.
    lobby_fakes::Get().itemListSelection = 4;
    Deliver(0x7700, "1 1210 0 9 ");
    EXPECT_EQ(lobby_fakes::Get().itemListSelection, 4);
    Deliver(0x7700, "1 1210 0 4 ");
    EXPECT_EQ(lobby_fakes::Get().itemListSelection, -1);
    EXPECT_EQ(g_ItemListEntries[4].listIndex, -1);
    EXPECT_EQ(g_ItemListEntries[4].entryId, 0u);
    Deliver(0x7700, "1 1210 0 -3 ");                    // outside the table: nothing
    Deliver(0x7700, "0 1210 1 0 79 5 lbl XX 2 0 99 ");  // only result 1 is applied
    EXPECT_EQ(UsedRows(), 0);
}

TEST_F(ItemListTest, InventoryMarks) {
    m_session.itemRecords[6] = std::make_unique<CAccountItem>();
    Deliver(0x7700, "1 1211 0 6 ");
    EXPECT_EQ(m_session.itemRecords[6]->locked, 0);
    Deliver(0x7700, "1 1213 0 6 ");
    EXPECT_EQ(m_session.itemRecords[6]->locked, 1);
    Deliver(0x7700, "1 1213 0 50 ");  // outside 0..49: nothing
    Deliver(0x7700, "1 1213 0 7 ");   // an empty position: nothing
    g_ItemListEntries[2].listIndex = 2;
    lobby_fakes::Get().itemListSelection = 2;
    Deliver(0x7700, "1 1214 2 0 6 ");
    EXPECT_EQ(m_session.itemRecords[6]->locked, 0);
    EXPECT_EQ(g_ItemListEntries[2].listIndex, -1);
    EXPECT_EQ(lobby_fakes::Get().itemListSelection, -1);
}

// The register answer names the new entry and the offered position: the own entry takes the
// number and the item there, so it can answer other entries; an answer for an empty or foreign
// position leaves it as it was.
TEST_F(ItemListTest, RegisterAnswerFillsTheOwnEntry) {
    ClearItemListOwnEntry();
    ItemData item{};
    item.Index = 12;
    std::strcpy(item.Code, "DA07");
    m_session.itemRecords[6] = std::make_unique<CAccountItem>();
    m_session.itemRecords[6]->item = &item;
    m_session.itemRecords[8] = std::make_unique<CAccountItem>();  // a record without an item

    Deliver(0x7700, "1 1213 41 6 ");
    EXPECT_EQ(g_ItemListOwnEntry.number, 41u);
    EXPECT_EQ(g_ItemListOwnEntry.item, &item);
    EXPECT_STREQ(g_ItemListOwnEntry.itemCode, "DA07");
    EXPECT_EQ(g_ItemListOwnEntry.itemIndex, 12);
    for (const char* szLine : {"1 1213 42 8 ", "1 1213 43 7 ", "1 1213 44 50 ", "0 1213 45 6 ", "1 1211 46 6 "}) {
        SCOPED_TRACE(szLine);
        Deliver(0x7700, szLine);
        EXPECT_EQ(g_ItemListOwnEntry.number, 41u);
        EXPECT_EQ(g_ItemListOwnEntry.item, &item);
    }
    ClearItemListOwnEntry();
    EXPECT_EQ(g_ItemListOwnEntry.item, nullptr);
    EXPECT_EQ(g_ItemListOwnEntry.itemIndex, -1);
}

}  // namespace
