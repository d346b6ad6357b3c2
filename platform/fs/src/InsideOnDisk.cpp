/*
 * Decides whether a path stays inside a folder on disk by comparing real locations with all links
 * followed. A path that does not exist yet is judged by its nearest existing ancestor.
 */
#include <kv/fs/InsideOnDisk.h>
#include <kv/fs/Path.h>

#include "PathInternal.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace platform::fs {

std::string detail::RealNativePath(const std::string& native) {
    char* szReal = ::realpath(native.c_str(), nullptr);
    if (szReal == nullptr) return {};
    std::string real(szReal);
    ::free(szReal);
    return real;
}

bool IsReachedInside(const char* szFolder, const char* szPath) {
    std::string nativeFolder;
    std::string native;
    if (!szFolder || !szPath || !Resolve(szFolder, nativeFolder) || !Resolve(szPath, native)) return false;
    const std::string realFolder = detail::RealNativePath(nativeFolder);
    if (realFolder.empty()) return false;
    // Climb to the deepest part that exists; what is missing will be made below it.
    std::string existing = native;
    struct stat st;
    // lstat counts a dangling link as existing, so the climb stops there instead of passing over
    // it.
    while (::lstat(existing.c_str(), &st) != 0) {
        const std::size_t nSlash = existing.find_last_of('/');
        if (nSlash == std::string::npos || nSlash == 0) return false;
        existing.resize(nSlash);
    }
    const std::string real = detail::RealNativePath(existing);  // a dangling link gives none
    if (real.empty()) return false;
    // Allowed only after a climb, when the missing entry would be made below the folder.
    if (real == realFolder) return existing != native;  // never the folder itself
    // With the slash, "/srv/app2" does not match the folder "/srv/app".
    const std::string prefix = realFolder == "/" ? realFolder : realFolder + "/";
    return real.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace platform::fs
