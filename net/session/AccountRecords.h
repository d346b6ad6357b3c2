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
constexpr int kCashItemCapacity = 100;
constexpr int kCashPeriods = 5;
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

// One Cash offer as the 0x7800 kind 1113 answer lists it, in the answer's field order: the id,
// three values, the price, two values; the item code; six values and the period count; then the
// periods {id, price, days, value}. The count comes from the server: only the first kCashPeriods
// periods are kept, so a reader asks HasPeriod before it reads one.
struct CCashItemEntry {
    int head[7] = {};
    char text[100] = {};
    int values[7] = {};  // the last is the period count
    int groups[kCashPeriods][4] = {};

    [[nodiscard]] constexpr int Id() const { return head[0]; }
    [[nodiscard]] constexpr int Price() const { return head[4]; }  // in Cash
    [[nodiscard]] constexpr const char* Code() const { return text; }
    [[nodiscard]] constexpr int PeriodCount() const { return values[6]; }
    // True when period k lies within both the count the server gave and the periods kept.
    [[nodiscard]] constexpr bool HasPeriod(int k) const {
        return k >= 0 && k < PeriodCount() && k < kCashPeriods;
    }
    // The fields of period k (HasPeriod(k) first): its id, its price in Cash, its days, its value.
    [[nodiscard]] constexpr int PeriodId(int k) const { return groups[k][0]; }
    [[nodiscard]] constexpr int PeriodPrice(int k) const { return groups[k][1]; }
    [[nodiscard]] constexpr int PeriodDays(int k) const { return groups[k][2]; }
    [[nodiscard]] constexpr int PeriodValue(int k) const { return groups[k][3]; }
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

// The Cash offers, filled by the item-result handler through ParseShopRecords (count 0 after a
// refused list). The Cash balance beside them is the session's gameState.cashBalance.
extern CCashItemEntry g_CashItemEntries[kCashItemCapacity];
extern int g_nCashItemCount;
