// What the UI manager's language reload costs beyond the loads themselves: UI::LoadUITextures on
// the generated installation, with every picture the texture tables name loaded into the
// interface's texture manager first (as the screens would have), against loading the same files,
// in the same order, into a fresh texture manager directly. The counter "ratio" is the reload's
// time over the direct loads'; "textures" is how many files each side loads.
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/datakey/DataTableKey.h"
#include "game/services/GameRenderer.h"
#include "game/services/UIManager.h"
#include "game/tables/DataScriptFile.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentWriter.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"

#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTextureFolder = 2;
CRenderer* g_pBenchRenderer = nullptr;

// The installation, the tables and the item table, once per run.
bool PrepareInstallation(const platform::testing::TempInstallTree& tree) {
    std::string strError;
    if (!kvcontent::WriteContentTree(tree.WindowsRoot(), strError)) {
        std::fprintf(stderr, "bench_ui_manager: %s\n", strError.c_str());
        return false;
    }
    platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
    (void)g_DataManager.finalize();
    if (SetupDataFolders() != 1) {
        std::fprintf(stderr, "bench_ui_manager: the data folders\n");
        return false;
    }
    if (!InitScript()) {
        std::fprintf(stderr, "bench_ui_manager: the script state\n");
        return false;
    }
    RunScriptFile("Data\\textdata_eng.lua");
    RunScriptFile("Data\\texturedata_eng.lua");
    if (LoadDataByScriptFile("Data\\items.bin", kDataScriptItems, kDataTableKey) != 1) {
        std::fprintf(stderr, "bench_ui_manager: the item table\n");
        return false;
    }
    return true;
}

void BM_LoadUITextures(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    g_pBenchRenderer = &renderer;
    {
        platform::testing::TempInstallTree tree;
        if (!PrepareInstallation(tree)) {
            state.SkipWithError("no installation");
        } else {
            // The screens' pictures: every file a texture id names, then the shared atlases.
            for (const kvcontent::CTextureId& id : kvcontent::TextureIds())
                (void)GUI::LoadTexture(&renderer, GetScriptString(id.strId.c_str()).c_str());
            UI::LoadCommonTextures(&renderer);
            g_bUICreated = true;
            std::vector<std::string> names;
            GUI::GetTextureNames(names);

            double fReload = 0.0, fDirect = 0.0;
            for (auto _ : state) {
                const auto t0 = std::chrono::steady_clock::now();
                UI::LoadUITextures();
                const auto t1 = std::chrono::steady_clock::now();
                SetCurrentDataFolder(kTextureFolder);
                const auto t2 = std::chrono::steady_clock::now();
                std::unique_ptr<CTextureManager> pDirect(CreateTextureManager());
                for (const std::string& strName : names) benchmark::DoNotOptimize(pDirect->LoadTexture(&renderer, strName.c_str()));
                pDirect.reset();
                const auto t3 = std::chrono::steady_clock::now();
                fReload += std::chrono::duration<double>(t1 - t0).count();
                fDirect += std::chrono::duration<double>(t3 - t2).count();
            }
            state.counters["ratio"] = fDirect > 0.0 ? fReload / fDirect : 0.0;
            state.counters["textures"] = static_cast<double>(names.size());
            g_bUICreated = false;
        }
        (void)UI::DestroyAllUI();
        (void)GUI::DestroyTextures();
    }
    g_pBenchRenderer = nullptr;
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_LoadUITextures)->Unit(benchmark::kMillisecond);

}  // namespace

CRenderer* GetGameRenderer() {
    return g_pBenchRenderer;
}
