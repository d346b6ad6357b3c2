// The block and file codec of the packs: zlib streams of at most B raw bytes each.
#include "engine/file/BlockLayout.h"
#include "engine/file/DataManager.h"
#include "engine/file/LittleEndian.h"
#include "engine/file/PackFile.h"

#include <zlib.h>

#include <new>
#include <vector>

namespace {

// Room a block's zlib stream may take beyond its raw length: the writer gives n + 12 bytes.
constexpr int kPackedSlack = 12;
// Two little-endian 32-bit words stand before each stream: the raw length n, then the packed
// length p.
constexpr int kBlockHeaderSize = 8;

// One text for every structural fault met while reading; the zlib reason that uncompressBlock
// returned is dropped in its favour.
CError DamagedBlock() {
    return CError(1, 0, "CDataManager::uncompressFile - damaged block\n");
}

// Tested before nBlockSize sizes a buffer or is cast to unsigned. A size of 0 would also rob
// compressFile of its end test, since n < raw.size() could never hold.
bool IsBlockSizeValid(int nBlockSize) {
    return nBlockSize >= 1 && nBlockSize <= CPackFile::kMaxBlockSize;
}

}  // namespace

CError CDataManager::compressBlock(uint8_t* pDest, uint32_t* pDestLen, const uint8_t* pSource,
                                   uint32_t nSourceLen) {
    // zlib wants a uLongf, which may be wider than uint32_t, so the length passes through a local
    // and *pDestLen changes only on success.
    uLongf nDestLen = *pDestLen;
    switch (compress2(pDest, &nDestLen, pSource, nSourceLen, Z_BEST_COMPRESSION)) {
        case Z_OK:
            *pDestLen = static_cast<uint32_t>(nDestLen);
            return CError();
        case Z_BUF_ERROR:
            return CError(1, 0, "CDataManager::compressBlock - not enough out buffer\n");
        case Z_MEM_ERROR:
            return CError(1, 0, "CDataManager::compressBlock - not enough memory\n");
        default:
            return CError(1, 0, "CDataManager::compressBlock.unknow zlib error\n");
    }
}

CError CDataManager::uncompressBlock(uint8_t* pDest, uint32_t* pDestLen, const uint8_t* pSource,
                                     uint32_t nSourceLen) {
    uLongf nDestLen = *pDestLen;
    // zlib writes nothing through a null pointer even for an empty block; give it a byte.
    uint8_t spare = 0;
    const int nResult = uncompress(pDest ? pDest : &spare, &nDestLen, pSource, nSourceLen);
    switch (nResult) {
        case Z_OK:
            *pDestLen = static_cast<uint32_t>(nDestLen);
            return CError();
        case Z_BUF_ERROR:
            return CError(1, 0, "CDataManager::uncompressBlock - not enough out buffer\n");
        case Z_MEM_ERROR:
            return CError(1, 0, "CDataManager::uncompressBlock - not enough memory\n");
        // Includes a stream whose Adler-32 trailer does not match the inflated bytes.
        case Z_DATA_ERROR:
            return CError(1, 0, "CDataManager::uncompressBlock -  input data was corrupted\n");
        default:
            return CError::Failure("CDataManager::uncompressBlock - unknown zlib error %d\n", nResult);
    }
}

