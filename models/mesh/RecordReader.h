#pragma once
// Checked field reads from an open file for the binary records: every read reports a short file,
// and a count is refused when it is negative, larger than the bytes left, or above its limit.
// Fields are little-endian, as the host's.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

// A stream whose size cannot be got (a pipe) is taken to hold at most this many bytes for any one
// count or Holds check: far more than any record array of the formats, and little enough that a
// damaged count cannot ask for more memory than the machine has.
constexpr unsigned long long kUnsizedStreamBytes = 16ull << 20;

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
    // True when nBytes more bytes can still be in the stream (at most kUnsizedStreamBytes on a
    // stream of unknown size).
    [[nodiscard]] bool Holds(unsigned long long nBytes) const;
    // An int32 count of records of nRecordSize bytes each, at most nMax, whose records the bytes
    // left can hold (Holds).
    [[nodiscard]] bool Count(std::int32_t& nOut, std::size_t nRecordSize, std::int32_t nMax);

private:
    FILE* m_pFile;
    bool m_bSized = false;           // false: the stream's size could not be got
    unsigned long long m_nLeft = 0;  // bytes from the position to the end, when sized
};

// Runs a record read that allocates arrays at counts taken from the stream and returns its result.
// A count can pass every check and still ask for more than memory holds: that allocation failure
// comes back as nRefused, like any damaged record. The readers build into objects of their own and
// commit only at the end, so the unwinding frees what was built and leaves the target as it was.
template <typename Result, typename ReadFn>
[[nodiscard]] Result RefusingAllocationFailure(Result nRefused, ReadFn&& read) noexcept {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return nRefused;
    }
}
