#pragma once
// Bytes as a read-only FILE*, the way the record readers see a mesh file.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace anim_test {

class CRecordStream {
public:
    explicit CRecordStream(std::vector<std::uint8_t> bytes) : m_Bytes(std::move(bytes)) {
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
    std::vector<std::uint8_t> m_Bytes;
    FILE* m_pFile = nullptr;
};

}  // namespace anim_test
