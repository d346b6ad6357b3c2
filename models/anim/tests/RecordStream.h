#pragma once
// Bytes as a read-only FILE*, the way the record readers see a mesh file; or, with
// CRecordStream::kUnsized, as a stream that cannot seek or tell its size, the way a pipe is seen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace anim_test {

class CRecordStream {
public:
    enum Kind { kSized, kUnsized };

    explicit CRecordStream(std::vector<std::uint8_t> bytes, Kind kind = kSized) : m_Bytes(std::move(bytes)) {
        if (kind == kUnsized) {
            m_pFile = fopencookie(this, "rb", {&CRecordStream::ReadCookie, nullptr, nullptr, nullptr});
            return;
        }
        // fmemopen refuses a zero-sized buffer; one spare byte past the end is never read.
        m_Bytes.push_back(0);
        m_pFile = fmemopen(m_Bytes.data(), m_Bytes.size() - 1 == 0 ? 1 : m_Bytes.size() - 1, "rb");
        if (m_Bytes.size() == 1 && m_pFile != nullptr) std::fgetc(m_pFile);  // empty: start at the end
    }
    ~CRecordStream() {
        if (m_pFile != nullptr) std::fclose(m_pFile);
    }
    CRecordStream(const CRecordStream&) = delete;
    CRecordStream& operator=(const CRecordStream&) = delete;
    FILE* File() const { return m_pFile; }
    long Position() const { return std::ftell(m_pFile); }

private:
    static ssize_t ReadCookie(void* pCookie, char* pOut, std::size_t nSize) {
        auto& self = *static_cast<CRecordStream*>(pCookie);
        const std::size_t n = std::min(nSize, self.m_Bytes.size() - self.m_nDelivered);
        std::memcpy(pOut, self.m_Bytes.data() + self.m_nDelivered, n);
        self.m_nDelivered += n;
        return static_cast<ssize_t>(n);
    }

    std::vector<std::uint8_t> m_Bytes;
    std::size_t m_nDelivered = 0;
    FILE* m_pFile = nullptr;
};

}  // namespace anim_test
