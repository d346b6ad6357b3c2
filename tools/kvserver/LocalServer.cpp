#include "tools/kvserver/LocalServer.h"

#include "net/keys/SessionKeys.h"
#include "tools/kvserver/FrameCodec.h"

#include <kv/win32/Time.h>

#include <cstring>

namespace kvserver {
namespace {

// Takes the port in host order; port 0 lets the system choose a free one.
winsock::sockaddr_in Loopback(uint16_t nPort) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = winsock::htons(nPort);
    a.sin_addr.s_addr = winsock::htonl(INADDR_LOOPBACK);
    return a;
}

// Asks the socket itself, since after a bind to port 0 only the system knows the number. Gives 0
// on failure.
uint16_t BoundPort(winsock::SOCKET s) {
    winsock::sockaddr_in a{};
    int nLength = sizeof a;
    if (winsock::getsockname(s, reinterpret_cast<winsock::sockaddr*>(&a), &nLength) != 0) return 0;
    return winsock::ntohs(a.sin_port);
}

// A socket bound to 127.0.0.1 at nPort and made non-blocking; INVALID_SOCKET on failure.
winsock::SOCKET OpenBound(int nType, uint16_t nPort) {
    const winsock::SOCKET s = winsock::socket(AF_INET, nType, 0);
    if (s == winsock::INVALID_SOCKET) return s;
    const winsock::sockaddr_in a = Loopback(nPort);
    winsock::u_long nOn = 1;
    // Non-blocking mode matters to every loop below: accept, recv and recvfrom are called until
    // they fail for want of input, and a blocking socket would hang there.
    if (winsock::bind(s, reinterpret_cast<const winsock::sockaddr*>(&a), sizeof a) != 0 ||
        winsock::ioctlsocket(s, FIONBIO, &nOn) != 0 ||
        (nType == SOCK_STREAM && winsock::listen(s, SOMAXCONN) != 0)) {
        // Kept across closesocket, which may overwrite it, because Start reads the last error
        // after this returns.
        const int nError = winsock::WSAGetLastError();
        (void)winsock::closesocket(s);
        winsock::WSASetLastError(nError);
        return winsock::INVALID_SOCKET;
    }
    return s;
}

}  // namespace

CLocalServer::CLocalServer(ServerSettings settings) : m_core(*this, std::move(settings)) {
    winsock::WSADATA data;
    (void)winsock::WSAStartup(MAKEWORD(2, 2), &data);
}

CLocalServer::~CLocalServer() {
    // Sockets must be closed while Winsock is still up, so this comes before the cleanup that
    // pairs with the constructor's startup.
    CloseAll();
    (void)winsock::WSACleanup();
}

bool CLocalServer::Start(const char* szHost, ServerPorts requested, int* pError) {
    // The error code is an argument, read before CloseAll runs, so closing the sockets already
    // opened cannot change it.
    auto fail = [&](int nError) {
        if (pError) *pError = nError;
        CloseAll();
        return false;
    };
    if (m_bStarted) return fail(winsock::WSAEINVAL);
    // An exact text match: even "localhost" is refused.
    if (szHost == nullptr || std::strcmp(szHost, "127.0.0.1") != 0) return fail(winsock::WSAEADDRNOTAVAIL);
    m_authListener = OpenBound(SOCK_STREAM, requested.nAuth);
    if (m_authListener == winsock::INVALID_SOCKET) return fail(winsock::WSAGetLastError());
    m_lobbyListener = OpenBound(SOCK_STREAM, requested.nLobby);
    if (m_lobbyListener == winsock::INVALID_SOCKET) return fail(winsock::WSAGetLastError());
    m_ports.nAuth = BoundPort(m_authListener);
    m_ports.nLobby = BoundPort(m_lobbyListener);
    // The room host sits on the lobby's address; its own port.
    m_peerSocket = OpenBound(SOCK_DGRAM, requested.nPeer);
    if (m_peerSocket == winsock::INVALID_SOCKET) return fail(winsock::WSAGetLastError());
    m_ports.nPeer = BoundPort(m_peerSocket);
    // Set only now because the lobby's real port is known after its bind. An Endpoint holds both
    // parts in network byte order.
    m_core.Settings().lobby = Endpoint{winsock::htonl(INADDR_LOOPBACK), winsock::htons(m_ports.nLobby)};
    m_bStarted = true;
    if (pError) *pError = 0;
    return true;
}

void CLocalServer::CloseAll() {
    for (auto& [n, c] : m_clients)
        if (c.s != winsock::INVALID_SOCKET) (void)winsock::closesocket(c.s);
    m_clients.clear();
    // Each socket is reset to INVALID_SOCKET, so this can run on a half-finished Start and again
    // from the destructor.
    for (winsock::SOCKET* p : {&m_authListener, &m_lobbyListener, &m_peerSocket}) {
        if (*p != winsock::INVALID_SOCKET) (void)winsock::closesocket(*p);
        *p = winsock::INVALID_SOCKET;
    }
    m_bStarted = false;
}

