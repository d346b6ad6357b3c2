#pragma once
// The crafted archives of the zip reader's tests, good and damaged, one row per case with what the
// reader must give for it. The reader's tests check every row; the fuzz target starts from them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace patcher::testing {

// The reader's codes the rows expect.
inline constexpr int kZipDamaged = -101;
inline constexpr int kZipBadCrc = -102;
inline constexpr int kZipNoEndRecord = -109;
inline constexpr int kZipDataError = -3;  // zlib's Z_DATA_ERROR
inline constexpr int kZipBufError = -5;   // zlib's Z_BUF_ERROR

struct ZipCraftedArchive {
    const char* szWhat;
    std::string bytes;
    const char* szThrownIn;  // the step that throws: "Open", "OpenFile", "ReadFile", "CloseFile"; "" none
    int iCode;               // the code thrown, 0 for none
    int iCount;              // -1: not checked (Open threw)
    std::vector<bool> opened = {};       // OpenFile of each entry; checked when not empty
    std::vector<std::string> data = {};  // the bytes of each entry read; checked when not empty
    std::vector<int> closed = {};        // CloseFile of each entry; checked when not empty
};

// Every row: archives read whole by Open, GetCount and for each entry OpenFile, ReadFile to the end
// and CloseFile, with the results and the code each must give.
[[nodiscard]] std::vector<ZipCraftedArchive> CraftedZipArchives();

// Bytes of a kind deflate works on (text with noise), the same for the same seed.
[[nodiscard]] std::string ZipTestContent(std::size_t nSize, uint32_t uSeed = 0x2545F491u);

}  // namespace patcher::testing
