#pragma once
// A bare client for the server tests: a TCP connection over the WinSock layer that sends request
// lines as written in the test (scrambled with the client's key) and reads the server's lines.
// With the server in the same process it steps the server while it waits; with a server program
// it waits on its own socket. The lines are spelled out in the tests, so they show the wire form
// and share no code with either side's codec.
#include "tools/kvserver/LocalServer.h"

#include <string>
#include <vector>

namespace kvserver::testing {

// The blank-separated tokens of a line.
[[nodiscard]] std::vector<std::string> Tokens(const std::string& line);
// The lobby login line (0x6200) a client sends after this authentication answer (0x1100): the
// account number and text, and the profile value and account flags the answer carried, sent
// back in their places (with another answer, or none, they are 0 and -1).
[[nodiscard]] std::string LoginLine(const std::string& strAccount, int nNumber,
                                    const std::string& strAuthAnswer);

class CWireClient {
public:
    // Connected to a server of this process, which every wait steps.
    CWireClient(CLocalServer& server, uint16_t nPort);
    // Connected to a server program on 127.0.0.1; nReceiveBufferBytes > 0 sets the socket's
    // receive buffer before it connects; szFrom, a loopback address ("127.0.0.2"), is the address
    // it connects from (null: the system's choice, 127.0.0.1).
    explicit CWireClient(uint16_t nPort, int nReceiveBufferBytes = 0, const char* szFrom = nullptr);
    ~CWireClient();
    CWireClient(const CWireClient&) = delete;
    CWireClient& operator=(const CWireClient&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_s != winsock::INVALID_SOCKET; }
    // The local port of the connection (host byte order), 0 when it is not open.
    [[nodiscard]] uint16_t LocalPort() const;
    // Sends "<text> \n" scrambled; the server is stepped once.
    void Send(const std::string& text);
    void SendRaw(const std::string& bytes);
    // Sends bytes as long as the server takes them: the number sent, which is short of
    // bytes.size() when the connection failed or took nothing for about two seconds.
    std::size_t SendAll(const std::string& bytes);
    // The next line from the server (unscrambled, without its end), or "" after about 2 s (more in a
    // sanitizer tree).
    [[nodiscard]] std::string Next();
    // The next line of this opcode; lines of other opcodes on the way are dropped.
    [[nodiscard]] std::string NextOf(int nOpcode);
    // Forgets the lines not read yet; then true when nothing new arrives while the server is
    // stepped a few times.
    [[nodiscard]] bool Quiet();
    // True when the server closed the connection within nWaits waits of about 1 ms.
    [[nodiscard]] bool WaitClosed(int nWaits = 2000);
    // Every byte ever received, unscrambled.
    [[nodiscard]] const std::string& Transcript() const { return m_transcript; }
    void Close();

private:
    void Connect(uint16_t nPort, int nReceiveBufferBytes, const char* szFrom = nullptr);
    void Wait(bool bWrite);  // one server step, or up to 1 ms for the socket
    bool Pump();             // one wait and one read; false when the connection ended
    CLocalServer* m_pServer = nullptr;
    winsock::SOCKET m_s = winsock::INVALID_SOCKET;
    std::string m_pending;
    std::string m_transcript;
    bool m_bEnded = false;
};

}  // namespace kvserver::testing
