#include "patcher/common/ZipReader.h"

#include "patcher/common/ZipException.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

CZipReader::CZipReader() = default;

CZipReader::~CZipReader() {
    Close();
}

void CZipReader::ThrowError(int iErr) const {
    ThrowZipError(iErr, m_storage.GetFilePath());
}

bool CZipReader::Open(const char* lpszPathName, int iMode, int iVolumeSize) {
    if (m_storage.IsOpen()) return false;
    m_iFileOpened = 0;
    m_storage.Open(lpszPathName, iMode, static_cast<uint32_t>(iVolumeSize));
    m_centralDir.Read(m_storage);
    return true;
}

int CZipReader::GetCount() const noexcept {
    return m_storage.IsOpen() ? m_centralDir.GetCount() : 0;
}

bool CZipReader::GetFileInfo(CZipEntryHeader& header, uint16_t uIndex) const {
    if (!m_storage.IsOpen()) return false;
    const CZipEntryHeader* pEntry = m_centralDir.GetEntry(uIndex);
    if (!pEntry) return false;
    header = *pEntry;
    return true;
}

bool CZipReader::IsEntryDirectory(uint16_t uIndex) const noexcept {
    if (!m_storage.IsOpen()) return false;
    const CZipEntryHeader* pEntry = m_centralDir.GetEntry(uIndex);
    return pEntry && pEntry->IsDirectory();
}

bool CZipReader::OpenFile(uint16_t uIndex) {
    if (uIndex >= GetCount() || m_iFileOpened) return false;
    m_info.m_pBuffer.Allocate(CZipStreamState::kReadBufferSize);
    try {
        m_centralDir.OpenEntry(uIndex, m_storage);
    } catch (...) {
        FinishEntry();  // nothing was opened yet: no entry stays half open
        throw;
    }
    const CZipEntryHeader& entry = *m_centralDir.GetOpenedEntry();
    if (entry.IsEncrypted()) {
        FinishEntry();
        return false;
    }
    if (entry.m_uMethod != 0 && entry.m_uMethod != Z_DEFLATED) {
        FinishEntry();
        ThrowError(kZipErrorBadZipFile);
    }
    z_stream& stream = m_info.Stream();
    std::memset(&stream, 0, sizeof stream);
    if (entry.m_uMethod == Z_DEFLATED) {
        stream.zalloc = ZipAlloc;
        stream.zfree = ZipFree;
        stream.opaque = &m_list;
        const int iRet = inflateInit2(&stream, -MAX_WBITS);
        if (iRet != Z_OK && iRet != Z_NEED_DICT) {
            FinishEntry();
            ThrowError(iRet);
        }
        m_info.m_bInflating = true;
    }
    m_info.m_uComprLeft = entry.m_uComprSize;
    m_info.m_uUncomprLeft = entry.m_uUncomprSize;
    m_info.m_uCrc32 = 0;
    m_info.m_bStreamEnded = false;
    stream.total_out = 0;
    stream.avail_in = 0;
    m_iFileOpened = -1;
    return true;
}

