#pragma once
// A session made with this library's handlers, its lobby connection on a loopback stream, the
// room, user and room-list tables reset and the lobby screens recorded.
#include "net/commands/tests/LobbyLineFixture.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"

#include <string>
#include <vector>

class HandlerFixture : public LobbyLineFixture {
protected:
    HandlerFixture() : LobbyLineFixture(&NetPacketHandlers()) {}
    void SetUp() override;
    void TearDown() override;

    // The recorded screen calls, without the gore selection the connection makes when it opens.
    static std::vector<std::string> Calls();
    // The English text of an id, as the handlers look it up.
    static std::string T(const char* szId) { return Text(szId); }
};
