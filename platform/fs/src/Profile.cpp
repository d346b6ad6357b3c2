#include <kv/base/LastError.h>
#include <kv/fs/Profile.h>

#include "PathInternal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::fs::detail::EqualsIgnoreCase;

// Every INI call holds this lock from the first read to the last write, so a reader never sees a
// file half rewritten and two writers never lose each other's change.
std::mutex s_profileLock;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

struct CLine {
    std::size_t m_nBegin = 0;
    std::size_t m_nTextEnd = 0;  // before the line end
    std::size_t m_nEnd = 0;      // after the line end
};

struct CKey {
    std::string_view m_key;
    std::string_view m_value;
    std::size_t m_nLine = 0;
};

struct CSection {
    std::string_view m_name;
    std::size_t m_nHeaderLine = 0;
    std::size_t m_nLastEntryLine = 0;  // the header while the section has no key
    std::size_t m_nEndLine = 0;        // one past the section's last line
    std::vector<CKey> m_keys;
};

// The parsed view of one file's bytes; every string_view points into m_bytes.
struct CIniFile {
    std::string m_bytes;
    std::vector<CLine> m_lines;
    std::vector<CSection> m_sections;

    void Parse() {
        std::size_t i = 0;
        const std::size_t n = m_bytes.size();
        while (i < n) {
            CLine line;
            line.m_nBegin = i;
            while (i < n && m_bytes[i] != '\r' && m_bytes[i] != '\n') ++i;
            line.m_nTextEnd = i;
            if (i < n && m_bytes[i] == '\r') ++i;
            if (i < n && m_bytes[i] == '\n' && (i == line.m_nTextEnd || m_bytes[i - 1] == '\r')) ++i;
            line.m_nEnd = i;
            m_lines.push_back(line);
        }
        for (std::size_t l = 0; l < m_lines.size(); ++l) {
            std::string_view text(m_bytes.data() + m_lines[l].m_nBegin,
                                  m_lines[l].m_nTextEnd - m_lines[l].m_nBegin);
            text = text.substr(0, text.find('\0'));  // a NUL ends the line's text
            text = Trim(text);
            if (!text.empty() && text.front() == '[') {
                if (!m_sections.empty()) m_sections.back().m_nEndLine = l;
                CSection section;
                std::string_view name = text.substr(1);
                name = name.substr(0, name.find(']'));  // no ']': the name runs to the line's end
                section.m_name = Trim(name);
                section.m_nHeaderLine = l;
                section.m_nLastEntryLine = l;
                m_sections.push_back(section);
                continue;
            }
            const std::size_t eq = text.find('=');
            if (eq == std::string_view::npos || m_sections.empty()) continue;  // junk, or above any section
            CKey key;
            key.m_key = Trim(text.substr(0, eq));
            if (key.m_key.empty()) continue;
            key.m_value = Unquote(Trim(text.substr(eq + 1)));
            key.m_nLine = l;
            m_sections.back().m_keys.push_back(key);
            m_sections.back().m_nLastEntryLine = l;
        }
        if (!m_sections.empty()) m_sections.back().m_nEndLine = m_lines.size();
    }

    CSection* FindSection(std::string_view name) {
        for (CSection& s : m_sections)
            if (EqualsIgnoreCase(s.m_name, name)) return &s;
        return nullptr;
    }
};

const CKey* FindKey(const CSection& section, std::string_view name) {
    for (const CKey& k : section.m_keys)
        if (EqualsIgnoreCase(k.m_key, name)) return &k;
    return nullptr;
}

// Why a file could not be read whole; the last error is set for kFailed.
enum class EReadResult { kRead, kMissing, kFailed };