std::vector<int> CLocalServer::Connections() const {
    std::vector<int> out;
    // Clients marked gone but not yet swept are left out, so they take no place in Accept's count.
    for (const auto& [n, c] : m_clients)
        if (!c.bGone) out.push_back(n);
    return out;
}

void CLocalServer::SendLine(int nConnection, const std::string& line) {
    const auto it = m_clients.find(nConnection);
    if (it == m_clients.end() || it->second.bGone || it->second.bCloseWhenSent) return;
    Client& c = it->second;
    // Scrambling keeps the length, so the plain line's size is what the queue will grow by.
    if (c.queued.size() + line.size() > kMaxQueuedBytes) {
        Drop(nConnection);  // it does not read
        return;
    }
    c.queued += Scramble(line, kServerKey);
}

void CLocalServer::CloseConnection(int nConnection) {
    const auto it = m_clients.find(nConnection);
    if (it == m_clients.end() || it->second.bCloseWhenSent) return;
    // The queue is kept, so a last answer must be sent before this call; SendLine ignores the
    // client afterwards. A second call returns above and does not restart the grace time.
    it->second.bCloseWhenSent = true;
    it->second.dwCloseMarkedMs = timeGetTime();
}

bool CLocalServer::IsClosing(int nConnection) const {
    const auto it = m_clients.find(nConnection);
    return it != m_clients.end() && !it->second.bGone && it->second.bCloseWhenSent;
}

void CLocalServer::Drop(int nConnection) {
    const auto it = m_clients.find(nConnection);
    if (it == m_clients.end() || it->second.bGone) return;
    // Only marks: the core may be answering from inside Receive, which still uses this Client.
    // Unlike CloseConnection, unsent answers are thrown away.
    it->second.bGone = true;
    it->second.queued.clear();
}

void CLocalServer::SendDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) {
    if (m_peerSocket == winsock::INVALID_SOCKET || bytes.empty()) return;
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    // Already in network byte order, as ReceiveDatagrams stores a sender, so nothing is converted.
    a.sin_addr.s_addr = to.nAddress;
    a.sin_port = to.nPort;
    (void)winsock::sendto(m_peerSocket, reinterpret_cast<const char*>(bytes.data()),
                          static_cast<int>(bytes.size()), 0, reinterpret_cast<const winsock::sockaddr*>(&a),
                          sizeof a);
}

void CLocalServer::Accept(winsock::SOCKET listener, ConnectionKind kind) {
    // The bound keeps a rush of connections from holding up the step; the rest wait in the listen
    // queue.
    for (int nRound = 0; nRound < kMaxConnections; ++nRound) {
        winsock::sockaddr_in peer{};
        int nPeer = sizeof peer;
        const winsock::SOCKET s =
            winsock::accept(listener, reinterpret_cast<winsock::sockaddr*>(&peer), &nPeer);
        if (s == winsock::INVALID_SOCKET) return;
        if (static_cast<int>(Connections().size()) >= kMaxConnections && !MakeRoom()) {
            (void)winsock::closesocket(s);  // full of logged-in users: closed at once
            continue;
        }
        const int nSendBytes = kSocketSendBytes;
        (void)winsock::setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&nSendBytes),
                                  sizeof nSendBytes);
        // Numbers only go up, so an old number never finds a newer client, and MakeRoom can tell
        // age by them.
        const int nConnection = m_nNextConnection++;
        Client& c = m_clients.emplace(nConnection, Client(kClientKey)).first->second;
        c.s = s;
        c.kind = kind;
        // The client is already in the map, so a line the core sends from inside this call finds
        // it.
        m_core.OnConnected(nConnection, kind, peer.sin_addr.s_addr);
    }
}

bool CLocalServer::MakeRoom() {
    // The connections are numbered in the order they came, so the first found is the oldest.
    // Silent ones go first: a flood of connections that say nothing then only ever pushes out its
    // own kind, never a client halfway through its login.
    for (const bool bTakeSpoken : {false, true}) {
        // With 3 spoken, 5 and 7 silent and none logged in, the first pass takes 5 although 3 is
        // older. If all had spoken, the second pass would take 3.
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (it->second.bGone || m_core.HasLoggedIn(it->first)) continue;
            if (it->second.bSpoken && !bTakeSpoken) continue;
            (void)winsock::closesocket(it->second.s);
            // Copied first, because the erase ends the iterator's use.
            const int nConnection = it->first;
            m_clients.erase(it);
            m_core.OnClosed(nConnection);
            return true;
        }
    }
    return false;
}

