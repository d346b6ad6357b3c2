#pragma once
// The fixture of the lobby screens' tests against the local test servers: the server started with
// its account beside the client, with the serving clock and the pump of tools/kvserver's tests.
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <memory>
#include <string>

#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/ServerBesideClient.h"

namespace lobby_test {

using kvserver_test::CServingClock;
using kvserver_test::PumpBesideServer;

// The English texts, the session's records cleared, the server started with the account "walker"
// (kPassword) on loopback, the peer port set and the serving clock; at the end the session and the
// authentication connection are dropped and the records cleared again.
class CLobbyServerFixture : public LobbyBoxFixture {
protected:
    static constexpr const char* kPassword = "Walk3rSecret";

    void SetUp() override;
    void TearDown() override;

    // The main loop's network part beside the server until done() holds; false after 2000 rounds.
    template <class F>
    bool Pump(F done) {
        return PumpBesideServer(m_server, done);
    }
    // The login screen's OK: a new authentication connection with the account (by default "walker")
    // and the typed password.
    void LogIn(const char* szPassword, const char* szAccount = "walker");
    // Logged in with the right password and on the listed server's lobby in channel nChannel: a new
    // session for the first server, its lobby opened, pumped until the lobby joined that channel.
    // The authentication connection stays: the lobby's login reads it.
    void EnterLobby(int nChannel);

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock{1'000'000'000'000ull};
    kvserver::CLocalServer m_server;
    std::unique_ptr<CServingClock> m_pServing;
    std::unique_ptr<CAuthConnection> m_pAuth;
};

}  // namespace lobby_test
