// Settings are taken once: a snapshot of the KV_* environment variables and the [Settings]
// section of platform.ini beside the executable. After that the table never changes, so readers
// on any thread need no lock.
#include <kv/base/Config.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern char** environ;

namespace {

constexpr std::size_t kMaxIniBytes = 1u << 20;  // a settings file is a few lines; refuse anything huge

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

std::string UpperCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

// Calls fn(key, value) for each key line of [Settings], in file order.
template <class Fn>
void ForEachSettingsLine(std::string_view text, Fn fn) {
    bool bInSettings = false;
    while (!text.empty()) {
        std::size_t nEnd = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(nEnd == std::string_view::npos ? text.size() : nEnd + 1);
        line = Trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t nClose = line.find(']');
            bInSettings = nClose != std::string_view::npos &&
                          EqualsNoCase(Trim(line.substr(1, nClose - 1)), "Settings");
            continue;
        }
        const std::size_t nEq = line.find('=');
        if (!bInSettings || nEq == std::string_view::npos) continue;
        fn(Trim(line.substr(0, nEq)), Trim(line.substr(nEq + 1)));
    }
}

// Native path of platform.ini beside the executable, or "" when the executable is unknown.
std::string IniPathBesideExecutable() {
    char szExe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    if (n <= 0) return {};
    std::string path(szExe, static_cast<std::size_t>(n));
    const std::size_t nSlash = path.rfind('/');
    if (nSlash == std::string::npos) return {};
    path.resize(nSlash + 1);
    path += "platform.ini";
    return path;
}

std::string ReadSmallFile(const std::string& path) {
    std::string bytes;
    if (path.empty()) return bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < kMaxIniBytes) bytes.append(buf, n);
    std::fclose(f);
    if (bytes.size() > kMaxIniBytes) bytes.clear();
    return bytes;
}

struct CSettingsTable {
    std::map<std::string, std::string, std::less<>> m_env;  // exact names, as the environment is
    std::map<std::string, std::string, std::less<>> m_ini;  // upper-cased keys: INI keys ignore case
};

const CSettingsTable& Settings() {
    // Built on first use and kept for the process; never written afterwards.
    static const CSettingsTable* s_pTable = [] {
        auto* pTable = new CSettingsTable;
        for (char** pp = environ; pp && *pp; ++pp) {
            std::string_view entry(*pp);
            const std::size_t nEq = entry.find('=');
            if (nEq != std::string_view::npos && entry.substr(0, 3) == "KV_")
                pTable->m_env.emplace(std::string(entry.substr(0, nEq)), std::string(entry.substr(nEq + 1)));
        }
        const std::string ini = ReadSmallFile(IniPathBesideExecutable());
        ForEachSettingsLine(ini, [&](std::string_view key, std::string_view value) {
            pTable->m_ini.emplace(UpperCopy(key), std::string(value));  // emplace keeps the first
        });
        return pTable;
    }();
    return *s_pTable;
}

}  // namespace

const char* platform::GetSetting(const char* szName, const char* szDefault) {
    if (!szName) return szDefault;
    const CSettingsTable& table = Settings();
    if (auto it = table.m_env.find(std::string_view(szName)); it != table.m_env.end())
        return it->second.c_str();
    if (auto it = table.m_ini.find(UpperCopy(szName)); it != table.m_ini.end()) return it->second.c_str();
    return szDefault;
}

int platform::GetSettingInt(const char* szName, int nDefault) {
    return ParseSettingInt(GetSetting(szName, nullptr), nDefault);
}

int platform::ParseSettingInt(const char* szValue, int nDefault) {
    if (!szValue || !*szValue) return nDefault;
    errno = 0;
    char* pEnd = nullptr;
    const long nValue = std::strtol(szValue, &pEnd, 10);
    if (errno != 0 || *pEnd != '\0' || nValue < INT_MIN || nValue > INT_MAX) return nDefault;
    return static_cast<int>(nValue);
}

bool platform::FindIniSetting(std::string_view text, std::string_view name, std::string& value) {
    bool bFound = false;
    ForEachSettingsLine(text, [&](std::string_view key, std::string_view v) {
        if (!bFound && EqualsNoCase(key, name)) {
            value.assign(v);
            bFound = true;
        }
    });
    return bFound;
}
