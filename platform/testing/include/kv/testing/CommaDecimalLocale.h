#pragma once
// A process locale whose decimal mark is a comma, for the tests that prove number parsing ignores
// the locale. The test run builds it once (the ctest fixture comma_decimal_locale, into the folder
// KV_TEST_LOCALE_DIR names); a test program started outside ctest builds its own.
#include <string>

namespace platform::testing {

// Compiles de_DE.UTF-8 into folder/de_DE.UTF-8 with localedef, unless it is there already. False
// when it cannot be built here (no localedef, or no locale sources).
[[nodiscard]] bool BuildCommaDecimalLocale(const std::string& folder);

// Switches LC_NUMERIC to the comma-decimal locale for its lifetime, and back to "C" afterwards.
// IsActive() is false when no such locale exists on this machine; the test then skips. Main
// thread only: the locale and LOCPATH are process-wide.
class CCommaDecimalLocale {
public:
    CCommaDecimalLocale();
    ~CCommaDecimalLocale();
    CCommaDecimalLocale(const CCommaDecimalLocale&) = delete;
    CCommaDecimalLocale& operator=(const CCommaDecimalLocale&) = delete;

    [[nodiscard]] bool IsActive() const { return m_bActive; }

private:
    std::string m_strOwnFolder;  // a folder built for this object alone, removed with it
    bool m_bActive = false;
};

}  // namespace platform::testing
