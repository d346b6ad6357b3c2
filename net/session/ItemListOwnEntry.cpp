/*
 * Keeps the one own entry; clearing it zeroes the password through WipePassword before a default
 * record is assigned over it.
 */
#include "net/session/ItemListOwnEntry.h"

#include "net/session/LoginRecord.h"

CItemListOwnEntry g_ItemListOwnEntry;

void WipeOwnEntryPassword() {
    ::WipePassword(g_ItemListOwnEntry.password, static_cast<int>(sizeof g_ItemListOwnEntry.password));
}

void ClearItemListOwnEntry() {
    WipeOwnEntryPassword();
    g_ItemListOwnEntry = CItemListOwnEntry{};
}
