#pragma once
// The objects behind HINTERNET: reference-counted, found through a table of numbers that are never
// reused, so a closed or foreign handle is refused instead of reaching freed memory.
#include <kv/wininet/WinInet.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::wininet {

class CInternetHandle {
public:
    enum class EKind { Session, Connection, Request };
    explicit CInternetHandle(EKind eKind) : m_eKind(eKind) {}
    virtual ~CInternetHandle() = default;
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;

    [[nodiscard]] EKind Kind() const { return m_eKind; }
    // InternetCloseHandle: the handle leaves the table, then this runs (on the closing thread).
    virtual void OnClose() {}

private:
    EKind m_eKind;
};

// InternetOpenA's session: what every request opened on it uses. Closing it (from any thread) ends
// the transfers of the requests opened on it (CHttpRequest says which), as closing each of them
// would: their waits are woken and end with ERROR_INTERNET_OPERATION_CANCELLED.
class CInternetSession final : public CInternetHandle {
public:
    CInternetSession(std::string agent, bool bDirect)
        : CInternetHandle(EKind::Session), m_strAgent(std::move(agent)), m_bDirect(bDirect) {}
    [[nodiscard]] const std::string& Agent() const { return m_strAgent; }
    [[nodiscard]] bool IsDirect() const { return m_bDirect; }
    [[nodiscard]] bool IsClosed() const { return m_bClosed.load(); }

    // A request's multi handle, woken when the session closes; any thread.
    void AddWaiter(CURLM* pMulti) const {
        std::lock_guard lock(m_waitersLock);
        m_waiters.push_back(pMulti);
    }
    void RemoveWaiter(CURLM* pMulti) const {
        std::lock_guard lock(m_waitersLock);
        m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), pMulti), m_waiters.end());
    }
    void OnClose() override {
        m_bClosed.store(true);
        std::lock_guard lock(m_waitersLock);
        for (CURLM* pMulti : m_waiters) (void)curl_multi_wakeup(pMulti);
    }

private:
    std::string m_strAgent;
    bool m_bDirect;
    std::atomic<bool> m_bClosed{false};
    mutable std::mutex m_waitersLock;
    mutable std::vector<CURLM*> m_waiters;  // the multi handles of the requests opened on it
};

// InternetConnectA's connection: a server and port on a session. Nothing is sent until a request
// opened on it is sent; each request makes its own transfer.
class CInternetConnection final : public CInternetHandle {
public:
    CInternetConnection(std::shared_ptr<const CInternetSession> pSession, std::string host, unsigned nPort)
        : CInternetHandle(EKind::Connection), m_pSession(std::move(pSession)), m_strHost(std::move(host)),
          m_nPort(nPort) {}
    [[nodiscard]] const std::shared_ptr<const CInternetSession>& Session() const { return m_pSession; }
    [[nodiscard]] const std::string& Host() const { return m_strHost; }
    // 0: the scheme's default port.
    [[nodiscard]] unsigned Port() const { return m_nPort; }

private:
    std::shared_ptr<const CInternetSession> m_pSession;
    std::string m_strHost;
    unsigned m_nPort;
};

// Enters p in the table; its handle, or null when p is null.
HINTERNET RegisterInternetHandle(std::shared_ptr<CInternetHandle> p);
// The object of h, or null (ERROR_INVALID_HANDLE set) when h is not open.
std::shared_ptr<CInternetHandle> ReferenceInternetHandle(HINTERNET h);
// Takes h out of the table; the object, or null (ERROR_INVALID_HANDLE set) when h is not open.
std::shared_ptr<CInternetHandle> RemoveInternetHandle(HINTERNET h);

}  // namespace platform::wininet
