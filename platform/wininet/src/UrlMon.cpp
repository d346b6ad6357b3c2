/*
 * Downloads an http or https URL into a file with one blocking libcurl transfer. Body pieces go
 * through WriteBody into a CPartFile next to the target, which is renamed over the target only
 * after the transfer succeeded with a 2xx status. Every failure returns INET_E_DOWNLOAD_FAILURE
 * and leaves a file already at the target as it was, while the destructor removes the partial one.
 */
#include "CurlSetup.h"

#include <kv/base/Config.h>
#include <kv/fs/Path.h>
#include <kv/wininet/UrlMon.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::atomic<uint32_t> s_nTotalLimitMsForTests{0};

long LimitSeconds(const char* szName, int nDefault) {
    const int n = platform::GetSettingInt(szName, nDefault);
    // Zero and negative settings fall back to the default, since libcurl takes a timeout of 0 as
    // no limit at all.
    return n > 0 ? n : nDefault;
}

struct CEasyDeleter {
    void operator()(CURL* p) const noexcept { curl_easy_cleanup(p); }
};

// The temporary file the body goes into; removed unless Commit renamed it.
class CPartFile {
public:
    explicit CPartFile(const std::string& target) : m_strTarget(target) {
        // The same directory means the same file system, which rename in Commit needs. mkstemp
        // writes the real name over the X's in m_strPath, so chmod, rename and unlink see the
        // final name.
        m_strPath = target + ".part-XXXXXX";
        m_fd = mkstemp(m_strPath.data());
        m_bCreated = m_fd >= 0;
    }
    ~CPartFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (m_bCreated && !m_bCommitted) ::unlink(m_strPath.c_str());
    }
    CPartFile(const CPartFile&) = delete;
    CPartFile& operator=(const CPartFile&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] bool Write(const char* p, size_t n) {
        // Counts over all pieces and is checked before writing, so the size limit also holds when
        // the server announces no length.
        if (m_nBytes + n > platform::kMaxDownloadBytes) return false;
        while (n > 0) {
            const ssize_t w = ::write(m_fd, p, n);
            // An interrupted write is repeated; a short one moves p and n on, and the loop writes
            // the rest.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= static_cast<size_t>(w);
            m_nBytes += static_cast<uint64_t>(w);
        }
        return true;
    }
    [[nodiscard]] bool Commit() {
        const int fd = m_fd;
        // Cleared before the close, so the destructor cannot close the same number again, which
        // another thread may have been given by then.
        m_fd = -1;
        // close can report a write error that came late; the file is then not renamed, and the
        // destructor unlinks it.
        if (::close(fd) != 0) return false;
        // The temporary file is private to the user (mkstemp); the picture is an ordinary file.
        (void)::chmod(m_strPath.c_str(), 0644);
        if (::rename(m_strPath.c_str(), m_strTarget.c_str()) != 0) return false;
        m_bCommitted = true;
        return true;
    }

private:
    std::string m_strTarget;
    std::string m_strPath;
    int m_fd = -1;
    uint64_t m_nBytes = 0;
    // Kept apart from m_fd, because Commit resets m_fd before steps that can still fail and the
    // file must be unlinked then too.
    bool m_bCreated = false;
    bool m_bCommitted = false;
};

size_t WriteBody(char* p, size_t nSize, size_t nCount, void* pUser) {
    auto* pFile = static_cast<CPartFile*>(pUser);
    const size_t n = nSize * nCount;
    return pFile->Write(p, n) ? n : 0;  // anything else makes libcurl abort the transfer
}

// The prefixes must be given in lower case, as only the URL's bytes are folded. The cast is needed
// because tolower is undefined for negative char values.
bool IsHttpUrl(const char* szURL) {
    const std::string url(szURL);
    auto starts = [&](const char* prefix) {
        const size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

HRESULT URLDownloadToFileA(void*, LPCSTR szURL, LPCSTR szFileName, DWORD, void*) {
    if (!szURL || !szFileName || !IsHttpUrl(szURL)) return INET_E_DOWNLOAD_FAILURE;
    std::string target;
    if (!platform::fs::Resolve(szFileName, target)) return INET_E_DOWNLOAD_FAILURE;
    if (!platform::wininet::EnsureCurl()) return INET_E_DOWNLOAD_FAILURE;
    std::unique_ptr<CURL, CEasyDeleter> easy(curl_easy_init());
    if (!easy) return INET_E_DOWNLOAD_FAILURE;
    CPartFile part(target);
    if (!part.IsOpen()) return INET_E_DOWNLOAD_FAILURE;

    CURL* h = easy.get();
    const uint32_t nTestTotal = s_nTotalLimitMsForTests.load(std::memory_order_relaxed);
    // The override is in milliseconds, the setting in seconds: the default 5 becomes 5000.
    const long nTotalMs =
        nTestTotal ? static_cast<long>(nTestTotal) : LimitSeconds("KV_HTTP_TOTAL_S", 5) * 1000;
    // Guild marks keep the environment's proxy; the patch transport alone goes direct.
    bool bSet = platform::wininet::ConfigureEasy(h, szURL, {.bDirect = false, .bLowSpeedAbort = true});
    bSet = bSet && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    // Makes a status of 400 or above fail the transfer, so an error page is not saved as the file.
    bSet = bSet && curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, nTotalMs) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                                    static_cast<curl_off_t>(platform::kMaxDownloadBytes)) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_WRITEDATA, &part) == CURLE_OK;
    if (!bSet) return INET_E_DOWNLOAD_FAILURE;
    if (curl_easy_perform(h) != CURLE_OK) return INET_E_DOWNLOAD_FAILURE;
    long nStatus = 0;
    // Catches what FAILONERROR lets through, such as a 304 or a redirect status without a
    // Location.
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &nStatus) != CURLE_OK || nStatus < 200 || nStatus > 299)
        return INET_E_DOWNLOAD_FAILURE;
    return part.Commit() ? S_OK : INET_E_DOWNLOAD_FAILURE;
}

void platform::SetDownloadTotalLimitMsForTests(uint32_t nMilliseconds) {
    s_nTotalLimitMsForTests.store(nMilliseconds, std::memory_order_relaxed);
}
