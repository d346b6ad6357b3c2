#pragma once
// CError: the result of every file and pack operation, returned and assigned by value.
// Code 0 is success and 1 failure; the short value is 0 in every result the engine makes.
#include <cstdint>

class CError {
public:
    static constexpr int kMessageSize = 4024;  // the message keeps at most 4023 characters

    CError() noexcept;  // success: code 0, value 0, empty message
    // A longer message is cut to kMessageSize - 1 characters; a null message stays empty.
    CError(int nCode, short nValue, const char* szMessage) noexcept;
    CError(const CError& other) noexcept;
    CError& operator=(const CError& other) noexcept;
    virtual ~CError();

    // Code 1 with a printf-style message (cut like the constructor's).
    [[nodiscard]] static CError Failure(const char* szFormat, ...) noexcept
        __attribute__((format(printf, 1, 2)));
    // The success value results are compared against.
    [[nodiscard]] static CError Success() noexcept { return CError(); }

    // Results compare by code only: every failure equals every other failure.
    bool operator==(const CError& other) const noexcept { return m_nCode == other.m_nCode; }
    bool operator!=(const CError& other) const noexcept { return m_nCode != other.m_nCode; }
    [[nodiscard]] bool isSuccess() const noexcept { return m_nCode == 0; }

    int32_t m_nCode = 0;
    int16_t m_nValue = 0;
    char m_szMessage[kMessageSize] = {};
};
