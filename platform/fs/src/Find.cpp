/*
 * Lists a folder by wildcard behind the Windows find calls. FindFirstFileA splits the path into
 * folder and pattern, reads all matching entries at once, sorts them and hands out the first;
 * FindNextFileA then walks that stored list. Files made or deleted after the start therefore do
 * not change a running search. The handle is a pointer to the heap object holding the list, owned
 * by the caller until FindClose.
 */
#include <kv/base/LastError.h>
#include <kv/fs/Find.h>

#include "PathInternal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

FILETIME ToFileTime(int64_t nSeconds, int64_t nNanoseconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    // One tick is 100 ns, so a second has 10,000,000 and the nanoseconds are divided by 100,
    // dropping the rest. Unix time 0 becomes 116444736000000000 ticks.
    const uint64_t ticks = static_cast<uint64_t>(nSeconds + kSecondsFrom1601To1970) * 10000000ULL +
                           static_cast<uint64_t>(nNanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// One search: the matching entries, read and sorted when it starts.
struct CFindSearch {
    static constexpr uint32_t kMagic = 0x464E4453;  // tells our handles from stray pointers
    uint32_t m_nMagic = kMagic;
    std::vector<WIN32_FIND_DATAA> m_entries;
    // Index of the entry FindNextFileA returns next; it equals the list's size once the search is
    // used up.
    std::size_t m_nNext = 0;
};

bool IsSearch(HANDLE h) {
    // Null and INVALID_HANDLE_VALUE are ruled out before the magic number is read through the
    // pointer, so the result of a failed FindFirstFileA is rejected without touching memory.
    return h && h != INVALID_HANDLE_VALUE && static_cast<CFindSearch*>(h)->m_nMagic == CFindSearch::kMagic;
}

bool FillEntry(const std::string& folder, const char* name, WIN32_FIND_DATAA& data) {
    const std::size_t nLength = std::strlen(name);
    // A name needs room for its terminating zero, so the longest one accepted is one byte shorter
    // than the field.
    if (nLength >= sizeof data.cFileName) return false;
    struct stat st;
    if (::stat((folder + "/" + name).c_str(), &st) != 0) return false;  // vanished or a dangling link
    data = WIN32_FIND_DATAA{};
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftLastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    data.ftCreationTime = data.ftLastWriteTime;
    data.ftLastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    // The size is split into two 32-bit halves: 5368709120 bytes (5 GiB) give high 1 and low
    // 1073741824.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::memcpy(data.cFileName, name, nLength + 1);
    return true;
}

}  // namespace

HANDLE FindFirstFileA(const char* lpFileName, WIN32_FIND_DATAA* lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    platform::fs::detail::WinPath path;
    if (!platform::fs::detail::Parse(lpFileName, path)) return INVALID_HANDLE_VALUE;
    if (path.parts.empty()) {  // "Z:\" names no entry to look for
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Taken literally, "*.*" would demand a dot in the name; as "*" it also finds names without
    // one.
    const std::string pattern = path.parts.back() == "*.*" ? std::string("*") : path.parts.back();
    path.parts.pop_back();
    // Judged after the pattern is removed: "Z:\*" leaves no parts and so searches a drive root.
    const bool bAtRoot = path.parts.empty();
    // Only the folder is matched against the disk, as the pattern is no real name.
    if (!platform::fs::detail::MatchCase(path)) return INVALID_HANDLE_VALUE;
    const std::string folder = platform::fs::detail::ToNativeString(path);

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_unique<CFindSearch>();
    while (const dirent* entry = ::readdir(dir)) {
        const bool bDots = std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
        if (bDots && bAtRoot) continue;
        if (!platform::fs::detail::MatchesWildcard(pattern, entry->d_name)) continue;
        WIN32_FIND_DATAA data;
        // An entry that cannot be described is left out and the search goes on.
        if (FillEntry(folder, entry->d_name, data)) search->m_entries.push_back(data);
    }
    ::closedir(dir);
    if (search->m_entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->m_entries.begin(), search->m_entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
                  const int n = platform::fs::detail::CompareIgnoringCase(a.cFileName, b.cFileName);
                  // Names that differ only in case compare equal above, so the bytes decide:
                  // "A.txt" comes before "a.txt". Without this their order could vary between
                  // runs.
                  return n != 0 ? n < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *lpFindFileData = search->m_entries[0];
    search->m_nNext = 1;
    // Ownership passes to the caller here; on the earlier returns the unique_ptr frees the search.
    return search.release();
}

BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData) {
    if (!IsSearch(hFindFile) || !lpFindFileData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CFindSearch* search = static_cast<CFindSearch*>(hFindFile);
    // The index does not move at the end, so further calls keep failing the same way.
    if (search->m_nNext >= search->m_entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = search->m_entries[search->m_nNext++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!IsSearch(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CFindSearch* search = static_cast<CFindSearch*>(hFindFile);
    search->m_nMagic = 0;
    delete search;
    return TRUE;
}
