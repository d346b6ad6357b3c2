#pragma once
// A session whose lobby connection talks to a loopback stream: what the client sends is read
// back unscrambled, and server lines are handed to DispatchPacket as the connection would.
#include "net/session/NetProgramState.h"
#include "net/session/tests/SessionFixture.h"

#include <kv/testing/LoopbackPeers.h>

#include <string>

// Installs a handler set for the sessions made while it lives (none: the session's own rows).
struct HandlerSetInstaller {
    explicit HandlerSetInstaller(const CPacketHandlerSet* pSet);
    ~HandlerSetInstaller();
};

class LobbyLineFixture : public SessionFixture {
protected:
    explicit LobbyLineFixture(const CPacketHandlerSet* pSet = nullptr) : m_installer(pSet) {}

    void SetUp() override;
    void TearDown() override;

    // Everything that reached the server so far (waits briefly), unscrambled.
    std::string Sent(int timeoutMs = 30);
    // The text after the opcode, delivered as a lobby line with its leading number.
    int Deliver(int nOpcode, const std::string& text, int nLineNumber = 0);

    HandlerSetInstaller m_installer;
    platform::testing::CTestTcpServer m_server;
    platform::testing::CTestStream m_lobby;
    CClientSession m_session;
};
