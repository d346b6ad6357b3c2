#pragma once
// The local test servers on their sockets: the authentication and lobby TCP listeners and the
// room host's UDP socket, all on 127.0.0.1, served by one select loop over the WinSock layer.
// Step serves whatever is pending and returns, so a test can drive client and servers in one
// loop on one thread. At most 64 connections; more are closed as soon as they are accepted.
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/ServerCore.h"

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

constexpr int kMaxConnections = 64;
// Bytes waiting for a client that does not read; past this the client is dropped.
constexpr std::size_t kMaxQueuedBytes = 256 * 1024;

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
        bool bGone = false;
        explicit Client(uint8_t byKey) : lines(byKey) {}
    };

    void SendLine(int nConnection, const std::string& line) override;
    void CloseConnection(int nConnection) override;
    void SendDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) override;

    void Accept(winsock::SOCKET listener, ConnectionKind kind);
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
    int m_nNextConnection = 1;
    bool m_bStarted = false;
    ReceivedTraffic* m_pRecord = nullptr;
};

}  // namespace kvserver
