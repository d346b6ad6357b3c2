#include "engine/file/CompressFile.h"

#include "engine/file/BlockLayout.h"
#include "engine/file/DataManager.h"
#include "engine/file/LittleEndian.h"
#include "engine/file/PackEntry.h"
#include "engine/file/PackFile.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include <zlib.h>

namespace {

constexpr int kPackedSlack = 12;
constexpr int kBlockHeaderSize = 8;
constexpr std::size_t kStreamBufferSize = 64 * 1024;

CError DamagedBlock() {
    return CError(1, 0, "CCompressFile::loadBlock - damaged block\n");
}

}  // namespace

// A zlib stream kept for the file's life; inflateReset before each block costs no allocation,
// where uncompress sets up and frees a stream and its window every time.
struct CCompressFile::CInflater {
    z_stream stream{};
    bool bReady = false;
};

void CCompressFile::CInflaterDeleter::operator()(CInflater* pInflater) const {
    if (pInflater->bReady) inflateEnd(&pInflater->stream);
    delete pInflater;
}

CCompressFile::~CCompressFile() {
    closeStream();
    closePackStream();
}

void CCompressFile::closePackStream() {
    if (m_pPackStream) std::fclose(m_pPackStream);
    m_pPackStream = nullptr;
    m_nStreamAt = -1;
}

void CCompressFile::releaseBlocks() {
    std::vector<uint8_t>().swap(m_rawBlock);
    std::vector<uint8_t>().swap(m_packedBlock);
    std::vector<int32_t>().swap(m_blockTable);
    m_nCurrentBlock = -1;
}

CError CCompressFile::initialize(CDataManager* pManager, CPackFile* pPack, CPackEntry* pEntry) {
    releaseBlocks();
    closeStream();
    closePackStream();
    m_nBlockSize = m_nBlockCount = m_nOffset = m_nPackedSize = 0;
    m_nPosition = m_nSize = 0;
    m_copyNativePath.clear();
    std::memset(m_szName, 0, sizeof m_szName);
    if (pEntry) {
        const std::size_t n = strnlen(pEntry->m_szName, kNameSize - 1);
        std::memcpy(m_szName, pEntry->m_szName, n);
    }

    CError result = attach(pManager);
    if (result != CError::Success()) return result;
    if (!pPack || !pEntry) return CError(1, 0, "CCompressFile::initialize - no pack or entry\n");

    const int nBlockSize = pPack->blockSize();
    if (nBlockSize < 1 || nBlockSize > CPackFile::kMaxBlockSize || pEntry->m_nRawSize < 0 ||
        pEntry->m_nPackedSize < 0 || pEntry->m_nOffset < 1)
        return DamagedBlock();
    m_nBlockSize = nBlockSize;
    m_nOffset = pEntry->m_nOffset;
    m_nPackedSize = pEntry->m_nPackedSize;
    m_nBlockCount = pEntry->m_nRawSize / nBlockSize + 1;
    // Every block takes at least its 8-byte header: a count the packed size cannot hold is
    // refused before the table is allocated.
    if (static_cast<int64_t>(m_nBlockCount) * kBlockHeaderSize > m_nPackedSize) return DamagedBlock();

    try {
        m_rawBlock.assign(static_cast<std::size_t>(nBlockSize), 0);
        m_packedBlock.assign(static_cast<std::size_t>(nBlockSize) + kPackedSlack, 0);
        m_blockTable.assign(static_cast<std::size_t>(m_nBlockCount) + 1, 0);
    } catch (const std::bad_alloc&) {
        releaseBlocks();
        return CError(1, 0, "CCompressFile::initialize - Couldn't get memory\n");
    }

    m_pPackStream = kv_fopen(pPack->m_szPath, "rb");
    if (!m_pPackStream) {
        releaseBlocks();
        return CError::Failure("CCompressFile::initialize - couldn't open file %s\n", pPack->m_szPath);
    }
    // Blocks are read in order: a buffer of several blocks turns most block reads into copies.
    try {
        m_streamBuffer.resize(kStreamBufferSize);
        (void)std::setvbuf(m_pPackStream, m_streamBuffer.data(), _IOFBF, m_streamBuffer.size());
    } catch (const std::bad_alloc&) {
        // the stream's own buffer serves
    }

    result = CError();
    if (std::fseek(m_pPackStream, static_cast<long>(m_nOffset) - 1, SEEK_SET) != 0) result = DamagedBlock();
    int64_t nDistance = 0;
    for (int32_t i = 0; i < m_nBlockCount && result == CError::Success(); ++i) {
        m_blockTable[static_cast<std::size_t>(i)] = static_cast<int32_t>(nDistance);
        uint32_t n = 0, p = 0;
        if (!ReadLE32(m_pPackStream, n) || !ReadLE32(m_pPackStream, p) ||
            n > static_cast<uint32_t>(nBlockSize) || p > m_packedBlock.size()) {
            result = DamagedBlock();
            break;
        }
        nDistance += static_cast<int64_t>(p) + kBlockHeaderSize;
        if (nDistance > m_nPackedSize || std::fseek(m_pPackStream, static_cast<long>(p), SEEK_CUR) != 0)
            result = DamagedBlock();
    }
    // The blocks fill the entry exactly, as extraction requires: a block past the last one the
    // raw size asks for would be read there and ignored here.
    if (result == CError::Success() && nDistance != m_nPackedSize) result = DamagedBlock();
    if (result == CError::Success()) {
        m_blockTable[static_cast<std::size_t>(m_nBlockCount)] = static_cast<int32_t>(nDistance);
        m_nSize = static_cast<uint32_t>(pEntry->m_nRawSize);
    }
    return result;  // after a failure m_nSize stays 0: the file reads as empty
}

