/*
 * Reports where the executable lies, as a Windows path, and derives the installation's root from
 * it. Both public queries go through ModulePath, which prefers the path set for tests and
 * otherwise reads the /proc/self/exe link afresh on each call.
 */
#include <kv/base/LastError.h>
#include <kv/fs/Module.h>
#include <kv/fs/Path.h>

#include <unistd.h>

#include <strings.h>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The test seam: empty means "ask /proc/self/exe". Never destroyed, so a test tree removed at
// exit can still reset it.
struct COverride {
    std::mutex m_lock;
    std::string m_strPath;
};
COverride& Override() {
    static COverride* s_pOverride = new COverride;
    return *s_pOverride;
}

std::string ModulePath() {
    {
        COverride& seam = Override();
        // The path is copied out under the lock, so a setter in another thread cannot change it
        // midway.
        std::lock_guard<std::mutex> lock(seam.m_lock);
        if (!seam.m_strPath.empty()) return seam.m_strPath;
    }
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the length it returned marks the end.
    return platform::fs::NativeToWindows(std::string_view(buffer, static_cast<std::size_t>(n)));
}

}  // namespace

void platform::fs::SetModuleFileNameForTests(const char* win) {
    COverride& seam = Override();
    std::lock_guard<std::mutex> lock(seam.m_lock);
    seam.m_strPath = win ? win : "";
}

DWORD GetModuleFileNameA(HMODULE hModule, char* lpFilename, DWORD nSize) {
    if (hModule != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);  // only the executable itself is known
        return 0;
    }
    const std::string path = ModulePath();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path of 10 characters needs nSize 11. With 10, nine characters and the zero are written
    // and 10 is returned.
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

bool platform::fs::GetInstallationRoot(std::string& win) {
    std::string path = ModulePath();
    std::size_t nSlash = path.rfind('\\');
    if (path.empty() || nSlash == std::string::npos) return false;
    path.resize(nSlash);
    nSlash = path.rfind('\\');
    // "Z:\Game\System" becomes "Z:\Game". A "System" folder directly under the drive, with its
    // separator at index 2, is kept, as cutting it would leave a bare "Z:".
    if (nSlash != std::string::npos && nSlash > 2 && strcasecmp(path.c_str() + nSlash + 1, "System") == 0)
        path.resize(nSlash);
    win = path;
    return true;
}
