// Opens the input as a pack, extracts every entry into a throw-away folder and reads each one
// again through CCompressFile. When both readers accept an entry they must agree byte for byte.
#include "engine/file/CompressFile.h"
#include "engine/file/PackFile.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kMaxEntries = 64;  // enough to reach every path; keeps one input quick

bool ReadFile(const std::string& winPath, std::string& bytes) {
    FILE* pFile = kv_fopen(winPath.c_str(), "rb");
    if (!pFile) return false;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) bytes.append(buffer, n);
    std::fclose(pFile);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::testing::TempInstallTree tree;
    if (!tree.WriteFile("Data/input.fpk", std::string(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string packPath = tree.WindowsRoot() + "\\Data\\input.fpk";
    const std::string outFolder = tree.WindowsRoot() + "\\System\\Out";

    CPackFile pack;
    if (pack.open(packPath.c_str()) != CError::Success()) {
        if (pack.m_pFirstEntry) __builtin_trap();  // a refused pack keeps no entries
        return 0;
    }
    int nEntries = 0;
    for (CPackEntry* pEntry = pack.m_pFirstEntry; pEntry && nEntries < kMaxEntries;
         pEntry = pEntry->m_pNext, ++nEntries) {
        const std::string target = outFolder + "\\" + pEntry->m_szName;
        const bool bFolderBefore = _access(outFolder.c_str(), 0) == 0;
        const bool bExtracted = pack.extractEntry(pEntry, outFolder.c_str()) == CError::Success();
        // A failed extraction takes away the folders it made, so none can stand where a file goes.
        if (!bExtracted && !bFolderBefore && _access(outFolder.c_str(), 0) == 0) __builtin_trap();
        std::string extracted;
        const bool bHasCopy = ReadFile(target, extracted);
        if (!bExtracted && bHasCopy) __builtin_trap();  // a failed extraction leaves no copy

        CCompressFile file;
        std::string read;
        bool bReadable = file.initialize(nullptr, &pack, pEntry) == CError::Success();
        char buffer[4096];
        int n = 0;
        while (bReadable && (n = file.read(sizeof buffer, buffer)) > 0)
            read.append(buffer, static_cast<std::size_t>(n));
        if (n < 0) bReadable = false;
        (void)file.finalize();

        if (bExtracted && bReadable && read != extracted) __builtin_trap();
        if (bExtracted && extracted.size() != static_cast<std::size_t>(pEntry->m_nRawSize)) __builtin_trap();
        if (bHasCopy) (void)kv_remove(target.c_str());
    }
    (void)pack.finalize();
    return 0;
}
