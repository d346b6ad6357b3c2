/*
 * Answers a handful of Win32 registry calls for one key, the first processor's description, from
 * Linux system files. Opening the key reads the name and clock through the system probe and keeps
 * them in a heap object whose address is the handle. Queries copy from that object and do not read
 * the files again, and closing frees it. The set of open handles, guarded by one lock, decides
 * which handles are valid, so a handle is looked up there before it is dereferenced.
 */
#include <kv/base/LastError.h>
#include <kv/win32/Registry.h>
#include <kv/win32/SystemProbe.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

// What an open handle points to: the values as they stood when the key was opened. The two flags
// tell a missing value from an empty name or a zero clock, and a query for a missing one reports
// that it was not found.
struct HKEY__ {
    std::string strProcessorName;
    bool bHasName = false;
    DWORD nMhz = 0;
    bool bHasMhz = false;
};

namespace {

constexpr std::string_view kProcessorKey = "Hardware\\Description\\System\\CentralProcessor\\0";

std::mutex s_lock;
std::unordered_set<HKEY> s_openKeys;  // guarded by s_lock

// Folds only the ASCII letters, so the result does not depend on the locale; bytes above 0x7F must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    }
    return true;
}

// The value of the first "key<blanks>: value" line of /proc/cpuinfo; false when there is none.
bool CpuInfoField(const std::string& text, std::string_view key, std::string& value) {
    size_t nStart = 0;
    while (nStart < text.size()) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string_view line(text.data() + nStart, nEnd - nStart);
        // Moved on before the checks below, so that each continue goes to the next line instead of
        // looping on this one.
        nStart = nEnd + 1;
        const size_t nColon = line.find(':');
        if (nColon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, nColon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        // The whole name must match once its padding is gone: "model name\t: X" is found by "model
        // name", while a plain "model" line is passed over.
        if (name != key) continue;
        std::string_view v = line.substr(nColon + 1);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
        value.assign(v);
        return true;
    }
    return false;
}

// A whole decimal number at the start of text (blanks before it allowed); false when none, or
// beyond nMax.
bool LeadingNumber(const std::string& text, uint64_t nMax, uint64_t& n) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked after each digit, so n is at most nMax before the next multiplication. With the
        // limits used here, n * 10 + 9 stays far inside 64 bits however long the run of digits is.
        if (n > nMax) return false;
    }
    return true;
}

}  // namespace

// Only the processor key under HKEY_LOCAL_MACHINE opens, in any letter case. A field that cannot
// be found does not fail the call; it is left unset, and only an unreadable /proc/cpuinfo does.
// The caller owns the handle and gives it back with RegCloseKey.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!lpSubKey || !phkResult) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (hKey != HKEY_LOCAL_MACHINE || !EqualsIgnoringCase(lpSubKey, kProcessorKey))
        return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    platform::ISystemProbe& probe = platform::GetSystemProbe();
    std::string cpuinfo;
    if (!probe.ReadSystemFile("/proc/cpuinfo", cpuinfo)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    auto pKey = std::make_unique<HKEY__>();
    pKey->bHasName = CpuInfoField(cpuinfo, "model name", pKey->strProcessorName);
    // The highest clock: under frequency scaling "cpu MHz" shows the present, often idle, one.
    std::string text;
    uint64_t n = 0;
    // The file holds kHz: "3600000" gives 3600 MHz. The upper limit makes the quotient fit a
    // DWORD, and anything under 1000 would round to 0 MHz, so it falls through to /proc/cpuinfo.
    if (probe.ReadSystemFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", text) &&
        LeadingNumber(text, 0xFFFFFFFFull * 1000u, n) && n >= 1000) {
        pKey->nMhz = static_cast<DWORD>(n / 1000u);  // kHz
        pKey->bHasMhz = true;
    } else if (CpuInfoField(cpuinfo, "cpu MHz", text) && LeadingNumber(text, 0xFFFFFFFFull, n)) {
        // The digits stop at the decimal point, so "2400.123" gives 2400.
        pKey->nMhz = static_cast<DWORD>(n);
        pKey->bHasMhz = true;
    }
    std::lock_guard lock(s_lock);
    *phkResult = pKey.release();
    s_openKeys.insert(*phkResult);
    return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
    // Held until the value is copied, so that a RegCloseKey on another thread cannot free the key
    // in the middle.
    std::lock_guard lock(s_lock);
    if (!s_openKeys.count(hKey)) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    if (lpData && !lpcbData) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    const std::string_view name = lpValueName ? lpValueName : "";
    DWORD nType = REG_NONE;
    BYTE bytes[4];
    const BYTE* pSource = nullptr;
    DWORD nBytes = 0;
    if (EqualsIgnoringCase(name, "ProcessorNameString") && hKey->bHasName) {
        nType = REG_SZ;
        pSource = reinterpret_cast<const BYTE*>(hKey->strProcessorName.c_str());
        // The size of a REG_SZ value counts its terminator: a name of 10 characters reports 11
        // bytes.
        nBytes = static_cast<DWORD>(hKey->strProcessorName.size() + 1);
    } else if (EqualsIgnoringCase(name, "~MHz") && hKey->bHasMhz) {
        nType = REG_DWORD;
        std::memcpy(bytes, &hKey->nMhz, sizeof bytes);
        pSource = bytes;
        nBytes = sizeof bytes;
    } else {
        return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    if (lpType) *lpType = nType;
    // Without a data buffer this is a size query: it succeeds and stores only the type and the
    // size needed.
    if (!lpData) {
        if (lpcbData) *lpcbData = nBytes;
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    }
    // A short buffer is left untouched, and the size needed goes back so that the caller can
    // retry.
    if (*lpcbData < nBytes) {
        *lpcbData = nBytes;
        return static_cast<LSTATUS>(ERROR_MORE_DATA);
    }
    std::memcpy(lpData, pSource, nBytes);
    *lpcbData = nBytes;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS RegCloseKey(HKEY hKey) {
    std::lock_guard lock(s_lock);
    // Erasing first makes a second close of the same handle fail here instead of deleting the
    // object twice.
    if (s_openKeys.erase(hKey) == 0) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    delete hKey;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
}

// Never deletes anything: the processor key is reported as protected and other names as missing.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    bool bProcessorKey = hKey == HKEY_LOCAL_MACHINE && EqualsIgnoringCase(lpSubKey, kProcessorKey);
    // An empty subkey names the key behind the handle itself, which is the processor key when the
    // handle is open.
    if (!bProcessorKey && *lpSubKey == '\0') {
        std::lock_guard lock(s_lock);
        bProcessorKey = s_openKeys.count(hKey) > 0;
    }
    return static_cast<LSTATUS>(bProcessorKey ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
}
