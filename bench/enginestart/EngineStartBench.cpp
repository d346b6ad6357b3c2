// What packing the textures costs the engine's start: mounting the data folders, running the
// text and texture tables and reading and decoding every texture the tables name, on the
// generated tree as it is (textures packed) against the same tree with the textures loose. The
// counter packed_per_loose is the ratio of the two. Textures (the cube too) are decoded by the
// texture loaders' file readers; the device upload is the same for both layouts and left out.
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/PackFile.h"
#include "engine/script/Script.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/ContentWriter.h"
#include "tools/kvcontent/formats/FileOutput.h"

#include <kv/d3dx8/ImageFile.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Module.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kTextureFolder = 2;

// Two installations made once: "packed" as the generator writes it, "loose" with the texture
// pack's entries extracted into Texture and the pack removed.
class CBenchTrees {
public:
    CBenchTrees() {
        std::string strError;
        if (!kvcontent::WriteContentTree(Root(true), strError) ||
            !kvcontent::WriteContentTree(Root(false), strError))
            Fail(strError.c_str());
        const std::string strPack = Root(false) + "\\Texture\\texture.fpk";
        CPackFile pack;
        if (!pack.open(strPack.c_str()).isSuccess()) Fail("texture pack");
        for (CPackEntry* pEntry = pack.m_pFirstEntry; pEntry; pEntry = pEntry->m_pNext)
            if (!pack.extractEntry(pEntry, (Root(false) + "\\Texture").c_str()).isSuccess())
                Fail(pEntry->m_szName);
        (void)pack.finalize();
        if (!DeleteFileA(strPack.c_str())) Fail("removing the loose tree's pack");
    }
    std::string Root(bool bPacked) const { return m_tree.WindowsRoot() + (bPacked ? "\\packed" : "\\loose"); }

private:
    [[noreturn]] static void Fail(const char* szWhat) {
        std::fprintf(stderr, "bench_enginestart: cannot set up: %s\n", szWhat);
        std::abort();
    }
    platform::testing::TempInstallTree m_tree;
};

const CBenchTrees& Trees() {
    static const CBenchTrees trees;
    return trees;
}

// One start: mount, tables, textures. False when anything is missing.
bool StartEngine(bool bPacked) {
    platform::fs::SetModuleFileNameForTests((Trees().Root(bPacked) + "\\System\\Korvane.exe").c_str());
    (void)g_DataManager.finalize();
    if (SetupDataFolders() != 1 || !InitScript()) return false;
    RunScriptFile("Data\\textdata_eng.lua");
    RunScriptFile("Data\\texturedata_eng.lua");
    SetCurrentDataFolder(kTextureFolder);
    for (const kvcontent::CTextureRow& texture : kvcontent::TextureRows()) {
        const std::string strName = GetScriptString(texture.szId);
        CDataFile* pFile = OpenDataFile(strName.c_str());
        std::string bytes;
        const bool bRead = pFile && platform::testing::ReadBytes(strName, bytes);
        CloseDataFile(pFile);
        platform::d3dx::CImage image;
        std::string strWhy;
        const auto* pBytes = reinterpret_cast<const BYTE*>(bytes.data());
        const int nDecoded =
            texture.eRole == kvcontent::EContentRole::CubeTexture
                ? platform::d3dx::DecodeCubeImageFile(pBytes, bytes.size(), image, strWhy)
                : platform::d3dx::DecodeImageFile(pBytes, bytes.size(), strName.c_str(), image, strWhy);
        if (!bRead || nDecoded != 1) return false;
        benchmark::DoNotOptimize(image.levels.data());
    }
    return true;
}

void BM_EngineStartTexturesLoose(benchmark::State& state) {
    (void)Trees();  // made once, outside the timing
    for (auto _ : state)
        if (!StartEngine(false)) state.SkipWithError("start failed");
}
BENCHMARK(BM_EngineStartTexturesLoose)->Unit(benchmark::kMillisecond);

void BM_EngineStartTexturesPacked(benchmark::State& state) {
    (void)Trees();
    for (auto _ : state)
        if (!StartEngine(true)) state.SkipWithError("start failed");
}
BENCHMARK(BM_EngineStartTexturesPacked)->Unit(benchmark::kMillisecond);

// Both in turn inside one loop, so the ratio compares starts under the same conditions.
void BM_EngineStartPackedPerLoose(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    (void)Trees();
    double fPacked = 0.0, fLoose = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!StartEngine(true)) state.SkipWithError("start failed");
        const auto t1 = Clock::now();
        if (!StartEngine(false)) state.SkipWithError("start failed");
        const auto t2 = Clock::now();
        fPacked += std::chrono::duration<double>(t1 - t0).count();
        fLoose += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["packed_per_loose"] = fLoose > 0.0 ? fPacked / fLoose : 0.0;
}
BENCHMARK(BM_EngineStartPackedPerLoose)->Unit(benchmark::kMillisecond);

}  // namespace
