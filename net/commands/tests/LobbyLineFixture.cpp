/*
 * Lets tests play the lobby server in one thread: SetUp connects first and accepts second, which
 * works because the server is already listening. The session is made global only once both ends
 * are open, and TearDown withdraws it before the base fixture goes. Deliver skips the socket and
 * calls the packet dispatch directly.
 */
#include "net/commands/tests/LobbyLineFixture.h"

#include "net/keys/SessionKeys.h"

HandlerSetInstaller::HandlerSetInstaller(const CPacketHandlerSet* pSet) {
    // The fixture declares its installer before its session, so the set is in place when the
    // session is constructed.
    g_NetProgramState.handlers = pSet;
}

HandlerSetInstaller::~HandlerSetInstaller() {
    g_NetProgramState.handlers = nullptr;
}

void LobbyLineFixture::SetUp() {
    SessionFixture::SetUp();
    ASSERT_TRUE(m_server.IsListening());
    ASSERT_TRUE(m_session.lobby.Open("127.0.0.1", static_cast<short>(m_server.Port())));
    m_lobby = m_server.Accept();
    ASSERT_TRUE(m_lobby.IsOpen());
    g_pClientSession = &m_session;
}

void LobbyLineFixture::TearDown() {
    g_pClientSession = nullptr;
    SessionFixture::TearDown();
}

std::string LobbyLineFixture::Sent(int timeoutMs) {
    return Xor(m_lobby.ReceiveBytes(65536, timeoutMs), kClientKey);
}

int LobbyLineFixture::Deliver(int nOpcode, const std::string& text, int nLineNumber) {
    return m_session.requests.DispatchPacket(text.data(), static_cast<int>(text.size()), nOpcode, 0, 0, 0,
                                             nLineNumber, kDeliveryLine);
}
