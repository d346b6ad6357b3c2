// Input: byte 0 picks the skipped position and the branch, the rest is split at NUL bytes into
// up to four texts: an item list, an equipment list, slot flags and shop records. The item list
// is parsed twice around the equipment, so equipment always points into a list that changes.
// The generated item table is loaded once.
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "net/session/ClientSession.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include <kv/testing/TempInstallTree.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

bool LoadItemsOnce() {
    static const bool bLoaded = [] {
        platform::testing::TempInstallTree tree;
        std::string stored;
        if (!formats::WriteKeyedLines(formats::ItemTableLines(formats::DemoItemTable()), kDataTableKey,
                                      stored) ||
            !tree.WriteFile("Data/items.bin", stored))
            return false;
        return LoadDataByScriptFile((tree.WindowsRoot() + "\\Data\\items.bin").c_str(), kDataScriptItems,
                                    kDataTableKey) == 1;
    }();
    return bLoaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0 || !LoadItemsOnce()) return 0;
    std::string texts[4];
    int k = 0;
    for (size_t i = 1; i < nSize && k < 4; ++i) {
        if (pData[i] == 0)
            ++k;
        else
            texts[k].push_back(static_cast<char>(pData[i]));
    }
    const int nSkip = static_cast<int>(pData[0] % 64) - 2;
    const int nBranch = static_cast<int>(pData[0] >> 5) - 1;
    auto session = std::make_unique<CClientSession>();
    session->ParseItemList(texts[0].c_str(), nSkip);
    session->ParseEquipment(texts[1].c_str(), nBranch);
    session->ParseEquipment(texts[1].c_str(), (nBranch + 1) % kEquipBranches);
    session->ParseItemList(texts[0].size() > 8 ? texts[0].c_str() + 8 : "", nSkip + 1);
    session->ParseSlotFlags(texts[2].c_str());
    session->ParseShopRecords(texts[3].c_str());
    int nSum = session->FindAccountItem("CD01") + session->FindEquipSlotByCode("DB01");
    for (int b = 0; b < kEquipBranches; ++b)
        for (int s = 0; s < kEquipSlots; ++s)
            if (session->equipment[b][s].owned != nullptr) nSum += session->equipment[b][s].owned->kind;
    return nSum == 123456789 ? 1 : 0;
}
