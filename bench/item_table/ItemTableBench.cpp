// LoadDataByScriptFile on an "items.bin" of 6 x 1000 rows against ReadDataLine alone over the
// same file. The ratio of the two times is the cost of the tokenizer, the line classification,
// the record allocation and the field conversions on top of deciphering the lines.
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "net/data/DataLine.h"
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// Every kind full: weapons carry their weapon blocks, vehicles their seats and two seat weapons.
std::string FullTable() {
    formats::ItemTableText table = formats::DemoItemTable();
    for (int k = 0; k < 6; ++k) {
        table.rows[k].clear();
        for (int i = 0; i < 1000; ++i) {
            const std::string strCode = std::string(1, static_cast<char>('A' + k)) + "B" + std::to_string(i);
            formats::ItemRow row = formats::MakeItemRow("Display" + strCode, "Name" + strCode, strCode);
            if (k == 4)
                formats::AddVehicleBlocks(row, 4, {{"FB1", 0, 0, 1, 2, 3, 4}, {"FB2", 1, 1, 5, 6, 7, 8}});
            else if (k >= 3)
                formats::AddWeaponBlocks(row, 30, 4);
            table.rows[k].push_back(row);
        }
    }
    std::string stored;
    if (!formats::WriteKeyedLines(formats::ItemTableLines(table), kDataTableKey, stored)) return {};
    return stored;
}

struct Line {
    char sz[kDataLineBytes];
};

long long ReadLinesOnly(const char* szPath) {
    FILE* pFile = kv_fopen(szPath, "rt");
    if (!pFile) return -1;
    auto line = std::make_unique<Line>();
    long long nChars = 0;
    int n = 0;
    while ((n = ReadDataLine(pFile, line->sz, kDataTableKey)) > 0) nChars += n;
    std::fclose(pFile);
    return nChars;
}

// Both in each iteration; the time reported is the loader's, and "ratio" is its total over the
// line reader's.
void BM_LoadItemsOverReadDataLineRatio(benchmark::State& state) {
    platform::testing::TempInstallTree tree;
    const std::string strPath = tree.WindowsRoot() + "\\Data\\items.bin";
    std::string strError;
    const std::string stored = FullTable();
    if (stored.empty() || !formats::WriteFileBytes(strPath, stored, strError)) {
        state.SkipWithError("cannot write items.bin");
        return;
    }
    double fLines = 0.0;
    double fLoad = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadLinesOnly(strPath.c_str()));
        const auto t1 = std::chrono::steady_clock::now();
        g_ItemTable.Clear();
        const int nResult = LoadDataByScriptFile(strPath.c_str(), kDataScriptItems, kDataTableKey);
        benchmark::DoNotOptimize(nResult);
        const auto t2 = std::chrono::steady_clock::now();
        if (nResult != 1 || g_ItemTable.GetItemCount(5) != 1000) {
            state.SkipWithError("items.bin did not load whole");
            break;
        }
        fLines += std::chrono::duration<double>(t1 - t0).count();
        fLoad += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    g_ItemTable.Clear();
    if (fLines > 0.0) state.counters["ratio"] = fLoad / fLines;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stored.size()));
}

}  // namespace

BENCHMARK(BM_LoadItemsOverReadDataLineRatio)->UseManualTime()->Unit(benchmark::kMillisecond);