CError CDataManager::compressFile(FILE* pSource, FILE* pPack, int nBlockSize, int* pPackedTotal) {
    *pPackedTotal = 0;
    if (!IsBlockSizeValid(nBlockSize))
        return CError::Failure("CDataManager::compressFile - bad block size %d\n", nBlockSize);
    std::vector<uint8_t> raw, packed;
    try {
        raw.resize(static_cast<std::size_t>(nBlockSize));
        packed.resize(static_cast<std::size_t>(nBlockSize) + kPackedSlack);
    } catch (const std::bad_alloc&) {
        return CError(1, 0, "CDataManager::compressFile - not enough memory\n");
    }
    // 64 bits let the sum pass INT32_MAX and be caught before it is narrowed to int.
    int64_t nTotal = 0;
    // With B = 100, a source of 250 bytes gives blocks of 100, 100 and 50; one of 200 bytes gives
    // 100, 100 and 0; an empty one gives a single empty block.
    for (;;) {
        const std::size_t n = std::fread(raw.data(), 1, raw.size(), pSource);
        // A read error also returns a short count and would otherwise pass for the end of the
        // source, leaving a truncated entry that looks complete.
        if (std::ferror(pSource))
            return CError(1, 0, "CDataManager::compressFile - couldn't read the source\n");
        // The capacity is the raw length + 12 on purpose: every reader's packed buffer is B + 12.
        uint32_t p = static_cast<uint32_t>(n) + kPackedSlack;
        // Data that zlib would grow by more than 12 bytes fails here with the out-buffer error;
        // there is no raw form to fall back on. An empty block's stream still fits in the 12.
        const CError result = compressBlock(packed.data(), &p, raw.data(), static_cast<uint32_t>(n));
        if (result != CError::Success()) return result;
        if (!WriteLE32(pPack, static_cast<uint32_t>(n)) || !WriteLE32(pPack, p) ||
            std::fwrite(packed.data(), 1, p, pPack) != p)
            return CError(1, 0, "CDataManager::compressFile - couldn't write the pack\n");
        nTotal += static_cast<int64_t>(p) + kBlockHeaderSize;
        if (nTotal > INT32_MAX) return CError(1, 0, "CDataManager::compressFile - entry too large\n");
        *pPackedTotal = static_cast<int>(nTotal);
        // A short read means the end: a source of exactly k * B bytes ends with an empty block.
        if (n < raw.size()) return CError();
    }
}

CError CDataManager::uncompressFile(FILE* pPack, FILE* pTarget, int nBlockSize, int nPackedTotal) {
    // A total of 0 is accepted: the loop body never runs and nothing is written.
    if (!IsBlockSizeValid(nBlockSize) || nPackedTotal < 0) return DamagedBlock();
    std::vector<uint8_t> raw, packed;
    try {
        raw.resize(static_cast<std::size_t>(nBlockSize));
        packed.resize(static_cast<std::size_t>(nBlockSize) + kPackedSlack);
    } catch (const std::bad_alloc&) {
        return CError(1, 0, "CDataManager::uncompressFile - not enough memory\n");
    }
    CError result;
    int64_t nConsumed = 0;
    // The byte count stops the loop at the entry's last byte, so whatever follows in pPack stays
    // unread.
    while (!std::feof(pPack) && result == CError::Success() && nConsumed < nPackedTotal) {
        uint32_t n = 0, p = 0;
        if (!ReadLE32(pPack, n) || !ReadLE32(pPack, p)) return DamagedBlock();
        // Counted before the body is read, so the checks below know where it would end. With
        // nPackedTotal = 100, a first p of 50 brings the count to 58; a second p of 40 makes it
        // 106 and is refused. In 64 bits even the largest p cannot wrap the sum.
        nConsumed += static_cast<int64_t>(p) + kBlockHeaderSize;
        // n becomes the capacity given to zlib and p the length of the next read, so both must fit
        // their buffers before either is used.
        if (n > static_cast<uint32_t>(nBlockSize) || p > packed.size() || nConsumed > nPackedTotal)
            return DamagedBlock();
        // The block whose body ends the entry is its last.
        if (!IsBlockLengthValid(n, static_cast<uint32_t>(nBlockSize), nConsumed == nPackedTotal))
            return DamagedBlock();
        if (std::fread(packed.data(), 1, p, pPack) != p) return DamagedBlock();
        // The capacity is n rather than B: a stream holding more than n bytes fails inside zlib,
        // and one holding fewer is caught by comparing nProduced with n.
        uint32_t nProduced = n;
        result = uncompressBlock(raw.data(), &nProduced, packed.data(), p);
        if (result != CError::Success() || nProduced != n) return DamagedBlock();
        // Only a fully checked block is written, but those before a damaged one are already in
        // pTarget, so after a failure its content is partial.
        if (std::fwrite(raw.data(), 1, n, pTarget) != n)
            return CError(1, 0, "CDataManager::uncompressFile - couldn't write the output file\n");
    }
    return result;
}
