#pragma once
// The local test servers on their sockets: the authentication and lobby TCP listeners and the
// room host's UDP socket, all on 127.0.0.1, served by one loop that waits on every socket at
// once. Step serves whatever is pending and returns, so a test can drive client and servers in
// one loop on one thread. At most kMaxConnections connections: a newcomer to a full server takes
// the place of the oldest connection that has said nothing, else of the oldest that has logged no
// one in, and is closed at once only when every place holds a login.
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/ServerCore.h"

#include <kv/winsock/SocketWaiter.h>
#include <kv/winsock/WinSock.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvserver {

// Host byte order; 0 asks the system for a free port.
struct ServerPorts {
    uint16_t nAuth = 0;
    uint16_t nLobby = 0;
    uint16_t nPeer = 0;
};

constexpr int kMaxConnections = 256;
// Bytes waiting for a client that does not read; past this the client is dropped.
constexpr std::size_t kMaxQueuedBytes = 256 * 1024;
// The system's send buffer of each connection, fixed, so that a client that does not read holds
// no more than this in the system either (left to itself, the system grows it to megabytes).
constexpr int kSocketSendBytes = 64 * 1024;
// A connection the server closes after its last answer is dropped when the client has not taken
// that answer within this time. Until then what it sends is read and thrown away.
constexpr DWORD kCloseGraceMs = 5000;

class CLocalServer final : private IServerOutput {
public:
    explicit CLocalServer(ServerSettings settings = {});
    ~CLocalServer() override;
    CLocalServer(const CLocalServer&) = delete;
    CLocalServer& operator=(const CLocalServer&) = delete;

    // Opens the three sockets on szHost, which must be "127.0.0.1"; any other address is refused
    // (false, *pError 10049). Other failures give false with the WinSock error.
    [[nodiscard]] bool Start(const char* szHost, ServerPorts requested, int* pError);
    // The ports in use (host byte order).
    [[nodiscard]] ServerPorts Ports() const { return m_ports; }
    // Serves everything pending; waits up to dwTimeoutMs for the first thing to happen.
    void Step(DWORD dwTimeoutMs);

    [[nodiscard]] CServerCore& Core() { return m_core; }
    // Test hooks: the open connections' numbers (in order of acceptance), a line (with its end,
    // not scrambled) or datagram pushed to a client, and a client dropped.
    [[nodiscard]] std::vector<int> Connections() const;
    void PushLine(int nConnection, const std::string& line) { SendLine(nConnection, line); }
    void PushDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) { SendDatagram(to, bytes); }
    void Drop(int nConnection);
    // True while the connection waits to be closed after its last answer.
    [[nodiscard]] bool IsClosing(int nConnection) const;
    // Keeps every line and datagram received from now on in *pTraffic (null: keeps nothing). The
    // record must outlive the server or be replaced first.
    void RecordInto(ReceivedTraffic* pTraffic) { m_pRecord = pTraffic; }

private:
    struct Client {
        winsock::SOCKET s = winsock::INVALID_SOCKET;
        ConnectionKind kind = ConnectionKind::kAuth;
        CLineSplitter lines;
        std::string queued;  // scrambled bytes not yet sent
        bool bCloseWhenSent = false;
        DWORD dwCloseMarkedMs = 0;  // when bCloseWhenSent was set
        bool bGone = false;
        bool bSpoken = false;  // has sent a whole line
        explicit Client(uint8_t byKey) : lines(byKey) {}
    };

    void SendLine(int nConnection, const std::string& line) override;
    void CloseConnection(int nConnection) override;
    void SendDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) override;

    void Accept(winsock::SOCKET listener, ConnectionKind kind);
    // Closes the oldest connection that has sent no line, else the oldest that has logged no one
    // in; false when every one has logged someone in.
    bool MakeRoom();
    void Receive(int nConnection, Client& c);
    void Flush(Client& c);
    void ReceiveDatagrams();
    void Sweep();
    void CloseAll();

    CServerCore m_core;
    winsock::SOCKET m_authListener = winsock::INVALID_SOCKET;
    winsock::SOCKET m_lobbyListener = winsock::INVALID_SOCKET;
    winsock::SOCKET m_peerSocket = winsock::INVALID_SOCKET;
    ServerPorts m_ports;
    std::map<int, Client> m_clients;
    platform::winsock::CSocketWaiter m_waiter;  // refilled every step, so it does not allocate
    std::vector<int> m_watched;                 // the connection of each waiter entry past the first three
    int m_nNextConnection = 1;
    bool m_bStarted = false;
    ReceivedTraffic* m_pRecord = nullptr;
};

}  // namespace kvserver
