/*
 * Deletes a file, link or whole folder tree, but only below a given folder. The path must pass
 * twice: by name through IsInside, then on disk by comparing the real locations of the folder and
 * of the entry's parent.
 */
#include <kv/fs/DeleteTree.h>
#include <kv/fs/Path.h>

#include "PathInternal.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// An entry that is already gone counts as removed; -1 makes nftw stop the walk.
int RemoveEntry(const char* szPath, const struct stat*, int, struct FTW*) {
    // Post-order and physical: children go first, links are removed themselves.
    return ::remove(szPath) == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

namespace platform::fs {

bool DeleteTreeInside(const char* szFolder, const char* szPath) {
    if (szFolder == nullptr || szPath == nullptr || !IsInside(szFolder, szPath)) return false;
    std::string nativeFolder;
    std::string native;
    if (!Resolve(szFolder, nativeFolder) || !Resolve(szPath, native)) return false;
    struct stat st;
    // Nothing to delete is a success. lstat looks at a link itself, so a dangling one is still
    // found and removed.
    if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT;

    // The folder holding the entry must really lie in the given folder, whatever links lead there.
    const std::size_t nSlash = native.find_last_of('/');
    if (nSlash == std::string::npos) return false;
    const std::string realFolder = detail::RealNativePath(nativeFolder);
    const std::string realParent = detail::RealNativePath(nSlash == 0 ? "/" : native.substr(0, nSlash));
    if (realFolder.empty() || realParent.empty()) return false;
    // The added slash keeps "/a/bc" from passing as a child of "/a/b".
    if (realParent != realFolder && realParent.compare(0, realFolder.size() + 1, realFolder + "/") != 0) return false;

    if (!S_ISDIR(st.st_mode)) return ::unlink(native.c_str()) == 0 || errno == ENOENT;
    return ::nftw(native.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

}  // namespace platform::fs
