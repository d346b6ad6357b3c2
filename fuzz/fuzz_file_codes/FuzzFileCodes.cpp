// Input: the stored bytes of "FileCodes.bin", read with the build's key as the start-up reads it.
#include "game/datakey/DataTableKey.h"
#include "game/filecodes/FileCodeTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // fmemopen wants a non-empty buffer; the size below leaves it out
    FILE* pFile = fmemopen(bytes.data(), size == 0 ? 1 : size, "rb");
    if (!pFile) return 0;
    CFileCodeTable table;
    table.Load(pFile, kDataTableKey);
    std::fclose(pFile);
    for (int nGroup = 0; nGroup < kFileCodeGroupCount; ++nGroup) {
        const FileCodeList* pGroup = table.GetGroup(nGroup);
        int nWalked = 0;
        for (const FileCodeEntry* p = pGroup->GetLast(); p != nullptr; p = p->pPrev) {
            if (std::strlen(p->Name) > 254 || (p->pNext != nullptr && p->pNext->pPrev != p)) __builtin_trap();
            ++nWalked;
        }
        if (nWalked != pGroup->GetCount()) __builtin_trap();
        (void)pGroup->Lookup(0xFFFFFFFFu);
    }
    if (table.GetGroup(11) != nullptr || table.GetGroup(-1) != nullptr) __builtin_trap();
    return 0;
}
