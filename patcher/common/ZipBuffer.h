#pragma once
// An owned byte array of the zip reader: a 32-bit length and the bytes. Copies are deep.
#include <cstdint>
#include <memory>

class CZipBuffer {
public:
    CZipBuffer() = default;
    CZipBuffer(const CZipBuffer& other);
    CZipBuffer& operator=(const CZipBuffer& other);
    CZipBuffer(CZipBuffer&& other) noexcept;
    CZipBuffer& operator=(CZipBuffer&& other) noexcept;
    virtual ~CZipBuffer();

    // Makes room for nLength bytes. The block is replaced only when the length changes; bZero
    // clears the bytes (old contents are otherwise undefined after a change). 0 releases.
    // Throws std::bad_alloc like new.
    void Allocate(uint32_t nLength, bool bZero = false);
    void Release() noexcept;

    [[nodiscard]] char* GetBuffer() noexcept { return m_pData.get(); }
    [[nodiscard]] const char* GetBuffer() const noexcept { return m_pData.get(); }
    [[nodiscard]] uint32_t GetSize() const noexcept { return m_nSize; }
    [[nodiscard]] bool IsEmpty() const noexcept { return m_nSize == 0; }

private:
    std::unique_ptr<char[]> m_pData;
    uint32_t m_nSize = 0;
};
