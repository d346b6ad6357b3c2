#pragma once
// The account's items and equipment as the lobby server lists them, the shop's records and the
// session's member records. Plain data; main thread only.
#include "net/session/PeerInfo.h"

#include <kv/base/Win32Types.h>

#include <cstdint>

struct ItemData;

constexpr int kEquipBranches = 5;
constexpr int kEquipSlots = 8;
constexpr int kItemPositions = 50;
constexpr int kListedItems = 30;
constexpr int kEquipCodeBytes = 32;
constexpr int kShopRecordCapacity = 100;
constexpr int kShopGroups = 5;
constexpr int kMemberRecords = 40;

// A date and time as the account's lists carry it; only year, month, day and hour are set.
struct CItemTime {
    int16_t year = 0;
    int16_t month = 0;
    int16_t dayOfWeek = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
    int16_t milliseconds = 0;
};

// One position of the account's item list.
struct CAccountItem {
    BYTE valid = 1;
    BYTE locked = 0;  // 1 while the entry is put up on the item list: it cannot be chosen
    int extra1 = 0;  // kinds 2 and 3
    int extra2 = 0;
    BYTE equippedIn[kEquipBranches] = {};  // 1 while placed in that branch's equipment
    const ItemData* item = nullptr;
    BYTE kind = 0;
    BYTE amount = 0;
    CItemTime expiry;
    CItemTime expiryCopy;
    int slots[kEquipBranches][2] = {};  // (branch index, value)
};

// One cell of the 5 x 8 equipment grid.
struct CEquipSlot {
    BYTE used = 0;
    char kind = 0;    // 'D' a default item, 'I' an owned one
    BYTE detail = 0;  // the item's class byte, or the owned item's list position
    char code[kEquipCodeBytes] = {};
    const ItemData* item = nullptr;
    CAccountItem* owned = nullptr;
};

struct CShopRecord {
    int head[7] = {};
    char text[100] = {};
    int values[7] = {};  // the last is the group count
    int groups[kShopGroups][4] = {};
};

struct CMemberRecord {
    BYTE flags[3] = {};
    int value0 = -1;
    int value1 = -1;
    int value2 = 0;
    char name[32] = {};
    int value3 = 0;
    CPeerInfo peer;
};

// The shop's records, filled by the item-result handler through ParseShopRecords.
extern CShopRecord g_ShopRecords[kShopRecordCapacity];
extern int g_ShopRecordCount;
