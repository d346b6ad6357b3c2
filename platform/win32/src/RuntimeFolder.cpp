#include <kv/base/Config.h>
#include <kv/win32/RuntimeFolder.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct COverride {
    std::mutex m_lock;
    std::string m_strFolder;
    bool m_bRefusalTold = false;  // the refused folder was reported (once per process)
};
COverride& Override() {
    static COverride* s_pOverride = new COverride;  // never destroyed: used from exit paths
    return *s_pOverride;
}

// True when the folder exists (made here if missing) as a real folder of ours closed to others.
bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    return (st.st_mode & 0077) == 0;
}

}  // namespace

std::string platform::GetRuntimeFolder() {
    std::string folder;
    {
        COverride& seam = Override();
        std::lock_guard lock(seam.m_lock);
        folder = seam.m_strFolder;
    }
    if (folder.empty()) folder = GetSetting("KV_RUNTIME_DIR", "");
    if (folder.empty()) {
        const char* szXdg = std::getenv("XDG_RUNTIME_DIR");
        if (szXdg && szXdg[0] == '/')
            folder = std::string(szXdg) + "/korvane";
        else
            folder = "/tmp/korvane-" + std::to_string(::getuid());
    }
    if (MakePrivateFolder(folder)) return folder;
    // Without the folder there is no single-instance lock: a second start runs beside the first
    // instead of raising it. Said once, with what to do about it.
    COverride& seam = Override();
    std::lock_guard lock(seam.m_lock);
    if (!seam.m_bRefusalTold) {
        seam.m_bRefusalTold = true;
        std::fprintf(
            stderr,
            "The runtime folder %s is not a folder of this user closed to others (mode 0700), so a second "
            "start of the program is not noticed and two copies can run side by side. Make it private "
            "(chmod 700 %s) or set KV_RUNTIME_DIR to a folder of your own with mode 0700.\n",
            folder.c_str(), folder.c_str());
    }
    return std::string();
}

void platform::SetRuntimeFolderForTests(const char* szNative) {
    COverride& seam = Override();
    std::lock_guard lock(seam.m_lock);
    seam.m_strFolder = szNative ? szNative : "";
}

std::string platform::RuntimeFilePath(const char* szName, const char* szSuffix) {
    if (!szName || !szName[0]) return std::string();
    const std::size_t nLength = std::strlen(szName);
    if (nLength > 200) return std::string();
    for (std::size_t i = 0; i < nLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(szName[i]);
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) return std::string();
    }
    if (std::strcmp(szName, ".") == 0 || std::strcmp(szName, "..") == 0) return std::string();
    const std::string folder = GetRuntimeFolder();
    if (folder.empty()) return std::string();
    return folder + "/" + szName + (szSuffix ? szSuffix : "");
}
