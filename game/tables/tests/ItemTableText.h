#pragma once
// For tests above the tables: an item table written by the content writer, read as plain lines
// (no key) into g_ItemTable.
#include <cstdio>
#include <string>

#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace tables_test {

// Empties g_ItemTable and reads the table into it; 1 when it was read, -1 without a file to read.
inline int LoadItemTableText(const formats::ItemTableText& table) {
    g_ItemTable.Clear();
    std::string text;
    for (const std::string& line : formats::ItemTableLines(table)) text += line + "\n";
    FILE* pFile = std::tmpfile();
    if (pFile == nullptr) return -1;
    std::fwrite(text.data(), 1, text.size(), pFile);
    std::rewind(pFile);
    const int nResult = LoadDataScript(pFile, "items.bin", kDataScriptItems, 0);
    std::fclose(pFile);
    return nResult;
}

}  // namespace tables_test
