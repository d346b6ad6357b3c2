#pragma once
// The item list the server offers: 100 rows, shown 10 per page by the item list screen, and the
// handler of its answers (0x7700). Main thread only.
#include <cstdint>

class CClientSession;

constexpr int kItemListRows = 100;
constexpr int kItemListTextBytes = 32;

struct CItemListEntry {
    unsigned entryId = 0;  // the server's number of the entry
    int listIndex = -1;    // the entry's position; -1 marks an unused row
    char label[kItemListTextBytes] = {};
    char itemCode[kItemListTextBytes] = {};
    int16_t itemKind = -1;  // -1 for an unused row
    uint8_t locked = 0;     // 1 when the entry needs a password
    unsigned cost = 0;
};

// The table the item list screen shows.
extern CItemListEntry g_ItemListEntries[kItemListRows];

// Empties every row (entryId 0, listIndex -1, itemCode empty, itemKind -1). Run at program start
// and whenever the item list screen refreshes its list.
void ClearAccountEntryList();

// 0x7700: one entry, a withdrawn entry or the whole list; the inventory marks of entries offered
// and taken back.
int HandleItemList(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                   int nSenderIndex, int nExtra);
