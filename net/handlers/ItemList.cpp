#include "net/handlers/ItemList.h"

#include "game/tables/ItemData.h"
#include "net/handlers/LineFields.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/ItemListOwnEntry.h"

#include <cstdio>

CItemListEntry g_ItemListEntries[kItemListRows];

namespace {

constexpr int kEntryKind = 1210;
constexpr int kOffered = 1211;
constexpr int kOfferedMarked = 1213;
constexpr int kTakenBack = 1214;

void EmptyRow(CItemListEntry& row) {
    row.itemCode[0] = '\0';
    row.itemKind = -1;
    row.listIndex = -1;
    row.entryId = 0;
}

// Label, code, kind, locked flag and cost of one entry.
void ReadEntryBody(CLineFields& fields, CItemListEntry& row) {
    fields.Text(row.label);
    fields.Text(row.itemCode);
    row.itemKind = static_cast<int16_t>(fields.Int());
    row.locked = fields.Int() == 1 ? 1 : 0;
    row.cost = fields.UInt();
}

bool ValidRow(int n) {
    return n >= 0 && n < kItemListRows;
}

// A withdrawn row is emptied and stops being the selection.
void WithdrawRow(int nRow) {
    if (!ValidRow(nRow)) return;
    EmptyRow(g_ItemListEntries[nRow]);
    if (LobbyScreens::ItemListSelection() == nRow) LobbyScreens::ClearItemListSelection();
}

// The inventory position's lock (set while the entry is put up on the item list), for positions
// 0..49 that hold an item.
void MarkInventory(CClientSession& session, int nPosition, BYTE nMark) {
    if (nPosition < 0 || nPosition >= kItemPositions) return;
    if (CAccountItem* pItem = session.itemRecords[nPosition].get()) pItem->locked = nMark;
}

// The registration went through: the own entry takes the server's number and the item at the
// offered position, so it can answer other entries (code and index as the list sends them).
void TakeOwnEntry(CClientSession& session, unsigned nNumber, int nPosition) {
    if (nPosition < 0 || nPosition >= kItemPositions) return;
    const CAccountItem* pItem = session.itemRecords[nPosition].get();
    if (pItem == nullptr || pItem->item == nullptr) return;
    CItemListOwnEntry& own = g_ItemListOwnEntry;
    own.number = nNumber;
    own.item = pItem->item;
    std::snprintf(own.itemCode, sizeof own.itemCode, "%.*s", static_cast<int>(sizeof own.itemCode) - 1,
                  pItem->item->Code);
    own.itemIndex = pItem->item->Index;
}

}  // namespace

void ClearAccountEntryList() {
    for (CItemListEntry& row : g_ItemListEntries) EmptyRow(row);
}

int HandleItemList(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    if (fields.Result() != 1) return 0;
    const int nKind = fields.Int();
    if (nKind == kEntryKind) {
        const int nSub = fields.Int();
        const int n = fields.Int();
        if (nSub == 1) {
            const unsigned nId = fields.UInt();
            const int nRow = fields.Int();
            CItemListEntry scratch;
            CItemListEntry& row = ValidRow(nRow) ? g_ItemListEntries[nRow] : scratch;
            row.entryId = nId;
            row.listIndex = nRow;
            ReadEntryBody(fields, row);
        } else if (nSub == 0) {
            WithdrawRow(n);
        } else {
            // The count is the server's: rows beyond the table are read and dropped, and the line's
            // end ends the loop.
            int nRows = 0;
            for (int i = 0; i < n && !fields.AtEnd(); ++i) {
                CItemListEntry scratch;
                CItemListEntry& row = i < kItemListRows ? g_ItemListEntries[i] : scratch;
                row.entryId = fields.UInt();
                row.listIndex = fields.Int();
                ReadEntryBody(fields, row);
                if (i < kItemListRows) nRows = i + 1;
            }
            for (int i = nRows; i < kItemListRows; ++i) g_ItemListEntries[i].listIndex = -1;
        }
    } else if (nKind == kOffered || nKind == kOfferedMarked) {
        const unsigned nNumber = fields.UInt();
        const int nPosition = fields.Int();
        if (nKind == kOfferedMarked) {
            MarkInventory(session, nPosition, 1);
            TakeOwnEntry(session, nNumber, nPosition);
        }
    } else if (nKind == kTakenBack) {
        const int nRow = fields.Int();
        (void)fields.Int();
        const int nPosition = fields.Int();
        WithdrawRow(nRow);
        MarkInventory(session, nPosition, 0);
    }
    return 0;
}
