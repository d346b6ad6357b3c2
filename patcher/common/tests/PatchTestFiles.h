#pragma once
// Shared by the patch programs' text tests: bytes opened as a read-only FILE.
#include <cstdio>
#include <memory>
#include <string>

namespace patcher_text_test {

struct CPatchMemFile {
    explicit CPatchMemFile(std::string bytes) : m_bytes(std::move(bytes)) {
        // fmemopen refuses a zero size: an empty text is an empty temporary file.
        m_pFile = m_bytes.empty() ? std::tmpfile() : fmemopen(m_bytes.data(), m_bytes.size(), "rb");
    }
    ~CPatchMemFile() {
        if (m_pFile) std::fclose(m_pFile);
    }
    CPatchMemFile(const CPatchMemFile&) = delete;
    CPatchMemFile& operator=(const CPatchMemFile&) = delete;
    FILE* Get() const { return m_pFile; }

private:
    std::string m_bytes;
    FILE* m_pFile = nullptr;
};

}  // namespace patcher_text_test
