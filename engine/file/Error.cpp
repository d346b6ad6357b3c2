/*
 * Builds and copies results that carry their text inside the object, so a result stays valid after
 * the string it came from is gone. Constructors and assignment go through CopyMessage, which
 * copies up to the terminator instead of the whole 4024-byte buffer; Failure formats straight into
 * it.
 */
#include "engine/file/Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void CopyMessage(char (&dst)[CError::kMessageSize], const char* szSource) noexcept {
    if (!szSource) {
        dst[0] = '\0';
        return;
    }
    const std::size_t n = strnlen(szSource, CError::kMessageSize - 1);
    std::memcpy(dst, szSource, n);
    dst[n] = '\0';
}

}  // namespace

CError::CError() noexcept = default;

CError::CError(int nCode, short nValue, const char* szMessage) noexcept : m_nCode(nCode), m_nValue(nValue) {
    std::memset(m_szMessage, 0, sizeof m_szMessage);
    CopyMessage(m_szMessage, szMessage);
}

CError::CError(const CError& other) noexcept : m_nCode(other.m_nCode), m_nValue(other.m_nValue) {
    CopyMessage(m_szMessage, other.m_szMessage);
}

CError& CError::operator=(const CError& other) noexcept {
    // Without this test a self-assignment would hand memcpy the same buffer as source and
    // destination, which it does not allow.
    if (this != &other) {
        m_nCode = other.m_nCode;
        m_nValue = other.m_nValue;
        CopyMessage(m_szMessage, other.m_szMessage);
    }
    return *this;
}

CError::~CError() = default;

CError CError::Failure(const char* szFormat, ...) noexcept {
    CError result(1, 0, nullptr);
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(result.m_szMessage, sizeof result.m_szMessage, szFormat, args);  // cuts and terminates
    va_end(args);
    return result;
}
