#include <kv/base/LastError.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>

#include "PathInternal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <unordered_map>

namespace platform::fs {
namespace detail {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsMapped(char cDrive) {
    return cDrive == 'Z' || cDrive == 'C';
}

bool Fail(DWORD dwError) {
    SetLastError(dwError);
    return false;
}

// Appends the components of rest to parts, folding "." and "..". False when ".." would climb
// above the drive root.
bool AppendComponents(std::string_view rest, std::vector<std::string>& parts) {
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i])) ++i;
        std::size_t end = i;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view part = rest.substr(i, end - i);
        i = end;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
    return true;
}

// Ambiguous names are logged once per path, so a game asking every frame does not flood stderr.
// Never destroyed, so a lookup from another object's destructor at exit stays safe.
struct CReported {
    std::mutex m_lock;
    std::set<std::string> m_paths;
};
CReported& Reported() {
    static CReported* s_pReported = new CReported;
    return *s_pReported;
}

void ReportAmbiguous(const std::string& folder, std::string_view name) {
    // One report per folder and name, whatever case the name is asked in.
    const std::string key = folder + "/" + FoldCase(name);
    CReported& reported = Reported();
    std::lock_guard<std::mutex> lock(reported.m_lock);
    if (reported.m_paths.insert(key).second) {
        std::fprintf(stderr, "platform: \"%s/%.*s\" matches several names that differ only in case\n",
                     folder.c_str(), static_cast<int>(name.size()), name.data());
    }
}

bool Exists(const std::string& native) {
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// Folder listings kept for case-insensitive lookups. An entry is used only while the folder's
// inode and modification time are unchanged, and only when that time was at least a second old
// when the listing was read: file system clocks are coarse, so a file added in the same tick as
// the listing would leave the time unchanged. Files made by tests or other programs are never missed.
class CListingCache {
public:
    enum class Result { kFolderMissing, kListed };

    // Copies into names every entry of folder that equals name ignoring case.
    Result FindIgnoringCase(const std::string& folder, std::string_view name,
                            std::vector<std::string>& names) {
        names.clear();
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Result::kFolderMissing;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto it = m_listings.find(folder);
            if (it != m_listings.end() && it->second.IsCurrent(st)) {
                Collect(it->second.m_names, name, names);
                return Result::kListed;
            }
        }
        timespec started{};
        ::clock_gettime(CLOCK_REALTIME, &started);
        CListing listing;
        listing.m_nDevice = st.st_dev;
        listing.m_nInode = st.st_ino;
        listing.m_nSeconds = st.st_mtim.tv_sec;
        listing.m_nNanoseconds = st.st_mtim.tv_nsec;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return Result::kFolderMissing;
        while (const dirent* entry = ::readdir(dir)) listing.m_names.emplace_back(entry->d_name);
        ::closedir(dir);
        Collect(listing.m_names, name, names);
        if (started.tv_sec - st.st_mtim.tv_sec >= 2) {  // whole seconds apart: at least one second old
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_listings.size() >= kMaxFolders) m_listings.clear();
            m_listings[folder] = std::move(listing);
        }
        return Result::kListed;
    }

private:
    static constexpr std::size_t kMaxFolders = 4096;

    struct CListing {
        dev_t m_nDevice = 0;
        ino_t m_nInode = 0;
        time_t m_nSeconds = 0;
        long m_nNanoseconds = 0;
        std::vector<std::string> m_names;

        bool IsCurrent(const struct stat& st) const {
            return st.st_dev == m_nDevice && st.st_ino == m_nInode && st.st_mtim.tv_sec == m_nSeconds &&
                   st.st_mtim.tv_nsec == m_nNanoseconds;
        }
    };

    static void Collect(const std::vector<std::string>& all, std::string_view name,
                        std::vector<std::string>& out) {
        for (const std::string& entry : all)
            if (EqualsIgnoreCase(entry, name)) out.push_back(entry);
    }

    std::mutex m_lock;
    std::unordered_map<std::string, CListing> m_listings;
};

// Never destroyed, so lookups from other objects' destructors at exit stay safe.
CListingCache& Listings() {
    static CListingCache* s_pCache = new CListingCache;
    return *s_pCache;
}

}  // namespace

