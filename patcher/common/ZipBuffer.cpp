/*
 * Manages one heap block and its length, which change together: a null pointer goes with size 0.
 * Copying goes through Allocate, so a target of equal length reuses its block.
 */
#include "patcher/common/ZipBuffer.h"

#include <cstring>
#include <utility>

CZipBuffer::CZipBuffer(const CZipBuffer& other) {
    *this = other;
}

CZipBuffer& CZipBuffer::operator=(const CZipBuffer& other) {
    if (this == &other) return *this;
    Allocate(other.m_nSize);
    if (m_nSize) std::memcpy(m_pData.get(), other.m_pData.get(), m_nSize);
    return *this;
}

CZipBuffer::CZipBuffer(CZipBuffer&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nSize(std::exchange(other.m_nSize, 0)) {}

CZipBuffer& CZipBuffer::operator=(CZipBuffer&& other) noexcept {
    m_pData = std::move(other.m_pData);
    m_nSize = std::exchange(other.m_nSize, 0);
    return *this;
}

CZipBuffer::~CZipBuffer() = default;

void CZipBuffer::Allocate(uint32_t nLength, bool bZero) {
    if (nLength == 0) {
        Release();
        return;
    }
    if (nLength != m_nSize) {
        // The old block goes and the size becomes 0 before new runs, so a throwing new leaves an
        // empty buffer.
        m_pData.reset();
        m_nSize = 0;
        m_pData.reset(new char[nLength]);
        m_nSize = nLength;
    }
    if (bZero) std::memset(m_pData.get(), 0, m_nSize);
}

void CZipBuffer::Release() noexcept {
    m_pData.reset();
    m_nSize = 0;
}
