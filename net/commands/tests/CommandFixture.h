#pragma once
// A session in room 12 as slot 3 of 16, its lobby connection on a loopback stream, the item table
// and texts loaded, a loaded level with a physics world and the soldiers' models, and the command
// handlers dispatched through the session's own command table against the recording world.
#include "net/commands/GameCommand.h"
#include "net/commands/tests/LobbyLineFixture.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "physics/world/PhysicWorld.h"

#include <string>
#include <vector>

class CommandFixture : public LobbyLineFixture {
public:
    // A type-2 command of the id from the slot, in room 12.
    static GameCommand Cmd(int nCommand, int nSlot);

protected:
    CommandFixture();
    void SetUp() override;
    void TearDown() override;

    // Dispatches as the 0x7530 handler does: the sender's slot is the record's iSlot.
    int Dispatch(GameCommand c, int nLineNumber = 0);
    // The recorded calls (screens, effects, sounds, units) beginning with the prefix; all of them
    // for an empty prefix.
    static std::vector<std::string> Calls(const std::string& prefix = "");
    static void ClearCalls();
    // A level with no world: g_bLevelLoaded 0, no physics world.
    void UnloadLevel();
    // The states of the screen damage feedback (the real g_DamageEffect), kinds 0 to 6; every kind
    // is stopped before and after each test.
    static std::vector<int> DamageStates();
    static void StopDamageEffects();
    // The English text of a text id.
    static std::string T(const char* szId) { return Text(szId); }

    static constexpr int kOwn = 3;
    static constexpr int kRoom = 12;
    CPhysicWorld m_world;
};