uint32_t CZipReader::ReadFile(void* pBuf, uint32_t iSize) {
    if (m_iFileOpened != -1 || !pBuf || !iSize) return 0;
    const CZipEntryHeader& entry = *m_centralDir.GetOpenedEntry();
    const bool bDeflated = entry.m_uMethod == Z_DEFLATED;
    z_stream& stream = m_info.Stream();
    stream.next_out = static_cast<Bytef*>(pBuf);
    stream.avail_out = std::min(iSize, m_info.m_uUncomprLeft);
    uint32_t iRead = 0;
    for (;;) {
        // Once every byte is delivered, a deflated entry reads on to the end of its stream (the
        // end-of-block code) within its compressed size: so the file stands at its data
        // descriptor, and a stream that holds more than the entry's size shows as damage.
        const bool bTail = bDeflated && stream.avail_out == 0 && m_info.m_uUncomprLeft == 0 &&
                           !m_info.m_bStreamEnded && (m_info.m_uComprLeft > 0 || stream.avail_in > 0);
        if (stream.avail_out == 0 && !bTail) break;
        if (bDeflated && m_info.m_bStreamEnded) break;
        if (!bDeflated && stream.avail_in == 0 && m_info.m_uComprLeft > 0) {
            // Stored data goes from the archive straight into the caller's buffer, in pieces of
            // the read buffer's size at most: no copy through the read buffer.
            const uint32_t iToRead =
                std::min({CZipStreamState::kReadBufferSize, m_info.m_uComprLeft, stream.avail_out});
            const uint32_t iGot = m_storage.Read(stream.next_out, iToRead, false);
            m_info.m_uComprLeft -= iGot;
            m_info.m_uCrc32 = static_cast<uint32_t>(crc32(m_info.m_uCrc32, stream.next_out, iGot));
            stream.next_out += iGot;
            stream.avail_out -= iGot;
            stream.total_out += iGot;
            m_info.m_uUncomprLeft -= iGot;
            iRead += iGot;
            continue;
        }
        if (stream.avail_in == 0 && m_info.m_uComprLeft > 0) {
            const uint32_t iToRead = std::min(CZipStreamState::kReadBufferSize, m_info.m_uComprLeft);
            const uint32_t iGot = m_storage.Read(m_info.m_pBuffer.GetBuffer(), iToRead, false);
            m_info.m_uComprLeft -= iGot;
            stream.next_in = reinterpret_cast<Bytef*>(m_info.m_pBuffer.GetBuffer());
            stream.avail_in = iGot;
        }
        if (bDeflated) {
            const uLong uOutBefore = stream.total_out;
            const uInt uInBefore = stream.avail_in;
            const Bytef* pOut = stream.next_out;
            const int iRet = inflate(&stream, Z_SYNC_FLUSH);
            const auto uProduced = static_cast<uint32_t>(stream.total_out - uOutBefore);
            m_info.m_uCrc32 = static_cast<uint32_t>(crc32(m_info.m_uCrc32, pOut, uProduced));
            m_info.m_uUncomprLeft -= uProduced;
            iRead += uProduced;
            if (iRet == Z_STREAM_END) {
                m_info.m_bStreamEnded = true;
                break;
            }
            // In the tail nothing more may come out: a stream that still has bytes to give holds
            // more than the entry's size.
            if (bTail && (iRet == Z_BUF_ERROR || (uProduced == 0 && stream.avail_in == uInBefore)))
                ThrowError(kZipErrorBadZipFile);
            if (iRet != Z_OK && iRet != Z_NEED_DICT) ThrowError(iRet);
            // A pass that neither consumes nor produces would repeat for ever.
            if (uProduced == 0 && stream.avail_in == uInBefore) ThrowError(kZipErrorBadZipFile);
        } else {
            // A stored entry whose data ends before its size: nothing more can arrive.
            if (stream.avail_in == 0) ThrowError(kZipErrorBadZipFile);
            const uint32_t uCopy = std::min(stream.avail_out, stream.avail_in);
            std::memcpy(stream.next_out, stream.next_in, uCopy);
            m_info.m_uCrc32 = static_cast<uint32_t>(crc32(m_info.m_uCrc32, stream.next_out, uCopy));
            stream.next_in += uCopy;
            stream.avail_in -= uCopy;
            stream.next_out += uCopy;
            stream.avail_out -= uCopy;
            stream.total_out += uCopy;
            m_info.m_uUncomprLeft -= uCopy;
            iRead += uCopy;
        }
    }
    return iRead;
}

int CZipReader::CloseFile(const char* lpszFilePath, bool /*bAfterFailure*/) {
    if (m_iFileOpened != -1) return 0;
    const CZipEntryHeader& entry = *m_centralDir.GetOpenedEntry();
    int iResult = 1;
    if (m_info.m_uUncomprLeft > 0) {
        iResult = -1;
    } else {
        // A deflate stream must end exactly where the entry's compressed size ends: one that has
        // not ended, or that ended with compressed bytes left over, is damaged. The entry stays
        // open after either throw; Close finishes it.
        const bool bStreamLeftOver = m_info.m_uComprLeft > 0 || m_info.Stream().avail_in > 0;
        if (entry.m_uMethod == Z_DEFLATED && (!m_info.m_bStreamEnded || bStreamLeftOver))
            ThrowError(kZipErrorBadZipFile);
        if (m_info.m_uCrc32 != entry.m_uCrc32) ThrowError(kZipErrorBadCrc);
    }
    if (m_info.m_bInflating) {
        inflateEnd(&m_info.Stream());
        m_info.m_bInflating = false;
    }
    if (lpszFilePath) {
        const int iStamped = StampOutputFile(lpszFilePath, entry);
        if (iStamped == 0) return 0;  // the entry stays open; Close finishes it
        if (iStamped < 0) iResult = iStamped;
    }
    m_centralDir.CloseEntry(m_storage);
    FinishEntry();
    return iResult;
}

void CZipReader::FinishEntry() noexcept {
    if (m_info.m_bInflating) {
        inflateEnd(&m_info.Stream());
        m_info.m_bInflating = false;
    }
    m_centralDir.ForgetEntry();
    m_iFileOpened = 0;
    m_info.m_pBuffer.Release();
    ZipFreeAll(m_list);
}

void CZipReader::Close(bool /*bAfterFailure*/) noexcept {
    FinishEntry();
    m_centralDir.Clear();
    m_storage.Close();
}
