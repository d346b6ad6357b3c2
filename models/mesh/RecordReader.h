#pragma once
// Checked field reads from an open file for the binary records: every read reports a short file,
// and a count is refused when it is negative, larger than the bytes left, or above its limit.
// Fields are little-endian, as the host's.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

class CRecordReader {
public:
    explicit CRecordReader(FILE* pFile);

    [[nodiscard]] bool Bytes(void* pOut, std::size_t nSize);
    template <typename T>
    [[nodiscard]] bool Value(T& out) {
        return Bytes(&out, sizeof out);
    }
    // A fixed name field that must hold its terminator inside its size.
    [[nodiscard]] bool Name(char* szOut, std::size_t nSize);
    // A fixed name field; one without a terminator is cut to nSize - 1 bytes.
    [[nodiscard]] bool CutName(char* szOut, std::size_t nSize);
    // True when nBytes more bytes can still be in the stream.
    [[nodiscard]] bool Holds(unsigned long long nBytes) const;
    // An int32 count of records of nRecordSize bytes each, at most nMax.
    [[nodiscard]] bool Count(std::int32_t& nOut, std::size_t nRecordSize, std::int32_t nMax);

private:
    FILE* m_pFile;
    long m_nLeft;  // bytes from the position to the end; unknown streams count as unbounded
};