// Reads the whole file. Only a file that does not exist (ENOENT) is kMissing; one that exists but
// cannot be opened or read to its end (permission, I/O error, a folder, a short read) is kFailed,
// so a writer never mistakes a player's file it cannot see for an empty one.
EReadResult ReadWhole(const std::string& native, std::string& bytes, struct stat& info) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return EReadResult::kMissing;
        SetLastError(platform::fs::detail::ErrorFromErrno(errno));
        return EReadResult::kFailed;
    }
    auto fail = [&](DWORD nError) {
        ::close(fd);
        bytes.clear();
        SetLastError(nError);
        return EReadResult::kFailed;
    };
    if (::fstat(fd, &info) != 0) return fail(platform::fs::detail::ErrorFromErrno(errno));
    if (!S_ISREG(info.st_mode)) return fail(ERROR_ACCESS_DENIED);
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(platform::fs::detail::ErrorFromErrno(errno));
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    // Fewer bytes than the file holds: the rest could not be read, and writing would drop it.
    if (static_cast<off_t>(bytes.size()) < info.st_size) return fail(ERROR_READ_FAULT);
    ::close(fd);
    return EReadResult::kRead;
}

// The file a write must replace: native itself, or the last target of the symbolic links it is
// reached through (which need not exist yet). False with the last error for a loop or an
// unreadable link.
bool FollowLinks(const std::string& native, std::string& target) {
    target = native;
    for (int nHops = 0; nHops < 40; ++nHops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno == ENOENT) return true;
            SetLastError(platform::fs::detail::ErrorFromErrno(errno));
            return false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        char link[4096];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0 || n >= static_cast<ssize_t>(sizeof link)) {
            SetLastError(n < 0 ? platform::fs::detail::ErrorFromErrno(errno) : ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        std::string next(link, static_cast<std::size_t>(n));
        if (next.empty() || next.front() != '/') {
            const std::size_t slash = target.rfind('/');
            next = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        }
        target = std::move(next);
    }
    SetLastError(platform::fs::detail::ErrorFromErrno(ELOOP));
    return false;
}

