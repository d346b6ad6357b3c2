// Input: see FuzzDataTables.h. The three tables are loaded in the start-up's order into the
// global tables, then every record, seat weapon and branch slot is looked at.
#include "fuzz/fuzz_data_tables/FuzzDataTables.h"

#include "game/datakey/DataTableKey.h"
#include "game/tables/BranchData.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"

#include <kv/win32/MessageBox.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Answers a message box with IDOK at once, so a run never waits for a user.
int AnswerBox(HWND, const char*, const char*, UINT) {
    return IDOK;
}

// Reads four bytes, lowest first. The casts come before the shifts because a byte of 0x80 or more
// shifted by 24 would not fit an int.
uint32_t ReadLength(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Load(const uint8_t* data, size_t size, int nKind) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // fmemopen wants a buffer even for an empty file
    // The length is size, not bytes.size(), so the added zero is not part of the file.
    FILE* pFile = fmemopen(bytes.data(), size, "rb");
    if (!pFile) return;
    (void)LoadDataScript(pFile, "fuzz", nKind, kDataTableKey);
    std::fclose(pFile);
}

void Check(bool bTrue) {
    if (!bTrue) __builtin_trap();
}

// N comes from the array itself, so each field is checked against its own length; strnlen returns
// N when there is no terminator.
template <std::size_t N>
void CheckText(const char (&sz)[N]) {
    Check(strnlen(sz, N) < N);
}

void CheckTables() {
    for (int k = 0; k < kItemKinds; ++k) {
        const int nCount = g_ItemTable.GetItemCount(k);
        Check(nCount >= 0 && nCount <= kMaxItemsPerKind);
        for (int i = 0; i < nCount; ++i) {
            const ItemData* pItem = g_ItemTable.GetItem(i, k);
            Check(pItem && pItem->Index == i && pItem->Kind == k);
            CheckText(pItem->Name);
            CheckText(pItem->DisplayName);
            CheckText(pItem->Code);
            CheckText(pItem->Description);
            Check(pItem->PriceCount >= 0 && pItem->PriceCount <= kItemPrices);
            // Kind 0 goes with 'A', kind 1 with 'B' and so on; other codes are not required to be
            // found. Any item will do as the answer, so two items sharing a code still pass.
            if (pItem->Code[0] == 'A' + k) Check(g_ItemTable.FindItem(pItem->Code) != nullptr);
            (void)g_ItemTable.FindItemByName(pItem->Name, -1);
            (void)g_ItemTable.FindItemByDisplayName(pItem->DisplayName, k);
            (void)g_ItemTable.GetItemIfCode(pItem->Code, i);
            if (const ItemWeaponData* pWeapon = pItem->GetWeapon()) {
                for (float f : pWeapon->Factors) Check(!std::isnan(f));
                for (float f : pWeapon->Factors2) Check(!std::isnan(f));
            }
            if (const ItemVehicleData* pVehicle = pItem->GetVehicle()) {
                Check(pVehicle->TagCount >= 0 && pVehicle->TagCount <= kVehicleTags);
                for (const auto& tag : pVehicle->Tags) CheckText(tag);
                // Starts below the first seat and ends one past the last: a SeatCount of 2 tries
                // seats -1 to 2. The results are dropped, as the lookup only has to survive such
                // indexes.
                for (int nSeat = -1; nSeat <= pVehicle->SeatCount; ++nSeat)
                    for (int nSlot = -1; nSlot <= 2; ++nSlot)
                        (void)g_ItemTable.GetSeatWeapon(pItem, nSeat, nSlot);
            }
        }
    }
    for (const BranchData& branch : g_BranchData) {
        CheckText(branch.BranchName);
        // A null slot is allowed. Reading the code of a filled one also follows its pointer into
        // the item table.
        for (const ItemData* pDefault : branch.SlotDefault)
            if (pDefault) Check(pDefault->Code[0] == 'D');
        for (const auto& types : branch.SlotTypes) CheckText(types);
        for (float f : branch.BranchFactor) Check(!std::isnan(f));
    }
}

}  // namespace

// Splits the input into two lengths of 4 bytes and the three scripts behind them, loads these in
// turn and checks the tables that result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    platform::SetMessageBoxHandler(AnswerBox);
    size_t nItems = ReadLength(data);
    size_t nWeapons = ReadLength(data + 4);
    data += 8;
    size -= 8;
    if (nItems > size) nItems = size;
    // The first limit keeps nItems within size, so this subtraction cannot wrap. With 10 bytes
    // left and lengths 6 and 9, the items get 6, the weapons 4 and the branches none.
    if (nWeapons > size - nItems) nWeapons = size - nItems;
    // The branches point into the table: both start empty, as at the program's start.
    g_ItemTable.Clear();
    std::memset(g_BranchData, 0, sizeof g_BranchData);
    Load(data, nItems, kDataScriptItems);
    Load(data + nItems, nWeapons, kDataScriptWeapons);
    Load(data + nItems + nWeapons, size - nItems - nWeapons, kDataScriptBranches);
    CheckTables();
    return 0;
}
