/*
 * Puts the global tables into a known state before each handler test, so rows left by an earlier
 * one cannot satisfy its checks.
 */
#include "net/handlers/tests/HandlerFixture.h"

#include "game/leveldata/LevelData.h"
#include "net/session/RoomRecords.h"
#include "physics/world/PhysicWorld.h"

void HandlerFixture::SetUp() {
    LobbyLineFixture::SetUp();
    lobby_fakes::Reset();
    ResetAllSlots(nullptr);
    for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
    g_bLevelLoaded = false;
    g_pPhysicWorld = nullptr;
    // Cleared last, which drops calls recorded during the steps above.
    session_fakes::Calls().clear();
}

void HandlerFixture::TearDown() {
    g_bLevelLoaded = false;
    g_pPhysicWorld = nullptr;
    LobbyLineFixture::TearDown();
}

std::vector<std::string> HandlerFixture::Calls() {
    std::vector<std::string> out;
    // Searching from position 0 only tests the prefix: "Gore 1" is dropped, "SetGore 1" stays.
    for (const std::string& c : session_fakes::Calls())
        if (c.rfind("Gore ", 0) != 0) out.push_back(c);
    return out;
}