void CLocalServer::Receive(int nConnection, Client& c) {
    char buf[kReceiveBytes];
    std::string line;
    // At most 16 reads of 4096 bytes, 65536 in all, so one busy client cannot starve the others.
    for (int nRound = 0; nRound < 16 && !c.bGone; ++nRound) {
        const int n = winsock::recv(c.s, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK)) {
            c.bGone = true;  // closed mid-line or reset: what was not a whole line is dropped
            return;
        }
        if (n < 0) return;
        // After its last answer nothing the client sends counts: it is read, so the client is not
        // held up, and dropped, so it costs nothing to keep.
        if (c.bCloseWhenSent) continue;
        // Every whole line was taken after the last read, so at most 12287 open bytes remain; 4096
        // more make 16383, still below the pending limit.
        if (!c.lines.Add(buf, static_cast<std::size_t>(n))) {
            c.bGone = true;  // a line that never ends
            return;
        }
        // Both marks are checked before each line, since OnLine can set them; lines behind a
        // refused one are then not handled.
        while (!c.bGone && !c.bCloseWhenSent && c.lines.Next(line)) {
            if (m_pRecord != nullptr) m_pRecord->lines.push_back({c.kind, nConnection, line});
            c.bSpoken = true;
            m_core.OnLine(nConnection, line);
        }
    }
}

void CLocalServer::Flush(Client& c) {
    while (!c.queued.empty() && !c.bGone) {
        const int n = winsock::send(c.s, c.queued.data(), static_cast<int>(c.queued.size()), 0);
        if (n < 0) {
            // A full socket is no error: the rest stays queued, and the next Step also waits for
            // it to become writable.
            if (winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK) c.bGone = true;
            return;
        }
        // send may take only part of the queue, so just the bytes it reports are removed.
        c.queued.erase(0, static_cast<std::size_t>(n));
    }
}

void CLocalServer::ReceiveDatagrams() {
    std::vector<uint8_t> buf(static_cast<std::size_t>(kMaxFrameBytes) + 1);
    // Bounded so that a steady stream of datagrams cannot keep the TCP clients waiting.
    for (int nRound = 0; nRound < 256; ++nRound) {
        winsock::sockaddr_in from{};
        int nFrom = sizeof from;
        const int n =
            winsock::recvfrom(m_peerSocket, reinterpret_cast<char*>(buf.data()), static_cast<int>(buf.size()),
                              0, reinterpret_cast<winsock::sockaddr*>(&from), &nFrom);
        if (n < 0) return;
        const Endpoint source{from.sin_addr.s_addr, from.sin_port};
        if (m_pRecord != nullptr)
            m_pRecord->datagrams.push_back({source, std::vector<uint8_t>(buf.begin(), buf.begin() + n)});
        // The next round overwrites the buffer, so the bytes hold only during this call; the
        // record above keeps its own copy.
        m_core.OnDatagram(source, buf.data(), n);
    }
}

void CLocalServer::Sweep() {
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        Client& c = it->second;
        // The unsigned difference survives the clock's wrap: marked at 0xFFFFFFF0 and seen at
        // 0x10, it gives 32 ms. The grace time ends clients that never read their last answer.
        if (c.bCloseWhenSent && (c.queued.empty() || timeGetTime() - c.dwCloseMarkedMs >= kCloseGraceMs))
            c.bGone = true;
        if (!c.bGone) {
            ++it;
            continue;
        }
        (void)winsock::closesocket(c.s);
        const int nConnection = it->first;
        // Erased before the core is told, so anything it still sends to this number finds no
        // client.
        it = m_clients.erase(it);
        m_core.OnClosed(nConnection);
    }
}

void CLocalServer::Step(DWORD dwTimeoutMs) {
    if (!m_bStarted) return;
    m_core.Tick();
    // One wait over every socket: the three of the servers first, then the connections.
    m_waiter.Clear();
    m_watched.clear();
    // The order fixes the indexes used below: 0, 1 and 2 here, then m_watched[i] at 3 + i.
    for (winsock::SOCKET s : {m_authListener, m_lobbyListener, m_peerSocket}) m_waiter.Add(s, true, false);
    for (const auto& [n, c] : m_clients) {
        if (c.bGone) continue;
        // Writability is asked for only with bytes queued; an idle socket is nearly always
        // writable and would end each wait at once.
        m_waiter.Add(c.s, true, !c.queued.empty());
        m_watched.push_back(n);
    }
    if (m_waiter.Wait(dwTimeoutMs) > 0) {
        for (std::size_t i = 0; i < m_watched.size(); ++i) {
            const auto it = m_clients.find(m_watched[i]);
            if (it == m_clients.end()) continue;
            if (m_waiter.IsReadable(3 + i)) Receive(it->first, it->second);
            if (m_waiter.IsWritable(3 + i)) Flush(it->second);
        }
        // Accepting comes after the loop over clients because MakeRoom may erase one.
        if (m_waiter.IsReadable(0)) Accept(m_authListener, ConnectionKind::kAuth);
        if (m_waiter.IsReadable(1)) Accept(m_lobbyListener, ConnectionKind::kLobby);
        if (m_waiter.IsReadable(2)) ReceiveDatagrams();
    }
    // Answers made in this step go out now where the socket takes them.
    for (auto& [n, c] : m_clients) Flush(c);
    // After the flush, so a closing client whose last answer has just gone out is removed in this
    // same step.
    Sweep();
    // Lines queued by this call go out in the next step.
    m_core.Tick();
}

}  // namespace kvserver
