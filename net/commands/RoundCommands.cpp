// Commands 403 and 500: the server opens a round of a running game (sides, respawns), and a
// client's report of the damage its own soldier or unit took, relayed with what the server applied.
#include "game/leveldata/LevelData.h"
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"

#include <kv/crt/Rand.h>

#include <algorithm>
#include <cstdio>

using namespace CommandSupport;

namespace {

// Opens a round and applies damage reports. HandleCmdGameGo marks the round as running, deals the
// sides by channel type and room kind, and then either asks for a respawn through SendOwnRegen or
// shows the equipment screen. HandleCmdDamage takes a soldier's health from the command as it
// stands, but works out a unit's loss here from the vehicle's maximum. Both do nothing until the
// world is there.
constexpr int kRegenCommand = 150;

// Sides by halves of the room: the first half gets one, the second the other.
void AssignSidesByHalves(CClientSession& session, int nFirst, int nSecond) {
    // The clamp keeps the loop inside g_RoomSlots whatever limit the room record holds.
    const int nLimit = std::clamp(session.room.playerLimit, 0, kRoomSlots);
    // With a limit of 16, slots 0 to 7 get nFirst and 8 to 15 nSecond; slots beyond the limit keep
    // their side.
    for (int i = 0; i < nLimit; ++i) g_RoomSlots[i].sideTeam = i < nLimit / 2 ? nFirst : nSecond;
    // The session holds its own copy of the side, which has to follow the slot table.
    if (const CRoomPlayerSlot* pOwn = PlayerSlot(OwnSlot(session))) session.ownSlot.sideTeam = pOwn->sideTeam;
}

// Chooses the spawn area and asks the room to respawn the own soldier at a random point of it.
void SendOwnRegen(CClientSession& session) {
    const CRoomPlayerSlot* pOwn = PlayerSlot(OwnSlot(session));
    // An own place that is not a player slot has no team and passes -1.
    ChooseSpawnArea(pOwn != nullptr ? pOwn->team : -1, session.room.roomKind == 1);
    const int nPoint = RandomSpawnOfChosenArea();
    if (nPoint < 0) return;  // an area without points, or with more than a room has players
    GameCommand c = OwnCommand(session, kRegenCommand);
    c.iReserve[0] = nPoint;
    c.iReserve[1] = CurrentEquipBranch();
    c.iReserve[2] = 1;
    (void)session.requests.SendGameCommand(&c);
}

}  // namespace

int HandleCmdDamage(CClientSession* pSession, int, int16_t, int16_t nSenderSlot, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const GameCommand& c = *pCommand;
    // A client reports only its own damage.
    if (!IsPlayerSlot(c.iSlot) || c.iSlot != nSenderSlot) {
        ReportDropped(c.iCommand, nSenderSlot);
        return 0;
    }
    char szText[256];
    char szLine[512];
    if (c.iReserve[0] == 1) {
        if (nSenderSlot == OwnSlot(*pSession)) {
            // The value counts thousandths: 250 becomes 0.25 and is shown as 25 percent.
            const int p = static_cast<int>(c.iReserve[5] * 0.001 * 100.0);
            const char* szId = c.iReserve[1] == 2 ? "m67" : c.iReserve[1] == 4 ? "m68" : "m69";
            std::snprintf(szLine, sizeof szLine, "%d%s%s", p, "%", Text(szId, szText));
            CommandScreens::AddHudMessage(szLine, 255, 255, 0);
            // This is the remaining health, stored as received and not subtracted here, so a
            // repeated report does no further harm.
            g_RoomSlots[nSenderSlot].roundStats.health = c.iReserve[6];
        } else if (const CChar* pChar = CharData::GetChar(nSenderSlot)) {
            // Damage to another player is only heard, as one of the sounds 81 to 83 at the
            // soldier's position.
            CommandGame::PlaySound3D(81 + kv_rand() % 3, pChar->m_vPos);
        }
        return 0;
    }
    const int nUnit = c.iReserve[2];
    const int nDamage = c.iReserve[5];
    if (Physic::GetUnitKind(nUnit) < 0 || nDamage <= 0) return 0;
    const int nMax = VehicleMaxHealth(VehicleOf(nUnit));
    if (nMax <= 0) return 0;  // no vehicle data, or no maximum to divide by
    // A damage of 150 on a maximum of 600 takes 0.25 off the fraction. A unit at 0.2 would fall
    // below zero, so the next line stops it at 0.
    const float fLost = static_cast<float>(nDamage) / static_cast<float>(nMax);
    Physic::SetHealthFraction(nUnit, std::max(0.0f, Physic::GetHealthFraction(nUnit) - fLost));
    if (nUnit == Physic::GetLocalPlayerUnitIndex()) {
        char szAfter[256];
        // The line names the share this hit took, 25 in the example above, not what is left. Both
        // texts are in use in the same call, so each has its own buffer.
        std::snprintf(szLine, sizeof szLine, "%s%d%s%s", Text("m70", szText),
                      static_cast<int>(fLost * 100.0f), "%", Text("m70_1", szAfter));
        CommandScreens::AddHudMessage(szLine, 255, 255, 64);
    }
    return 0;
}

