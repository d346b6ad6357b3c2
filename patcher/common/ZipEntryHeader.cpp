/*
 * Parses an entry's central header, checks the local header against it, and turns the stored name
 * and DOS time into usable forms. CZipDirectory calls ReadCentral for the entries in turn, then
 * ConvertName if conversion is on, and CheckLocal later, when an entry is opened. ReadCentral
 * fills the fields that the other methods work from, and both header readers depend on the file
 * already standing at the header's first byte.
 */
#include "patcher/common/ZipEntryHeader.h"

#include "patcher/common/ZipException.h"
#include "patcher/common/ZipFields.h"
#include "patcher/common/ZipVolumeFile.h"

#include <kv/text/CodePage.h>

#include <algorithm>
#include <vector>

namespace {

// Reads one variable field of nSize bytes at once into buffer.
void ReadHeaderField(CZipVolumeFile& file, CZipBuffer& buffer, uint16_t nSize) {
    buffer.Allocate(nSize);
    if (nSize) (void)file.Read(buffer.GetBuffer(), nSize, true);
}

}  // namespace

CZipEntryHeader::~CZipEntryHeader() = default;

uint32_t CZipEntryHeader::ReadCentral(CZipVolumeFile& file, uint32_t nDirectoryLeft) {
    // Also keeps the subtraction of kCentralSize further down from wrapping.
    if (nDirectoryLeft < kCentralSize) file.ThrowError(kZipErrorBadZipFile);
    unsigned char b[kCentralSize];
    (void)file.Read(b, kCentralSize, true);
    m_uSignature = ZipFieldU32(b);
    if (m_uSignature != kCentralSignature) file.ThrowError(kZipErrorBadZipFile);
    m_uVersionMadeBy = ZipFieldU16(b + 4);
    m_uVersionNeeded = ZipFieldU16(b + 6);
    m_uFlag = ZipFieldU16(b + 8);
    m_uMethod = ZipFieldU16(b + 10);
    m_uModTime = ZipFieldU16(b + 12);
    m_uModDate = ZipFieldU16(b + 14);
    m_uCrc32 = ZipFieldU32(b + 16);
    m_uComprSize = ZipFieldU32(b + 20);
    m_uUncomprSize = ZipFieldU32(b + 24);
    m_uFileNameSize = ZipFieldU16(b + 28);
    m_uExtraFieldSize = ZipFieldU16(b + 30);
    m_uCommentSize = ZipFieldU16(b + 32);
    m_uDiskStart = ZipFieldU16(b + 34);
    m_uInternalAttr = ZipFieldU16(b + 36);
    m_uExternalAttr = ZipFieldU32(b + 38);
    m_uOffset = ZipFieldU32(b + 42);
    // Checked before anything is allocated: the three lengths must fit in what the directory
    // says is left of it.
    const uint32_t nVariable = uint32_t{m_uFileNameSize} + m_uExtraFieldSize + m_uCommentSize;
    // With 100 bytes left, the three fields may take 100 - 46 = 54. Their sum is at most 3 * 65535
    // = 196605, so it cannot overflow 32 bits.
    if (nVariable > nDirectoryLeft - kCentralSize) file.ThrowError(kZipErrorBadZipFile);
    const int iDisk = file.GetCurrentDisk();
    ReadHeaderField(file, m_pszFileName, m_uFileNameSize);
    ReadHeaderField(file, m_pExtraField, m_uExtraFieldSize);
    ReadHeaderField(file, m_pszComment, m_uCommentSize);
    // A disk number that changed during the three reads shows that the fields ran on into another
    // volume.
    if (file.GetCurrentDisk() != iDisk) file.ThrowError(kZipErrorBadZipFile);
    return kCentralSize + nVariable;
}