CError CCompressFile::openCopy(const char* szCopyPath) {
    if (!szCopyPath) return CError(1, 0, "CCompressFile::openCopy - no path\n");
    std::string native;
    if (!platform::fs::Resolve(szCopyPath, native))
        return CError::Failure("CCompressFile::openCopy - couldn't find %s\n", szCopyPath);
    if (native.empty() || native.front() != '/')
        return CError::Failure("CCompressFile::openCopy - couldn't find %s\n", szCopyPath);
    closeStream();
    m_pStream = kv_fopen(szCopyPath, "rb");
    if (!m_pStream) return CError::Failure("CCompressFile::openCopy - couldn't open file %s\n", szCopyPath);
    m_copyNativePath = native;
    return CError();
}

CError CCompressFile::loadBlock(int nIndex) {
    if (nIndex == m_nCurrentBlock && nIndex >= 0) return CError();
    m_nCurrentBlock = -1;  // the raw buffer is overwritten below, whatever the outcome
    if (m_rawBlock.size() < static_cast<std::size_t>(std::max(m_nBlockSize, 0))) return DamagedBlock();
    const CError result = inflateBlock(nIndex, m_rawBlock.data());
    if (result == CError::Success()) m_nCurrentBlock = nIndex;
    return result;
}

CError CCompressFile::inflateBlock(int nIndex, uint8_t* pDest) {
    if (nIndex < 0 || nIndex >= m_nBlockCount || !m_pPackStream ||
        m_blockTable.size() != static_cast<std::size_t>(m_nBlockCount) + 1)
        return DamagedBlock();
    const int64_t nAt = static_cast<int64_t>(m_nOffset) - 1 + m_blockTable[static_cast<std::size_t>(nIndex)];
    // Reading the blocks in order needs no seek: the stream already stands at the next one.
    if (nAt != m_nStreamAt && std::fseek(m_pPackStream, static_cast<long>(nAt), SEEK_SET) != 0) {
        m_nStreamAt = -1;
        return DamagedBlock();
    }
    m_nStreamAt = -1;  // until the whole block is read
    uint32_t n = 0, p = 0;
    if (!ReadLE32(m_pPackStream, n) || !ReadLE32(m_pPackStream, p)) return DamagedBlock();
    // Every block but the last holds exactly B bytes, the last the rest of the entry; the reads
    // rely on it.
    const bool bLast = nIndex + 1 == m_nBlockCount;
    if (!IsBlockLengthValid(n, static_cast<uint32_t>(m_nBlockSize), bLast) ||
        (bLast && n != m_nSize % static_cast<uint32_t>(m_nBlockSize)) || p > m_packedBlock.size() ||
        m_blockTable[static_cast<std::size_t>(nIndex)] + static_cast<int64_t>(p) + kBlockHeaderSize >
            m_nPackedSize)
        return DamagedBlock();
    if (std::fread(m_packedBlock.data(), 1, p, m_pPackStream) != p) return DamagedBlock();
    m_nStreamAt = nAt + kBlockHeaderSize + p;

    if (!m_pInflater) {
        try {
            m_pInflater.reset(new CInflater);
        } catch (const std::bad_alloc&) {
            return CError(1, 0, "CCompressFile::loadBlock - not enough memory\n");
        }
    }
    z_stream& z = m_pInflater->stream;
    if (!m_pInflater->bReady) {
        if (inflateInit(&z) != Z_OK) return CError(1, 0, "CCompressFile::loadBlock - not enough memory\n");
        m_pInflater->bReady = true;
    } else if (inflateReset(&z) != Z_OK) {
        return DamagedBlock();
    }
    // The same acceptance as uncompress: one complete zlib stream that inflates to exactly n bytes.
    uint8_t spare = 0;
    z.next_in = m_packedBlock.data();
    z.avail_in = p;
    z.next_out = n > 0 ? pDest : &spare;
    z.avail_out = n;
    const int nResult = inflate(&z, Z_FINISH);
    if (nResult != Z_STREAM_END || z.total_out != n) return DamagedBlock();
    return CError();
}