// Writes through a temporary file beside the target and renames it over the old one, so a crash
// or a full disk never leaves a half-written INI behind. The new file keeps the old one's mode
// and owner; a file written for the first time gets 0644 less the umask.
bool WriteWhole(const std::string& target, const std::string& bytes, const struct stat* pOld) {
    std::string temp;
    int fd = -1;
    for (int nTry = 0; fd < 0 && nTry < 100; ++nTry) {
        temp = target + ".new" + std::to_string(::getpid()) + "-" + std::to_string(nTry);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::fs::detail::ErrorFromErrno(errno));
        return false;
    }
    if (pOld) {
        if (::geteuid() == 0) (void)!::fchown(fd, pOld->st_uid, pOld->st_gid);
        (void)::fchmod(fd, pOld->st_mode & 07777);
    }
    std::size_t nDone = 0;
    while (nDone < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + nDone, bytes.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetLastError(platform::fs::detail::ErrorFromErrno(n < 0 ? errno : ENOSPC));
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        nDone += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        SetLastError(platform::fs::detail::ErrorFromErrno(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

DWORD CopyString(std::string_view text, char* buffer, DWORD nSize) {
    const std::size_t n = std::min<std::size_t>(text.size(), nSize - 1);
    if (n > 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names each followed by a zero, and a second zero after the last; a list cut short ends with two
// zeros and reports nSize - 2.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD nSize) {
    std::string list;
    for (std::string_view name : names) {
        list.append(name);
        list.push_back('\0');
    }
    if (list.size() + 1 <= nSize) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (nSize < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), nSize - 2);
    buffer[nSize - 2] = '\0';
    buffer[nSize - 1] = '\0';
    return nSize - 2;
}

// For reads: a file that cannot be read gives the defaults, as a missing one does.
void LoadFile(const std::string& native, CIniFile& file) {
    struct stat info {};
    if (ReadWhole(native, file.m_bytes, info) != EReadResult::kRead) file.m_bytes.clear();
    file.Parse();
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                               char* lpReturnedString, DWORD nSize, const char* lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    std::string native;
    CIniFile file;
    std::lock_guard<std::mutex> lock(s_profileLock);
    if (lpFileName && platform::fs::detail::ResolveToNative(lpFileName, native)) LoadFile(native, file);

    if (!lpAppName) {
        std::vector<std::string_view> names;
        for (const CSection& s : file.m_sections) names.push_back(s.m_name);
        return CopyList(names, lpReturnedString, nSize);
    }
    const CSection* section = file.FindSection(lpAppName);
    if (!lpKeyName) {
        std::vector<std::string_view> names;
        if (section)
            for (const CKey& k : section->m_keys) names.push_back(k.m_key);
        return CopyList(names, lpReturnedString, nSize);
    }
    const CKey* key = section ? FindKey(*section, lpKeyName) : nullptr;
    if (key) return CopyString(key->m_value, lpReturnedString, nSize);
    std::string_view fallback = lpDefault ? lpDefault : "";
    while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyString(fallback, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, INT nDefault,
                           const char* lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    char value[64];
    // A marker no value can hold tells "missing" from "present but empty".
    static constexpr char kMissing[] = "\x01";
    GetPrivateProfileStringA(lpAppName, lpKeyName, kMissing, value, sizeof value, lpFileName);
    if (std::strcmp(value, kMissing) == 0) return static_cast<UINT>(nDefault);
    const char* p = value;
    while (IsBlank(*p)) ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+') bNegative = (*p++ == '-');
    uint32_t nResult = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        nResult = nResult * 10u + static_cast<uint32_t>(*p - '0');  // wraps like the 32-bit original
    return bNegative ? 0u - nResult : nResult;
}

BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                const char* lpFileName) {
    if (!lpAppName || !lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    std::lock_guard<std::mutex> lock(s_profileLock);
    if (!platform::fs::detail::ResolveToNative(lpFileName, native)) return FALSE;
    // Through a symbolic link the link's target is rewritten and the link stays.
    std::string target;
    if (!FollowLinks(native, target)) return FALSE;
    CIniFile file;
    struct stat old {};
    const EReadResult read = ReadWhole(target, file.m_bytes, old);
    if (read == EReadResult::kFailed) return FALSE;  // the file stays as it is
    file.Parse();
    const std::string& bytes = file.m_bytes;
    const std::string_view value = lpString ? std::string_view(lpString) : std::string_view();
    std::string out;

    CSection* section = file.FindSection(lpAppName);
    if (!section) {
        if (!lpKeyName || !lpString) return TRUE;  // nothing to delete
        out = bytes;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
        out += "[";
        out += lpAppName;
        out += "]\r\n";
        out += lpKeyName;
        out += "=";
        out += value;
        out += "\r\n";
    } else if (!lpKeyName) {
        const std::size_t from = file.m_lines[section->m_nHeaderLine].m_nBegin;
        const std::size_t to = section->m_nEndLine < file.m_lines.size()
                                   ? file.m_lines[section->m_nEndLine].m_nBegin
                                   : bytes.size();
        out = bytes.substr(0, from) + bytes.substr(to);
    } else if (const CKey* key = FindKey(*section, lpKeyName)) {
        const CLine& line = file.m_lines[key->m_nLine];
        if (!lpString) {
            out = bytes.substr(0, line.m_nBegin) + bytes.substr(line.m_nEnd);
        } else {
            out = bytes.substr(0, line.m_nBegin);
            out.append(key->m_key);  // the key keeps the spelling the file gave it
            out += "=";
            out += value;
            out += bytes.substr(line.m_nTextEnd);  // the line's own line end, then the rest
        }
    } else {
        if (!lpString) return TRUE;
        const CLine& after = file.m_lines[section->m_nLastEntryLine];
        out = bytes.substr(0, after.m_nEnd);
        if (after.m_nEnd == after.m_nTextEnd) out += "\r\n";  // the last line had no line end
        out += lpKeyName;
        out += "=";
        out += value;
        out += "\r\n";
        out += bytes.substr(after.m_nEnd);
    }
    return WriteWhole(target, out, read == EReadResult::kRead ? &old : nullptr) ? TRUE : FALSE;
}
