#pragma once
// The objects behind HINTERNET: reference-counted, found through a table of numbers that are never
// reused, so a closed or foreign handle is refused instead of reaching freed memory.
#include <kv/wininet/WinInet.h>

#include <atomic>
#include <memory>
#include <string>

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

// InternetOpenA's session: what every request opened on it uses.
class CInternetSession final : public CInternetHandle {
public:
    CInternetSession(std::string agent, bool bDirect)
        : CInternetHandle(EKind::Session), m_strAgent(std::move(agent)), m_bDirect(bDirect) {}
    [[nodiscard]] const std::string& Agent() const { return m_strAgent; }
    [[nodiscard]] bool IsDirect() const { return m_bDirect; }

private:
    std::string m_strAgent;
    bool m_bDirect;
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
