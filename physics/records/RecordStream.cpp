/*
 * Wraps a FILE and reads little-endian values from it, counting the consumed bytes so that the
 * bytes left and error offsets are known without asking the stream again. All reads end in
 * ReadBytes, which checks the size first and refuses everything once a reason is recorded. The
 * reason text doubles as the failure flag, so callers can chain reads and fetch the reason at the
 * end. Nothing else may move the FILE while it is read through this class.
 */
#include "physics/records/RecordStream.h"

#include <cmath>
#include <cstring>

CRecordStream::CRecordStream(FILE* pFile) : m_pFile(pFile) {
    if (m_pFile == nullptr) {
        m_strReason = "no stream";
        return;
    }
    const long nStart = std::ftell(m_pFile);
    if (nStart < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0) {
        m_strReason = "stream cannot be measured";
        return;
    }
    const long nEnd = std::ftell(m_pFile);
    if (nEnd < nStart || std::fseek(m_pFile, nStart, SEEK_SET) != 0) {
        m_strReason = "stream cannot be measured";
        return;
    }
    m_nSize = static_cast<std::uint64_t>(nEnd - nStart);
}

void CRecordStream::SetReason(const char* szField, const char* szWhat, std::uint64_t nOffset) {
    // Keeps the first reason; failures that merely follow from it would name the wrong field.
    if (HasFailed()) return;
    m_strReason = std::string(szField) + ": " + szWhat + " at byte " + std::to_string(nOffset);
}

bool CRecordStream::Fail(const char* szField, const char* szWhat) {
    SetReason(szField, szWhat, m_nOffset);
    return false;
}

bool CRecordStream::ReadBytes(void* pBuffer, std::size_t nSize, const char* szField) {
    if (HasFailed()) return false;
    if (nSize > BytesLeft()) return Fail(szField, "short read");
    if (std::fread(pBuffer, 1, nSize, m_pFile) != nSize) return Fail(szField, "short read");
    m_nOffset += nSize;
    return true;
}

bool CRecordStream::ReadUInt(std::uint32_t& n, const char* szField) {
    std::uint8_t b[4];
    if (!ReadBytes(b, sizeof b, szField)) return false;
    // Assembled byte by byte, so the result does not depend on the machine's byte order.
    n = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool CRecordStream::ReadInt(std::int32_t& n, const char* szField) {
    std::uint32_t u = 0;
    if (!ReadUInt(u, szField)) return false;
    n = static_cast<std::int32_t>(u);
    return true;
}

bool CRecordStream::ReadFloat(float& f, const char* szField) {
    std::uint32_t u = 0;
    if (!ReadUInt(u, szField)) return false;
    std::memcpy(&f, &u, sizeof f);
    return true;
}

bool CRecordStream::ReadFloats(float* pf, int nCount, const char* szField) {
    // Collects into a local array so that a short read halfway leaves pf untouched.
    float values[16];
    if (nCount < 0 || nCount > 16) return Fail(szField, "bad float count");
    for (int i = 0; i < nCount; ++i) {
        if (!ReadFloat(values[i], szField)) return false;
    }
    std::memcpy(pf, values, sizeof(float) * static_cast<std::size_t>(nCount));
    return true;
}

bool CRecordStream::ReadFiniteFloats(float* pf, int nCount, const char* szField) {
    float values[16];
    if (nCount < 0 || nCount > 16) return Fail(szField, "bad float count");
    // Kept from before the read so the reason can point at the bad value itself: the third float
    // of a field at offset 100 is reported at byte 108.
    const std::uint64_t nAt = m_nOffset;
    if (!ReadFloats(values, nCount, szField)) return false;
    for (int i = 0; i < nCount; ++i) {
        if (!std::isfinite(values[i])) {
            SetReason(szField, "not a finite number", nAt + 4 * static_cast<std::uint64_t>(i));
            return false;
        }
    }
    std::memcpy(pf, values, sizeof(float) * static_cast<std::size_t>(nCount));
    return true;
}

bool CRecordStream::ReadName(char* szName, std::size_t nSize, const char* szField) {
    char field[256];
    if (nSize == 0 || nSize > sizeof field) return Fail(szField, "bad name size");
    if (!ReadBytes(field, nSize, szField)) return false;
    field[nSize - 1] = '\0';
    std::memcpy(szName, field, nSize);
    return true;
}

bool CRecordStream::ReadCount(std::int32_t& n, std::size_t nMinRecordBytes, const char* szField) {
    const std::uint64_t nAt = m_nOffset;
    std::int32_t nValue = 0;
    if (!ReadInt(nValue, szField)) return false;
    if (nValue < 0) {
        SetReason(szField, "negative count", nAt);
        return false;
    }
    // Multiplied in 64 bits so that a large count cannot wrap. With 1000 bytes left and 216-byte
    // records, a count of 4 (864 bytes) passes and 5 (1080) is refused.
    if (static_cast<std::uint64_t>(nValue) * nMinRecordBytes > BytesLeft()) {
        SetReason(szField, "count larger than the bytes left", nAt);
        return false;
    }
    n = nValue;
    return true;
}