std::string DriveRoot(char cDrive) {
    if (cDrive != 'C') return std::string();
    std::string root;
    if (const char* set = std::getenv("KV_DRIVE_C"); set && *set) {
        root = set;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        root = std::string(xdg) + "/korvane/drive_c";
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        root = std::string(home) + "/.local/share/korvane/drive_c";
    } else {
        root = "/tmp/korvane/drive_c";
    }
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

bool Parse(std::string_view win, WinPath& out) {
    if (win.find('\0') != std::string_view::npos) return Fail(ERROR_PATH_NOT_FOUND);
    if (win.size() > kMaxWindowsPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    if (win.empty()) return Fail(ERROR_PATH_NOT_FOUND);

    // The thread's directory is always stored absolute and folded ("Z:\a\b").
    const std::string current = GetThreadDirectory();
    WinPath base;
    if (current.size() >= 2 && IsAsciiLetter(current[0]) && current[1] == ':') {
        base.cDrive = AsciiUpper(current[0]);
        if (!AppendComponents(std::string_view(current).substr(2), base.parts)) base.parts.clear();
    }

    WinPath result;
    std::string_view rest = win;
    if (win.size() >= 2 && IsAsciiLetter(win[0]) && win[1] == ':') {
        result.cDrive = AsciiUpper(win[0]);
        if (!IsMapped(result.cDrive)) return Fail(ERROR_PATH_NOT_FOUND);
        rest = win.substr(2);
        // "C:name" is relative to the current folder when that is on C:, else to C:'s root.
        if ((rest.empty() || !IsSeparator(rest[0])) && result.cDrive == base.cDrive)
            result.parts = base.parts;
    } else if (IsSeparator(win[0])) {
        result.cDrive = base.cDrive;
    } else {
        result = base;
    }
    if (!AppendComponents(rest, result.parts)) return Fail(ERROR_PATH_NOT_FOUND);
    if (ToWindowsString(result).size() > kMaxWindowsPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    out = std::move(result);
    return true;
}

std::string ToNativeString(const WinPath& path) {
    std::string native = DriveRoot(path.cDrive);
    for (const std::string& part : path.parts) {
        native += '/';
        native += part;
    }
    if (native.empty()) native = "/";
    return native;
}

std::string ToWindowsString(const WinPath& path) {
    std::string win{path.cDrive, ':', '\\'};
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        if (i > 0) win += '\\';
        win += path.parts[i];
    }
    return win;
}

bool MatchCase(WinPath& path) {
    std::string folder = DriveRoot(path.cDrive);
    if (Exists(ToNativeString(path))) return true;  // the exact spelling exists: nothing to match
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        std::string& part = path.parts[i];
        const std::string exact = folder + "/" + part;
        if (Exists(exact)) {
            folder = exact;
            continue;
        }
        std::vector<std::string> matches;
        if (Listings().FindIgnoringCase(folder.empty() ? "/" : folder, part, matches) ==
            CListingCache::Result::kFolderMissing)
            return true;  // the folder is missing: the rest keeps the case given
        const std::size_t nMatches = matches.size();
        if (nMatches == 0) return true;  // a new name keeps its case, and so does everything below it
        if (nMatches > 1) {
            ReportAmbiguous(folder, part);
            return Fail(ERROR_INVALID_NAME);
        }
        part = matches[0];
        folder += "/" + part;
    }
    return true;
}

bool ResolveToNative(const char* win, std::string& native) {
    if (!win) return Fail(ERROR_PATH_NOT_FOUND);
    WinPath path;
    if (!Parse(win, path) || !MatchCase(path)) return false;
    native = ToNativeString(path);
    return true;
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EXDEV:
            return 17;  // ERROR_NOT_SAME_DEVICE
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace detail

DWORD LastErrorFromErrno(int err) {
    return detail::ErrorFromErrno(err);
}

bool ToNative(std::string_view win, std::string& native) {
    detail::WinPath path;
    if (!detail::Parse(win, path)) return false;
    native = detail::ToNativeString(path);
    return true;
}

bool ToNative(const char* win, std::string& native) {
    if (!win) return detail::Fail(ERROR_PATH_NOT_FOUND);
    return ToNative(std::string_view(win), native);
}

bool Resolve(std::string_view win, std::string& native) {
    detail::WinPath path;
    if (!detail::Parse(win, path) || !detail::MatchCase(path)) return false;
    native = detail::ToNativeString(path);
    return true;
}

bool Resolve(const char* win, std::string& native) {
    if (!win) return detail::Fail(ERROR_PATH_NOT_FOUND);
    return Resolve(std::string_view(win), native);
}

bool ToAbsoluteWindows(std::string_view win, std::string& absolute) {
    detail::WinPath path;
    if (!detail::Parse(win, path)) return false;
    absolute = detail::ToWindowsString(path);
    return true;
}

std::string NativeToWindows(std::string_view native) {
    std::string win = "Z:";
    for (char c : native) win += (c == '/') ? '\\' : c;
    if (win.size() == 2) win += '\\';
    while (win.size() > 3 && win.back() == '\\') win.pop_back();
    return win;
}

bool IsInside(const char* folder, const char* path) {
    if (!folder || !path || !*path) return false;
    detail::WinPath base;
    if (!detail::Parse(folder, base)) return false;
    std::string_view rest = path;
    if (rest.find('\0') != std::string_view::npos) return false;
    detail::WinPath target;
    const bool bRooted = detail::IsSeparator(rest[0]) || (rest.size() >= 2 && rest[1] == ':');
    if (bRooted) {
        if (!detail::Parse(rest, target)) return false;
    } else {
        // Relative to folder: every ".." is folded against folder, so climbing out shows.
        target = base;
        if (!detail::AppendComponents(rest, target.parts)) return false;
    }
    if (target.cDrive != base.cDrive || target.parts.size() <= base.parts.size()) return false;
    // The one length rule of every path the layer resolves: a target past it names nothing the
    // layer will open, however it was given.
    if (detail::ToWindowsString(target).size() > kMaxWindowsPath) return false;
    for (std::size_t i = 0; i < base.parts.size(); ++i)
        if (!detail::EqualsIgnoreCase(base.parts[i], target.parts[i])) return false;
    return true;
}

}  // namespace platform::fs