int HandleCmdGameGo(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pPhysicWorld == nullptr) return 0;
    CClientSession& s = *pSession;
    const GameCommand& c = *pCommand;
    s.roundRunning = 1;
    s.room.mode = c.iReserve[0];

    const int nKind = s.room.roomKind;
    if (g_ChannelType == 1) {
        if (nKind == 0) {
            s.roundOver = 0;
            AssignSidesByHalves(s, c.iReserve[2], c.iReserve[3]);
            CommandGame::PlaySound2D(80);
            if (CommandGame::IsEquipAtStart()) CommandGame::PlaySound2D(213);
            const CRoomPlayerSlot* pOwn = PlayerSlot(OwnSlot(s));
            // Without a player slot the side is -1, and neither of the two side messages is shown.
            const int nSide = pOwn != nullptr ? pOwn->sideTeam : -1;
            char szText[256];
            if (nSide == 0 || nSide == 1) AddSystemMessage(Text(nSide == 0 ? "m970" : "m971", szText));
        } else if (nKind == 1) {
            CommandGame::PlaySound2D(80);
            s.roundOver = 0;
            // This room kind has no opposing sides, so every slot is set to 0, including those
            // past the player limit.
            for (CRoomPlayerSlot& slot : g_RoomSlots) slot.sideTeam = 0;
            s.ownSlot.sideTeam = 0;
        }
    } else {
        CommandGame::PlaySound2D(80);
        s.roundOver = 0;
        AssignSidesByHalves(s, c.iReserve[2], c.iReserve[3]);
    }

    // A soldier already in the level is respawned without a visit to the equipment screen, and the
    // flag for equipping at the start stays as it is.
    if (CharData::GetLocalChar() != nullptr) {
        SendOwnRegen(s);
        CommandScreens::ClearSpawnMapValue();
        CloseEquipGrid();
        CommandScreens::ShowQuickSelect(false);
        return 0;
    }
    CommandScreens::HideGameReadyForRound();
    CommandScreens::ShowQuickSelect(false);
    // Observers have their screens tidied but get no soldier.
    if (s.observer != 0) return 0;
    if (CommandGame::IsEquipAtStart()) {
        // The flag works once. It is cleared only here because the choice of sound further up
        // reads it too.
        CommandGame::ClearEquipAtStart();
        LobbyScreens::HideTeamRoster();
        g_DamageEffect.ClearValues(2);
        CommandScreens::ShowEquipForRound(nKind == 1);
        LobbyScreens::ShowHud(true);
    } else {
        SendOwnRegen(s);
    }
    return 0;
}
