#pragma once
// "weapondata.bin": seven weapon values for the items it names, shown by the shop as bars.
#include <kv/base/Win32Types.h>

#include <cstdio>

class CItemTable;

// Reads the records after the "<!--" line until "[/", an empty line or the end of the file. Each
// record's block 0 line 2 names an item code; when the table has it, the item's WeaponDataIndex
// becomes its Index and block 1 lines 0 to 6 set its WeaponStats. Records of unknown codes are
// passed over. "items.bin" must be loaded first.
void ReadWeaponData(FILE* pFile, BYTE byKey, CItemTable& table);
