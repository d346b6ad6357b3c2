/*
 * Computes the reflected CRC-32 known from zip and zlib over a buffer, a name or a whole file,
 * with names and files both running through UpdateCrc32 from a start value of 0.
 */
#include "game/filecodes/Crc32.h"

#include <kv/crt/Stdio.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr std::size_t kFileBlock = 4096;

// Entry n is byte n after eight shift steps: 128 shifts down to 1 in seven, and the eighth gives
// table[128] = 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (kPolynomial ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

struct FileCloser {
    void operator()(FILE* pFile) const noexcept { std::fclose(pFile); }
};

}  // namespace

uint32_t UpdateCrc32(uint32_t nCrc, const void* pBytes, std::size_t nSize) noexcept {
    if (pBytes == nullptr) return nCrc;
    const auto* p = static_cast<const unsigned char*>(pBytes);
    // This inversion undoes the one on return, so passing a result back in continues the same CRC
    // across blocks.
    uint32_t c = ~nCrc;
    for (std::size_t i = 0; i < nSize; ++i) c = kTable[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

uint32_t NameCrc32(const char* szName) noexcept {
    if (szName == nullptr) return kUnknownCrc;
    return UpdateCrc32(0, szName, std::strlen(szName));
}

// A caller that must tell failure from a real CRC equal to kUnknownCrc needs TryFileCrc32.
uint32_t FileCrc32(const char* szPath) noexcept {
    uint32_t nCrc = kUnknownCrc;
    return TryFileCrc32(szPath, nCrc) ? nCrc : kUnknownCrc;
}

bool TryFileCrc32(const char* szPath, uint32_t& nResult) noexcept {
    if (szPath == nullptr) return false;
    std::unique_ptr<FILE, FileCloser> pFile(kv_fopen(szPath, "rb"));
    if (!pFile) return false;
    unsigned char block[kFileBlock];
    uint32_t nCrc = 0;
    for (;;) {
        const std::size_t nRead = std::fread(block, 1, sizeof block, pFile.get());
        nCrc = UpdateCrc32(nCrc, block, nRead);
        // A file of exactly 4096 bytes takes a second read of 0 bytes, which leaves nCrc
        // unchanged.
        if (nRead < sizeof block) break;
    }
    // A read error part way (a folder opened as a file, a failing disk) is no CRC of the file.
    if (std::ferror(pFile.get())) return false;
    // Written only on success, so a failed call leaves the caller's value alone.
    nResult = nCrc;
    return true;
}
