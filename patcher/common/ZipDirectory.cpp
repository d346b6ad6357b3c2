/*
 * Finds a zip archive's end record by searching backwards from the end of the file, loads the
 * central headers it points to, and opens and closes entries against them. Read comes first,
 * because it sets the offsets and the table that OpenEntry uses. OpenEntry leaves the file just
 * past the local header, and CloseEntry expects it just past the compressed data when a descriptor
 * follows. m_pOpenedFile points into m_headers, so the table must outlive the open entry.
 */
#include "patcher/common/ZipDirectory.h"

#include "patcher/common/ZipException.h"
#include "patcher/common/ZipFields.h"
#include "patcher/common/ZipVolumeFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kMaxCommentSize = 65535;

}  // namespace

CZipDirectory::CZipDirectory() noexcept = default;

CZipDirectory::~CZipDirectory() = default;

uint64_t CZipDirectory::FindEndRecord(CZipVolumeFile& file) {
    const uint64_t nLength = file.GetLength();
    const uint64_t nSpan = std::min<uint64_t>(nLength, kEndRecordSize + kMaxCommentSize);
    const uint64_t nSpanStart = nLength - nSpan;
    CZipBuffer chunk;
    chunk.Allocate(m_iBufferSize);
    uint64_t nChunkEnd = nLength;
    while (true) {
        // With 100000 bytes the span starts at 34443 and the chunks are 67232 to 100000, 34467 to
        // 67235 and 34443 to 34470.
        const uint64_t nChunkStart =
            std::max(nSpanStart, nChunkEnd > m_iBufferSize ? nChunkEnd - m_iBufferSize : 0);
        const auto nSize = static_cast<uint32_t>(nChunkEnd - nChunkStart);
        file.Seek(nChunkStart);
        if (nSize) (void)file.Read(chunk.GetBuffer(), nSize, true);
        const auto* p = reinterpret_cast<const unsigned char*>(chunk.GetBuffer());
        // Scans downwards, so the first hit is the last signature in the file. The start leaves 4
        // readable bytes at p + i, and a chunk under 4 bytes is not scanned.
        for (uint32_t i = nSize >= 4 ? nSize - 4 + 1 : 0; i-- > 0;)
            if (ZipFieldU32(p + i) == kEndSignature) return nChunkStart + i;
        if (nChunkStart == nSpanStart) file.ThrowError(kZipErrorCdirNotFound);
        // The next chunk ends 3 bytes into this one, so a signature across the seam is found.
        nChunkEnd = nChunkStart + 3;
    }
}

void CZipDirectory::Read(CZipVolumeFile& file) {
    Clear();
    m_uEndOffset = FindEndRecord(file);
    file.Seek(m_uEndOffset);
    unsigned char b[kEndRecordSize];
    (void)file.Read(b, kEndRecordSize, true);
    m_uThisDisk = ZipFieldU16(b + 4);
    m_uDiskWithCD = ZipFieldU16(b + 6);
    m_uDiskEntriesNo = ZipFieldU16(b + 8);
    m_uEntriesNumber = ZipFieldU16(b + 10);
    m_uSize = ZipFieldU32(b + 12);
    m_uOffset = ZipFieldU32(b + 16);
    m_uCommentSize = ZipFieldU16(b + 20);

    file.SetSplitMode(m_uThisDisk);
    // Added in 64 bits, since two 32-bit fields could wrap and pass the next check.
    const uint64_t nDirectoryEnd = uint64_t{m_uOffset} + m_uSize;
    if (!file.IsSplit() && m_uEndOffset < nDirectoryEnd) file.ThrowError(kZipErrorBadZipFile);
    if (m_uCommentSize) {
        m_pszComment.Allocate(m_uCommentSize);
        (void)file.Read(m_pszComment.GetBuffer(), m_uCommentSize, true);
    }
    // An end record at 1500 with a directory at 900 of 100 bytes gives 1500 - 1000 = 500 bytes in
    // front. The check above keeps this from going below 0.
    m_uBytesBeforeZip = file.IsSplit() ? 0 : m_uEndOffset - nDirectoryEnd;
    if ((m_uSize == 0) != (m_uEntriesNumber == 0)) file.ThrowError(kZipErrorBadZipFile);
    // Every central header takes 46 bytes at least: a count the directory cannot hold is damage,
    // refused before the table is sized for it.
    if (uint64_t{m_uEntriesNumber} * CZipEntryHeader::kCentralSize > m_uSize)
        file.ThrowError(kZipErrorBadZipFile);
    m_bOnDisk = true;
    file.ChangeVolume(m_uDiskWithCD);
    if (m_uSize) ReadHeaders(file);
}

void CZipDirectory::ReadHeaders(CZipVolumeFile& file) {
    file.Seek(m_uBytesBeforeZip + m_uOffset);
    m_headers.clear();
    m_headers.reserve(m_uEntriesNumber);  // bounded by the directory's size (Read)
    uint32_t nLeft = m_uSize;
    for (uint32_t i = 0; i < m_uEntriesNumber; ++i) {
        auto pHeader = std::make_unique<CZipEntryHeader>();
        // Cannot wrap below 0: ReadCentral throws when the header needs more than nLeft.
        nLeft -= pHeader->ReadCentral(file, nLeft);
        if (m_bConvertAnsiOem) pHeader->ConvertName();
        m_headers.push_back(std::move(pHeader));
    }
}

void CZipDirectory::OpenEntry(uint16_t uIndex, CZipVolumeFile& file) {
    if (uIndex >= m_headers.size()) file.ThrowError(kZipErrorBadZipFile);
    m_pOpenedFile = m_headers[uIndex].get();
    file.ChangeVolume(m_pOpenedFile->m_uDiskStart);
    file.Seek(m_uBytesBeforeZip + m_pOpenedFile->m_uOffset);
    if (!m_pOpenedFile->CheckLocal(file, m_pLocalExtraField)) file.ThrowError(kZipErrorBadZipFile);
}

void CZipDirectory::CloseEntry(CZipVolumeFile& file) {
    if (m_pOpenedFile && m_pOpenedFile->IsDataDescriptor()) {
        unsigned char b[12];
        (void)file.Read(b, 4, false);
        // The descriptor's signature is optional. Without it these 4 bytes are already the CRC, so
        // the file steps back to read them again.
        if (ZipFieldU32(b) != kDescriptorSignature) file.SeekRelative(-4);
        (void)file.Read(b, 12, false);
        if (ZipFieldU32(b) != m_pOpenedFile->m_uCrc32 || ZipFieldU32(b + 4) != m_pOpenedFile->m_uComprSize ||
            ZipFieldU32(b + 8) != m_pOpenedFile->m_uUncomprSize)
            file.ThrowError(kZipErrorBadZipFile);
    }
    ForgetEntry();
}

void CZipDirectory::ForgetEntry() noexcept {
    m_pOpenedFile = nullptr;
    m_pLocalExtraField.Release();
}

void CZipDirectory::Clear() noexcept {
    // Comes before the table is cleared, as the current entry points into it.
    ForgetEntry();
    m_headers.clear();
    m_pszComment.Release();
    m_uThisDisk = m_uDiskWithCD = m_uDiskEntriesNo = m_uEntriesNumber = m_uCommentSize = 0;
    m_uSize = m_uOffset = 0;
    m_uEndOffset = m_uBytesBeforeZip = 0;
    m_bOnDisk = false;
}
