#pragma once
// The demo installation's item table as the client reads it: the bytes kvcontent writes into
// Data/items.bin, through the client's own reader. For the tests of the shop.
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptLine.h"
#include "game/tables/ItemTable.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include <cstdio>
#include <memory>
#include <string>

namespace kvserver_test {

// An empty table when the bytes cannot be written or read.
inline std::unique_ptr<CItemTable> DemoItemTable() {
    auto pTable = std::make_unique<CItemTable>();
    std::string bytes;
    if (!formats::WriteKeyedLines(formats::ItemTableLines(formats::DemoItemTable()), kDataTableKey, bytes))
        return pTable;
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (pFile == nullptr) return pTable;
    struct CLine {
        char sz[kDataLineBytes];
    };
    const auto pLine = std::make_unique<CLine>();
    if (ReadDataScriptLine(pFile, pLine->sz, kDataTableKey) != EDataLine::End &&
        IsDataScriptHeader(pLine->sz)) {
        pTable->ReadColumns(pFile, kDataTableKey);
        pTable->ReadRows(pFile, kDataTableKey);
    }
    std::fclose(pFile);
    return pTable;
}

}  // namespace kvserver_test
