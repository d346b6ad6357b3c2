#pragma once
// The player's own entry of the item list: what the create form last registered (title, cost,
// password and the account item slot) and what the server's answer to that registration tells
// (the entry's number) together with the item it offers. The request sender reads it for the
// register request; the item list screen reads it to answer another entry with the own one.
// Main thread only.
#include <cstdint>

struct ItemData;

constexpr int kOwnEntryTitleBytes = 32;     // 31 bytes and the terminator
constexpr int kOwnEntryPasswordBytes = 35;  // 34 bytes and the terminator
constexpr int kOwnEntryCodeBytes = 32;

struct CItemListOwnEntry {
    // The fields an entry of the list has too.
    unsigned number = 0;  // the server's number of the registered entry; 0 before an answer
    int index = -1;
    char title[kOwnEntryTitleBytes] = {};
    char itemCode[kOwnEntryCodeBytes] = {};
    int itemIndex = -1;
    bool locked = false;
    uint32_t cost = 0;
    // The own side.
    const ItemData* item = nullptr;  // the offered item; null while none is registered
    bool passwordOn = false;         // the create form's check box
    char password[kOwnEntryPasswordBytes] = {};
    int32_t slot = -1;  // the offered item's position in the session's account item list
};

// The one own entry; cleared at start-up.
extern CItemListOwnEntry g_ItemListOwnEntry;

// Number 0, index -1, no code, item index -1, no item; the password is overwritten with zeros.
void ClearItemListOwnEntry();
// Overwrites the own entry's password with zeros (it is never kept longer than asked for).
void WipeOwnEntryPassword();
