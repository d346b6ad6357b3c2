#include <kv/testing/CommaDecimalLocale.h>

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform::testing {
namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

bool IsBuilt(const std::string& folder) {
    std::error_code ec;
    return std::filesystem::exists(folder + "/" + kLocaleName + "/LC_NUMERIC", ec);
}

}  // namespace

bool BuildCommaDecimalLocale(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + folder + "/" + kLocaleName + "' >/dev/null 2>&1";
    // localedef warns with a non-zero status on some systems and still writes the locale.
    return std::system(cmd.c_str()) == 0 || IsBuilt(folder);
}

CCommaDecimalLocale::CCommaDecimalLocale() {
    std::string folder;
    if (const char* szShared = std::getenv("KV_TEST_LOCALE_DIR"); szShared != nullptr && IsBuilt(szShared)) {
        folder = szShared;
    } else {
        char szDir[] = "/tmp/kv-locale-XXXXXX";
        if (mkdtemp(szDir) == nullptr) return;
        m_strOwnFolder = folder = szDir;
        if (!BuildCommaDecimalLocale(folder)) return;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    m_bActive = std::setlocale(LC_NUMERIC, kLocaleName) != nullptr;
    if (!m_bActive) unsetenv("LOCPATH");
}

CCommaDecimalLocale::~CCommaDecimalLocale() {
    if (m_bActive) {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    if (!m_strOwnFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_strOwnFolder, ec);
    }
}

}  // namespace platform::testing
