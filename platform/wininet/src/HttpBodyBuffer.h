#pragma once
// The body bytes that arrived and were not read yet: a ring of 64 KiB, so a request's memory stays
// fixed whatever the size of the body. Not thread-safe (the request's thread only).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace platform::wininet {

class CHttpBodyBuffer {
public:
    static constexpr size_t kCapacity = 64 * 1024;

    [[nodiscard]] size_t Size() const { return m_nSize; }
    [[nodiscard]] size_t Free() const { return kCapacity - m_nSize; }

    // Appends all n bytes, or nothing when they do not fit (false).
    bool Put(const char* p, size_t n) {
        if (n > Free()) return false;
        const size_t nTail = (m_nHead + m_nSize) % kCapacity;
        const size_t nFirst = std::min(n, kCapacity - nTail);
        std::memcpy(m_bytes.data() + nTail, p, nFirst);
        std::memcpy(m_bytes.data(), p + nFirst, n - nFirst);
        m_nSize += n;
        return true;
    }
    // Moves up to n of the oldest bytes to p; how many.
    size_t Take(char* p, size_t n) {
        n = std::min(n, m_nSize);
        const size_t nFirst = std::min(n, kCapacity - m_nHead);
        std::memcpy(p, m_bytes.data() + m_nHead, nFirst);
        std::memcpy(p + nFirst, m_bytes.data(), n - nFirst);
        m_nHead = (m_nHead + n) % kCapacity;
        m_nSize -= n;
        return n;
    }
    void Clear() {
        m_nHead = 0;
        m_nSize = 0;
    }

private:
    std::array<char, kCapacity> m_bytes{};
    size_t m_nHead = 0;
    size_t m_nSize = 0;
};

}  // namespace platform::wininet
