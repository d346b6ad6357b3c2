/*
 * Writes a pack in one forward pass: the header, the file bodies, then a directory whose byte
 * count comes last, so that a reader can find it from the end of the file. WritePack checks the
 * arguments and owns the stream. WriteAll does the writing, with a CPackFile in memory to hold the
 * entries until the directory is due. A failure in WriteAll returns at once and leaves the closing
 * and deleting to WritePack.
 */
#include "engine/testing/PackWriter.h"

#include "engine/file/PackFile.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>

#include <cstdint>
#include <cstring>

namespace formats {
namespace {

constexpr std::size_t kMaxNameLength = 253;

// Shifting the unsigned value fixes the byte order whatever the host uses: 258 is written as 02 01
// 00 00.
bool PutLE32(FILE* pFile, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    return std::fwrite(b, 1, 4, pFile) == 4;
}

CError WriteAll(FILE* pPack, const std::vector<PackSource>& files, int nBlockSize) {
    CPackFile pack;
    CError result = pack.initialize();
    if (result != CError::Success()) return result;
    // The header is written once and not revisited, so the count has to be set before encode. The
    // cast fits because WritePack has refused longer lists.
    pack.m_header.m_nEntryCount = static_cast<int32_t>(files.size());
    pack.m_header.m_nBlockSize = nBlockSize;

    uint8_t header[CPackHeader::kSize];
    pack.m_header.encode(header);
    if (std::fwrite(header, 1, sizeof header, pPack) != sizeof header)
        return CError(1, 0, "WritePack - couldn't write the header\n");

    for (const PackSource& file : files) {
        // In the directory a line feed ends the name, and strlen would stop at a NUL. The explicit
        // length 2 keeps that NUL in the search set.
        if (file.entryName.empty() || file.entryName.size() > kMaxNameLength ||
            file.entryName.find_first_of(std::string("\n\0", 2)) != std::string::npos)
            return CError::Failure("WritePack - bad entry name \"%s\"\n", file.entryName.c_str());
        if (file.sourcePath.size() >= sizeof CPackEntry::m_szSourcePath)
            return CError::Failure("WritePack - source path too long: %s\n", file.sourcePath.c_str());
        CPackEntry* pEntry = pack.addEntry();
        if (!pEntry) return CError(1, 0, "WritePack - not enough memory\n");
        std::memcpy(pEntry->m_szSourcePath, file.sourcePath.c_str(), file.sourcePath.size() + 1);
        std::memcpy(pEntry->m_szName, file.entryName.c_str(), file.entryName.size() + 1);
        const long nAt = std::ftell(pPack);
        // INT32_MAX itself is refused because the stored value is one higher; ftell gives -1 when
        // it fails.
        if (nAt < 0 || nAt >= INT32_MAX) return CError(1, 0, "WritePack - pack too large\n");
        pEntry->m_nOffset = static_cast<int32_t>(nAt + 1);  // the stored offset is the position + 1
        result = pack.saveFileBody(pPack, pEntry);
        if (result != CError::Success()) return result;
    }

    int64_t nDirectory = 0;
    for (const CPackEntry* pEntry = pack.m_pFirstEntry; pEntry; pEntry = pEntry->m_pNext) {
        const std::size_t nName = std::strlen(pEntry->m_szName);
        if (std::fwrite(pEntry->m_szName, 1, nName, pPack) != nName || std::fputc('\n', pPack) == EOF ||
            !PutLE32(pPack, pEntry->m_nOffset) || !PutLE32(pPack, pEntry->m_nPackedSize) ||
            !PutLE32(pPack, pEntry->m_nRawSize))
            return CError(1, 0, "WritePack - couldn't write the directory\n");
        // Name, line feed and three 4-byte numbers: "Shader\Water.vsh" has 16 characters and adds
        // 29. The 64-bit sum is checked before it is narrowed, and leaves out the size field
        // itself.
        nDirectory += static_cast<int64_t>(nName) + 1 + 12;
    }
    if (nDirectory > INT32_MAX || !PutLE32(pPack, static_cast<int32_t>(nDirectory)))
        return CError(1, 0, "WritePack - couldn't write the directory size\n");
    return CError();
}

}  // namespace

CError WritePack(const char* szPackPath, const std::vector<PackSource>& files, int nBlockSize) {
    if (nBlockSize < 1 || nBlockSize > kMaxPackBlockSize)
        return CError::Failure("WritePack - block size %d outside 1..%d\n", nBlockSize, kMaxPackBlockSize);
    if (files.size() > static_cast<std::size_t>(INT32_MAX))
        return CError(1, 0, "WritePack - too many files\n");
    // Opening empties an existing pack, so a block size refused above leaves the old file as it
    // was.
    FILE* pPack = szPackPath ? kv_fopen(szPackPath, "wb") : nullptr;
    if (!pPack)
        return CError::Failure("WritePack - couldn't create %s\n", szPackPath ? szPackPath : "(null)");
    CError result = WriteAll(pPack, files, nBlockSize);
    // Closing flushes buffered bytes, so a full disk may show only here. An earlier error is kept,
    // as it names the first cause.
    if (std::fclose(pPack) != 0 && result == CError::Success())
        result = CError(1, 0, "WritePack - couldn't finish writing the pack\n");
    // Comes after fclose because Windows would refuse to delete the file while this stream holds
    // it open.
    if (result != CError::Success()) (void)DeleteFileA(szPackPath);
    return result;
}

}  // namespace formats
