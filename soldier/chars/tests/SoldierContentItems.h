#pragma once
// The generator's "items.bin" (weapons and vehicles), enciphered as shipped, read into
// g_ItemTable as the start-up reads it.
#include <cstdio>
#include <string>

#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "tools/kvcontent/ContentTree.h"

namespace soldier_test {

// 1 when read (the table is emptied first).
inline int LoadGeneratedItems() {
    std::string bytes;
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree())
        if (row.strFolder == "Data" && row.strName == "items.bin" && !row.make(bytes)) return -1;
    if (bytes.empty()) return -1;
    g_ItemTable.Clear();
    FILE* pFile = std::tmpfile();
    if (pFile == nullptr) return -1;
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::rewind(pFile);
    const int nResult = LoadDataScript(pFile, "items.bin", kDataScriptItems, kDataTableKey);
    std::fclose(pFile);
    return nResult;
}

}  // namespace soldier_test
