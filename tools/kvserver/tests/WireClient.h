#pragma once
// A bare client for the server tests: a TCP connection over the WinSock layer that sends request
// lines as written in the test (scrambled with the client's key) and reads the server's lines,
// stepping the server while it waits. The lines are spelled out in the tests, so they show the
// wire form and share no code with either side's codec.
#include "tools/kvserver/LocalServer.h"

#include <string>
#include <vector>

namespace kvserver::testing {

// The blank-separated tokens of a line.
[[nodiscard]] std::vector<std::string> Tokens(const std::string& line);

class CWireClient {
public:
    CWireClient(CLocalServer& server, uint16_t nPort);
    ~CWireClient();
    CWireClient(const CWireClient&) = delete;
    CWireClient& operator=(const CWireClient&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_s != winsock::INVALID_SOCKET; }
    // Sends "<text> \n" scrambled; the server is stepped once.
    void Send(const std::string& text);
    void SendRaw(const std::string& bytes);
    // The next line from the server (unscrambled, without its end), or "" after 2 s.
    [[nodiscard]] std::string Next();
    // The next line of this opcode; lines of other opcodes on the way are dropped.
    [[nodiscard]] std::string NextOf(int nOpcode);
    // Forgets the lines not read yet; then true when nothing new arrives while the server is
    // stepped a few times.
    [[nodiscard]] bool Quiet();
    // True when the server closed the connection within 2 s.
    [[nodiscard]] bool WaitClosed();
    // Every byte ever received, unscrambled.
    [[nodiscard]] const std::string& Transcript() const { return m_transcript; }
    void Close();

private:
    bool Pump();  // one server step and one read; false when the connection ended
    CLocalServer& m_server;
    winsock::SOCKET m_s = winsock::INVALID_SOCKET;
    std::string m_pending;
    std::string m_transcript;
    bool m_bEnded = false;
};

}  // namespace kvserver::testing
