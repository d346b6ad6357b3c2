/*
 * Works out, without creating anything on disk, the nested cache paths for one installation and
 * the calling process. The install root is resolved to a native path and made canonical, then its
 * last component and a hash of the whole path name the folder under the user's cache home.
 */
#include <kv/fs/Path.h>
#include <kv/fs/UserCache.h>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::fs {
namespace {

// The folder the user's caches live in: $XDG_CACHE_HOME, else the home folder's ".cache".
bool CacheHome(std::string& folder) {
    if (const char* szXdg = std::getenv("XDG_CACHE_HOME"); szXdg != nullptr && szXdg[0] == '/') {
        folder = szXdg;
        return true;
    }
    const char* szHome = std::getenv("HOME");
    // Declared outside the block because pw_dir points into this buffer and szHome is still read
    // after the block ends.
    std::vector<char> buffer;
    if (szHome == nullptr || szHome[0] != '/') {
        const long nSize = sysconf(_SC_GETPW_R_SIZE_MAX);
        buffer.resize(nSize > 0 ? static_cast<std::size_t>(nSize) : 16384);
        passwd entry{};
        passwd* pFound = nullptr;
        // A user without an entry gives a return of 0 with pFound null, so both are checked.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &pFound) != 0 || pFound == nullptr ||
            pFound->pw_dir == nullptr || pFound->pw_dir[0] != '/')
            return false;
        szHome = pFound->pw_dir;
    }
    folder = szHome;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/.cache";
    return true;
}

}  // namespace

bool InstallationCacheFolder(const char* szInstallRoot, CUserCacheFolder& out) {
    std::string native;
    if (szInstallRoot == nullptr || !Resolve(szInstallRoot, native)) return false;
    char szCanonical[PATH_MAX];
    // Fails unless the folder exists; following links gives one installation the same hash by
    // whichever link it is reached.
    if (realpath(native.c_str(), szCanonical) == nullptr) return false;
    const std::string canonical = szCanonical;
    std::string home;
    if (!CacheHome(home)) return false;
    std::uint64_t nHash = 1469598103934665603ull;  // FNV-1a
    for (const char ch : canonical) nHash = (nHash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    std::string name = canonical.substr(canonical.rfind('/') + 1);
    if (name.empty()) name = "root";
    if (name.size() > 40)
        name.resize(40);  // the hash tells installations apart; the name only helps a reader
    static const char kHex[] = "0123456789abcdef";
    name += '-';
    // Highest digit first with zeros kept, so the name is at most 40 + 1 + 16 = 57 bytes.
    for (int nShift = 60; nShift >= 0; nShift -= 4) name += kHex[(nHash >> nShift) & 0xF];
    out.korvane = home + "/korvane";
    out.installation = out.korvane + "/" + name;
    out.process = out.installation + "/p" + std::to_string(getpid());
    return true;
}

}  // namespace platform::fs
