#pragma once
// Bounded reading of a physics file's binary blocks. Every value is little-endian; every read is
// checked against the bytes left in the stream, so a short file or a count that cannot fit is
// reported with the field and its byte offset instead of leaving half-read records behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CRecordStream {
public:
    // pFile stays owned by the caller. The bytes left are measured once, from the current
    // position to the end of the stream.
    explicit CRecordStream(FILE* pFile);

    // Each returns false, and records the first failure's reason, when the stream ends first or
    // a failure was already recorded; the output is then untouched.
    [[nodiscard]] bool ReadInt(std::int32_t& n, const char* szField);
    [[nodiscard]] bool ReadUInt(std::uint32_t& n, const char* szField);
    [[nodiscard]] bool ReadFloat(float& f, const char* szField);
    [[nodiscard]] bool ReadFloats(float* pf, int nCount, const char* szField);
    // ReadFloats that also refuses a NaN or an infinity ("not a finite number"), for values that
    // become forces: one such value spreads through the contacts to every body of the world.
    [[nodiscard]] bool ReadFiniteFloats(float* pf, int nCount, const char* szField);
    // A fixed-size, zero-padded name field: nSize bytes are consumed and the text is always
    // terminated inside szName (a field without a zero byte is cut at nSize - 1 characters).
    [[nodiscard]] bool ReadName(char* szName, std::size_t nSize, const char* szField);
    [[nodiscard]] bool ReadBytes(void* pBuffer, std::size_t nSize, const char* szField);
    // A count read as int32 that must be 0 or more and whose nCount records of at least
    // nMinRecordBytes each fit in the bytes left.
    [[nodiscard]] bool ReadCount(std::int32_t& n, std::size_t nMinRecordBytes, const char* szField);
    // Records a failure of a value already read (an index out of range).
    [[nodiscard]] bool Fail(const char* szField, const char* szWhat);

    bool HasFailed() const { return !m_strReason.empty(); }
    const std::string& Reason() const { return m_strReason; }
    // Bytes consumed since the stream was wrapped.
    std::uint64_t Offset() const { return m_nOffset; }
    std::uint64_t BytesLeft() const { return m_nSize > m_nOffset ? m_nSize - m_nOffset : 0; }

private:
    void SetReason(const char* szField, const char* szWhat, std::uint64_t nOffset);

    FILE* m_pFile;
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nSize = 0;
    std::string m_strReason;
};
