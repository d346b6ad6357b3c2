// Reads the input as an archive file the way the patch procedures read each archive: Open,
// GetCount, then every entry with OpenFile, ReadFile to its end and CloseFile, then Close. The
// reader may refuse with its exceptions; it must not crash, read past a buffer, loop without end
// or break its own results.
#include "patcher/common/ZipException.h"
#include "patcher/common/ZipReader.h"

#include <kv/testing/TempInstallTree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kMaxEntries = 256;               // enough to reach every path; keeps one input quick
constexpr uint64_t kMaxBytesRead = 16u << 20;  // a small input may inflate to gigabytes
constexpr uint32_t kBufferSizes[] = {1, 777, 65535};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::testing::TempInstallTree tree;
    if (!tree.WriteFile("Data/input.zip", std::string(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string path = tree.WindowsRoot() + "\\Data\\input.zip";
    std::vector<char> buffer(65535);
    CZipReader reader;
    uint64_t nTotal = 0;
    try {
        if (!reader.Open(path.c_str(), 0, 0)) __builtin_trap();  // nothing was open
        const int nCount = reader.GetCount();
        if (nCount < 0 || static_cast<std::size_t>(nCount) > size / 46) __builtin_trap();
        for (int i = 0; i < nCount && i < kMaxEntries && nTotal < kMaxBytesRead; ++i) {
            if (!reader.OpenFile(static_cast<uint16_t>(i))) continue;
            if (reader.OpenFile(static_cast<uint16_t>(i))) __builtin_trap();  // one entry at a time
            const uint32_t nAsk = kBufferSizes[static_cast<std::size_t>(i) % std::size(kBufferSizes)];
            uint32_t n = 0;
            do {
                n = reader.ReadFile(buffer.data(), nAsk);
                if (n > nAsk) __builtin_trap();
                nTotal += n;
            } while (n == nAsk && nTotal < kMaxBytesRead);
            if (n < nAsk && reader.ReadFile(buffer.data(), nAsk) != 0) __builtin_trap();  // 0 past the end
            const int iClosed = reader.CloseFile();
            if (iClosed != 1 && iClosed != -1) __builtin_trap();
        }
    } catch (CZipException* e) {
        if (e->m_iCause < 1 || e->m_iCause > 18) __builtin_trap();
        e->Delete();
    } catch (CFileException* e) {
        e->Delete();
    }
    reader.Close();
    return 0;
}