bool CZipEntryHeader::CheckLocal(CZipVolumeFile& file, CZipBuffer& localExtra) const {
    unsigned char b[kLocalSize];
    (void)file.Read(b, kLocalSize, true);
    if (ZipFieldU32(b) != kLocalSignature) return false;
    if (ZipFieldU16(b + 6) != m_uFlag) return false;
    const uint16_t uMethod = ZipFieldU16(b + 8);
    if (uMethod != m_uMethod || (uMethod != 0 && uMethod != 8)) return false;
    if (ZipFieldU16(b + 26) != m_uFileNameSize) return false;
    // With a data descriptor the CRC and sizes follow the data, so the local header need not hold
    // them; CZipDirectory::CloseEntry compares them then.
    if (!IsDataDescriptor() && (ZipFieldU32(b + 14) != m_uCrc32 || ZipFieldU32(b + 18) != m_uComprSize ||
                                ZipFieldU32(b + 22) != m_uUncomprSize))
        return false;
    const uint16_t uExtra = ZipFieldU16(b + 28);
    const int iDisk = file.GetCurrentDisk();
    file.SeekRelative(m_uFileNameSize);
    ReadHeaderField(file, localExtra, uExtra);
    if (file.GetCurrentDisk() != iDisk) file.ThrowError(kZipErrorBadZipFile);
    return true;
}

void CZipEntryHeader::ConvertName() {
    CZipBuffer& name = m_pszFileName;
    m_bNameUnusable = false;
    if (!name.IsEmpty() && (m_uFlag & kFlagUtf8Name)) {
        const auto nBytes = static_cast<int>(name.GetSize());
        std::vector<WCHAR> wide(static_cast<std::size_t>(nBytes));  // never more units than bytes
        int nWide =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.GetBuffer(), nBytes, wide.data(), nBytes);
        if (nWide <= 0) {
            m_bNameUnusable = true;
            // The strict pass failed, so this one runs without the error flag to get a name that
            // can still be shown, while the mark stays set.
            nWide = MultiByteToWideChar(CP_UTF8, 0, name.GetBuffer(), nBytes, wide.data(), nBytes);
        }
        // Two bytes at most per unit in a double-byte code page, three in UTF-8; a pair of
        // surrogates becomes one '?' in a code page. With UTF-8 as the ANSI code page nothing is
        // lost on the way, and the call takes neither flags nor a default character.
        const bool bAnsiUtf8 = GetACP() == CP_UTF8;
        std::vector<char> ansi(3 * static_cast<std::size_t>(std::max(nWide, 1)));
        BOOL bDefaultUsed = FALSE;
        const int nAnsi = nWide > 0
                              ? WideCharToMultiByte(CP_ACP, bAnsiUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(),
                                                    nWide, ansi.data(), static_cast<int>(ansi.size()),
                                                    nullptr, bAnsiUtf8 ? nullptr : &bDefaultUsed)
                              : 0;
        if (nAnsi <= 0 || bDefaultUsed) m_bNameUnusable = true;
        // The name's length may change here, but m_uFileNameSize keeps the stored length, which
        // CheckLocal compares with the local header. A failed conversion leaves the name empty.
        name.Allocate(static_cast<uint32_t>(std::max(nAnsi, 0)));
        if (nAnsi > 0) std::copy(ansi.data(), ansi.data() + nAnsi, name.GetBuffer());
    } else if (!name.IsEmpty()) {
        (void)OemToCharBuffA(name.GetBuffer(), name.GetBuffer(), name.GetSize());
    }
    std::replace(name.GetBuffer(), name.GetBuffer() + name.GetSize(), '/', '\\');
}

CString CZipEntryHeader::GetFileName() const {
    // The length is passed explicitly because the buffer has no terminating NUL.
    return CString(m_pszFileName.GetBuffer(), static_cast<int>(m_pszFileName.GetSize()));
}

std::time_t CZipEntryHeader::GetTime() const {
    // DOS years count from 1980 and tm_year from 1900, hence + 80. A date field of 23073 gives 45
    // + 80 = 125, month index 0 and day 1.
    std::tm t{};
    t.tm_year = ((m_uModDate >> 9) & 0x7F) + 80;
    t.tm_mon = ((m_uModDate >> 5) & 0x0F) - 1;
    t.tm_mday = m_uModDate & 0x1F;
    t.tm_hour = (m_uModTime >> 11) & 0x1F;
    t.tm_min = (m_uModTime >> 5) & 0x3F;
    // DOS time stores seconds in steps of two, so a stored 29 means 58.
    t.tm_sec = (m_uModTime & 0x1F) * 2;
    t.tm_isdst = -1;
    // mktime would not refuse these but shift them into the month or year before. A date field of
    // 0, the default, gives month -1 and ends here.
    if (t.tm_mon < 0 || t.tm_mday == 0) return -1;
    return std::mktime(&t);
}