int CCompressFile::read(int nCount, void* pBuffer) {
    if (nCount <= 0 || !pBuffer || m_nPosition >= m_nSize || m_nBlockSize <= 0) return 0;
    const uint64_t nBegin = m_nPosition;
    const uint64_t nEnd = std::min<uint64_t>(nBegin + static_cast<uint64_t>(nCount), m_nSize);
    const uint64_t nB = static_cast<uint64_t>(m_nBlockSize);
    auto* pOut = static_cast<uint8_t*>(pBuffer);
    for (uint64_t k = nBegin / nB; k <= (nEnd - 1) / nB; ++k) {
        const uint64_t nFrom = std::max(nBegin, k * nB);
        const uint64_t nTo = std::min(nEnd, (k + 1) * nB);
        // A whole block the caller wants goes straight into its buffer, without the copy.
        const bool bWhole = nFrom == k * nB && (nTo == (k + 1) * nB || nTo == m_nSize);
        if (bWhole && static_cast<int>(k) != m_nCurrentBlock) {
            if (inflateBlock(static_cast<int>(k), pOut + (nFrom - nBegin)) != CError::Success()) return -1;
            continue;
        }
        if (loadBlock(static_cast<int>(k)) != CError::Success()) return -1;
        std::memcpy(pOut + (nFrom - nBegin), m_rawBlock.data() + (nFrom - k * nB),
                    static_cast<std::size_t>(nTo - nFrom));
    }
    m_nPosition = static_cast<uint32_t>(nEnd);
    return static_cast<int>(nEnd - nBegin);
}

int CCompressFile::seek(int nOffset, int nOrigin) {
    // Unsigned on purpose, as the position is: a seek before the start lands far past the end,
    // where read returns 0.
    const auto nDelta = static_cast<uint32_t>(nOffset);
    switch (nOrigin) {
        case SEEK_SET:
            m_nPosition = nDelta;
            break;
        case SEEK_CUR:
            m_nPosition += nDelta;
            break;
        case SEEK_END:
            m_nPosition = m_nSize - nDelta;
            break;
        default:
            break;
    }
    return 0;
}

int CCompressFile::tell() {
    return static_cast<int>(m_nPosition);
}

int CCompressFile::isEof() {
    return streamIsEof();
}

char* CCompressFile::readLine(char* szBuffer, int nSize) {
    return streamReadLine(szBuffer, nSize);
}

CError CCompressFile::finalize() {
    closeStream();
    if (!m_copyNativePath.empty()) {
        // The path recorded when the copy was opened: a later change of directory can never
        // make this delete another file of the same name.
        // A copy the manager shares between open files goes at the last of their closes.
        if (!m_pManager || !m_pManager->releaseCopy(m_copyNativePath))
            (void)DeleteFileA(platform::fs::NativeToWindows(m_copyNativePath).c_str());  // gone already: fine
        m_copyNativePath.clear();
    }
    releaseBlocks();
    closePackStream();
    return CDataFile::finalize();
}

std::string CCompressFile::readablePath() const {
    return m_copyNativePath.empty() ? std::string() : platform::fs::NativeToWindows(m_copyNativePath);
}
