#pragma once
// A minimal CString: an owned byte string in the ANSI code page that converts to const char*.
// Only what the file classes and their callers use; no formatting, no wide characters.
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* psz);               // null gives the empty string
    CString(const char* pch, int nLength);  // nLength bytes, which may hold NUL bytes; < 0 gives ""

    CString& operator=(const char* psz);  // null gives the empty string

    // The bytes, terminated; valid until the string is changed or destroyed.
    operator const char*() const noexcept { return m_text.c_str(); }
    [[nodiscard]] const char* GetString() const noexcept { return m_text.c_str(); }
    [[nodiscard]] int GetLength() const noexcept { return static_cast<int>(m_text.size()); }
    [[nodiscard]] bool IsEmpty() const noexcept { return m_text.empty(); }
    void Empty() noexcept { m_text.clear(); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) {
        return a.m_text == std::string_view(b ? b : "");
    }

private:
    std::string m_text;
};
