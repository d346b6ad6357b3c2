/*
 * Plays the client's end of one TCP connection for the server tests. Outgoing text is terminated,
 * scrambled in place and pushed through a non-blocking socket; incoming chunks are unscrambled in
 * Pump and collected in m_pending, from which Next cuts lines, while m_transcript keeps
 * everything. Next, NextOf, Quiet and WaitClosed all advance through Pump, whose Wait either steps
 * the in-process server or sleeps on the socket. A failed connect is reported only by IsOpen, so
 * check that first.
 */
#include "tools/kvserver/tests/WireClient.h"

#include "net/keys/SessionKeys.h"

#include <kv/testing/WaitFactor.h>

#include <sstream>

namespace kvserver::testing {

std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

std::string LoginLine(const std::string& strAccount, int nNumber, const std::string& strAuthAnswer) {
    // The answer: stamp, opcode, result, number, flags, account, token, nickname, profile value ...
    const std::vector<std::string> t = Tokens(strAuthAnswer);
    // Index 8 is the furthest field read, so at least nine tokens are needed: "s 4352 1 7 3 alice
    // tok Nick 55" yields flags 3 and profile 55.
    const bool bAnswer = t.size() > 8 && t[1] == "4352" && t[2] == "1";
    const std::string strFlags = bAnswer ? t[4] : "-1";
    const std::string strProfile = bAnswer ? t[8] : "0";
    return "25088 " + std::to_string(nNumber) + " -1 " + strAccount + " Nick " + strProfile + " 0 0 " +
           strFlags + " -1 0 0 NULL -1 " + kLoginToken;
}

CWireClient::CWireClient(CLocalServer& server, uint16_t nPort) : m_pServer(&server) {
    Connect(nPort, 0);
    m_pServer->Step(0);
}

CWireClient::CWireClient(uint16_t nPort, int nReceiveBufferBytes, const char* szFrom) {
    Connect(nPort, nReceiveBufferBytes, szFrom);
}

void CWireClient::Connect(uint16_t nPort, int nReceiveBufferBytes, const char* szFrom) {
    m_s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // The size is set before connecting because TCP settles its window scaling during the
    // handshake.
    if (nReceiveBufferBytes > 0)
        (void)winsock::setsockopt(m_s, SOL_SOCKET, SO_RCVBUF,
                                  reinterpret_cast<const char*>(&nReceiveBufferBytes),
                                  sizeof nReceiveBufferBytes);
    if (szFrom != nullptr) {
        winsock::sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = winsock::inet_addr(szFrom);
        // The port in from stays 0, so the system picks a free one and several clients can share
        // the address.
        if (winsock::bind(m_s, reinterpret_cast<const winsock::sockaddr*>(&from), sizeof from) != 0) {
            (void)winsock::closesocket(m_s);
            m_s = winsock::INVALID_SOCKET;
            return;
        }
    }
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = winsock::htons(nPort);
    a.sin_addr.s_addr = winsock::htonl(INADDR_LOOPBACK);
    // The listener's queue takes the connection before the server accepts it.
    if (winsock::connect(m_s, reinterpret_cast<const winsock::sockaddr*>(&a), sizeof a) != 0) {
        (void)winsock::closesocket(m_s);
        m_s = winsock::INVALID_SOCKET;
        return;
    }
    // Switched on only after connecting, since a non-blocking connect would report WSAEWOULDBLOCK
    // and be taken for a failure. Pump relies on it: a blocking recv would hang the thread that
    // must step the server.
    winsock::u_long nOn = 1;
    (void)winsock::ioctlsocket(m_s, FIONBIO, &nOn);
}

uint16_t CWireClient::LocalPort() const {
    winsock::sockaddr_in a{};
    int nLength = sizeof a;
    if (!IsOpen() || winsock::getsockname(m_s, reinterpret_cast<winsock::sockaddr*>(&a), &nLength) != 0)
        return 0;
    return winsock::ntohs(a.sin_port);
}

void CWireClient::Wait(bool bWrite) {
    if (m_pServer != nullptr) {
        m_pServer->Step(1);
        return;
    }
    if (!IsOpen()) return;
    winsock::fd_set set;
    FD_ZERO(&set);
    FD_SET(m_s, &set);
    winsock::timeval tv{0, 1000};
    (void)winsock::select(0, bWrite ? nullptr : &set, bWrite ? &set : nullptr, nullptr, &tv);
}

CWireClient::~CWireClient() {
    Close();
}

void CWireClient::Close() {
    if (m_s != winsock::INVALID_SOCKET) (void)winsock::closesocket(m_s);
    m_s = winsock::INVALID_SOCKET;
}

// The bytes go out exactly as given, unscrambled. Stepping the server between partial sends lets
// it drain its side, without which a large block could never finish on one thread.
void CWireClient::SendRaw(const std::string& bytes) {
    std::size_t nSent = 0;
    for (int nTry = 0; nTry < 1000 && nSent < bytes.size() && IsOpen(); ++nTry) {
        const int n = winsock::send(m_s, bytes.data() + nSent, static_cast<int>(bytes.size() - nSent), 0);
        if (n > 0) nSent += static_cast<std::size_t>(n);
        if (m_pServer != nullptr)
            m_pServer->Step(0);
        else if (nSent < bytes.size())
            Wait(true);
    }
    if (m_pServer != nullptr) m_pServer->Step(1);
}

std::size_t CWireClient::SendAll(const std::string& bytes) {
    std::size_t nSent = 0;
    for (int nIdle = 0; nIdle < 2000 && nSent < bytes.size() && IsOpen();) {
        const int n = winsock::send(m_s, bytes.data() + nSent, static_cast<int>(bytes.size() - nSent), 0);
        if (n < 0 && winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK) break;
        if (n > 0) {
            nSent += static_cast<std::size_t>(n);
            // Progress restarts the count, so only 2000 fruitless waits in a row, about 1 ms each,
            // give up; a slow but steady server is never cut off.
            nIdle = 0;
        } else {
            ++nIdle;
        }
        Wait(true);
    }
    return nSent;
}

void CWireClient::Send(const std::string& text) {
    std::string line = text + " \n";
    (void)XorBytes(line.data(), static_cast<int>(line.size()), kClientKey);
    SendRaw(line);
}

// Reads until the socket is empty. False can come together with fresh bytes, when data and the
// close arrive in the same round, so callers must still look at m_pending.
bool CWireClient::Pump() {
    Wait(false);
    if (!IsOpen() || m_bEnded) return false;
    char buf[8192];
    for (;;) {
        const int n = winsock::recv(m_s, buf, sizeof buf, 0);
        if (n > 0) {
            std::string bytes(buf, static_cast<std::size_t>(n));
            (void)XorBytes(bytes.data(), n, kServerKey);
            m_pending += bytes;
            m_transcript += bytes;
            continue;
        }
        // Zero is an orderly close; an error other than WSAEWOULDBLOCK counts as the end too.
        if (n == 0 || winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK) m_bEnded = true;
        return !m_bEnded;
    }
}

std::string CWireClient::Next() {
    // About 2 s of waits, longer in a sanitizer's slower tree.
    const int nRounds = 2000 * platform::testing::WaitFactor();
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        const std::size_t nEnd = m_pending.find('\n');
        if (nEnd != std::string::npos) {
            std::string line = m_pending.substr(0, nEnd);
            m_pending.erase(0, nEnd + 1);
            return line;
        }
        // Lines that arrived just before the close are still handed out; an unfinished last line
        // is not.
        if (!Pump() && m_pending.find('\n') == std::string::npos) return "";
    }
    return "";
}

std::string CWireClient::NextOf(int nOpcode) {
    for (int i = 0; i < 200; ++i) {
        const std::string line = Next();
        if (line.empty()) return "";
        const std::vector<std::string> t = Tokens(line);
        if (t.size() >= 2 && t[1] == std::to_string(nOpcode)) return line;
    }
    return "";
}

// Even a fragment without a line end counts as noise. The transcript keeps what is forgotten here.
bool CWireClient::Quiet() {
    m_pending.clear();
    for (int i = 0; i < 5; ++i) (void)Pump();
    return m_pending.empty();
}

// Only an end seen by Pump counts: after the client's own Close, or a failed connect, this stays
// false. Lines received meanwhile remain for Next.
bool CWireClient::WaitClosed(int nWaits) {
    for (int i = 0; i < nWaits && !m_bEnded; ++i) (void)Pump();
    return m_bEnded;
}

}  // namespace kvserver::testing
