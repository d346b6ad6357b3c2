/*
 * Puts a session, its room and the globals behind the command handlers into a known state before
 * each test and takes it down again afterwards. SetUp runs the lobby fixture first, then resets
 * the fakes, fills the room slots and publishes the level flag and physics world; TearDown undoes
 * this before the base goes. Tests build a record with Cmd, change its fields, pass it through
 * Dispatch and read the outcome from the recorded calls.
 */
#include "net/commands/tests/CommandFixture.h"

#include "game/leveldata/LevelData.h"
#include "net/commands/DispatchGameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/DamageEffect.h"

#include <kv/crt/Rand.h>

#include <cstring>

namespace {

// A function-local static, so the set handed to the base constructor outlives every fixture that
// points to it.
const CPacketHandlerSet& CommandSet() {
    static const CPacketHandlerSet set{nullptr, 0, GameCommandBindings(), GameCommandBindingCount()};
    return set;
}

}  // namespace

CommandFixture::CommandFixture() : LobbyLineFixture(&CommandSet()) {}

void CommandFixture::SetUp() {
    LobbyLineFixture::SetUp();
    lobby_fakes::Reset();
    command_fakes::Reset();
    kv_srand(1);
    m_session.SetRoom(kRoom, kOwn, 0);
    m_session.room.playerLimit = 16;
    m_session.room.roomKind = 0;
    for (int i = 0; i < kRoomSlots; ++i) {
        CRoomPlayerSlot& slot = g_RoomSlots[i];
        slot.slotIndex = i;
        // Own slot 3 thus has a team-mate in slot 5 and an enemy in slot 10.
        slot.team = i < 8 ? 0 : 1;
        slot.sideTeam = slot.team;
        slot.roundStats.health = 1000;
        std::snprintf(slot.profile.nickname, sizeof slot.profile.nickname, "P%d", i);
        slot.profile.idNumber = 500 + i;
    }
    m_session.ownSlot.profile.idNumber = 500 + kOwn;
    m_session.ownSlot.profile.playerId = 77;
    command_fakes::Get().localPlayer = kOwn;
    g_bLevelLoaded.store(1);
    g_pPhysicWorld = &m_world;
    StopDamageEffects();
    // Comes last, so calls recorded during the set-up do not count in a test.
    ClearCalls();
}

void CommandFixture::TearDown() {
    StopDamageEffects();
    // m_world dies with the fixture; the global pointer must not outlive it.
    g_pPhysicWorld = nullptr;
    g_bLevelLoaded.store(0);
    command_fakes::Reset();
    ResetAllSlots(nullptr);
    LobbyLineFixture::TearDown();
}

std::vector<int> CommandFixture::DamageStates() {
    std::vector<int> states;
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) states.push_back(g_DamageEffect.GetState(nKind));
    return states;
}

void CommandFixture::StopDamageEffects() {
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) g_DamageEffect.Stop(nKind);
}

GameCommand CommandFixture::Cmd(int nCommand, int nSlot) {
    GameCommand c;
    c.iSlot = nSlot;
    c.iRoom = kRoom;
    c.iType = kGameCommandInGame;
    c.iCommand = nCommand;
    return c;
}

int CommandFixture::Dispatch(GameCommand c, int nLineNumber) {
    // The record is a by-value copy, so a handler that writes to it leaves the test's own command
    // unchanged.
    return DispatchGameCommand(&m_session, kRoom, 0, static_cast<int16_t>(c.iSlot), &c, nLineNumber);
}

std::vector<std::string> CommandFixture::Calls(const std::string& prefix) {
    return session_fakes::CallsStartingWith(prefix);
}

void CommandFixture::ClearCalls() {
    session_fakes::Calls().clear();
}

void CommandFixture::UnloadLevel() {
    g_bLevelLoaded.store(0);
    g_pPhysicWorld = nullptr;
}
