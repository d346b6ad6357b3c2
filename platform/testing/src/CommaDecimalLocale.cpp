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
    if (IsBuilt(folder)) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Another test run may be reading the locale: it is compiled into a folder of this call's own
    // and renamed into place whole, never rewritten where a reader may be loading it.
    std::string fresh = folder + "/" + kLocaleName + ".XXXXXX";
    if (mkdtemp(fresh.data()) == nullptr) return false;
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + fresh + "' >/dev/null 2>&1";
    // localedef warns with a non-zero status on some systems and still writes the locale: what it
    // left counts.
    if (std::system(cmd.c_str()) == 0 || std::filesystem::exists(fresh + "/LC_NUMERIC", ec))
        std::filesystem::rename(fresh, folder + "/" + kLocaleName, ec);
    // A failed rename leaves a locale another run placed meanwhile; ours goes either way then.
    std::filesystem::remove_all(fresh, ec);
    return IsBuilt(folder);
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
