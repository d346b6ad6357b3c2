// The training room has no server: a command is applied the moment it is sent, by the handlers of
// the commands that matter there, and the round starts when the screen fade of a death or respawn
// has run out (402).
#include "game/tables/ItemTable.h"
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"

using namespace CommandSupport;

namespace {

// Applies a command to the session on the spot by calling its handler directly, with a fixed room
// number and slot 0 as the sender. ApplyCommandLocally picks the handler by command number and
// writes missing values into the record it is given, which is why SendGameCommand hands it a copy.
// Command 402 reaches no handler: StartOfflineRound sets the room mode, prepares the own player
// and then resets the units one after another.
constexpr int kOfflineRoom = 999;
constexpr int kOfflineMode = 8;
constexpr int kNoTurret = 999;

// RideableUnit in the seat commands turns away the same three kinds, so both lists have to change
// together.
bool IsPooledKind(int nKind) {
    return nKind == 7 || nKind == 9 || nKind == 10;
}

int Run(GameCommandFn* pHandler, CClientSession& session, GameCommand& c) {
    // The player id is cut to 16 bits. The closing 0 lands where the seat handlers take the line
    // number that they pass on to SetSeatRider.
    return pHandler(&session, kOfflineRoom, static_cast<int16_t>(session.ownSlot.profile.playerId), 0, &c, 0);
}

// The own soldier goes in at once; every unit is put back to its vehicle values.
bool StartOfflineRound(CClientSession& session) {
    session.room.mode = kOfflineMode;
    const bool bOneKind = session.room.roomKind == 1;
    if (CharData::GetLocalChar() != nullptr) {
        ChooseSpawnArea(g_RoomSlots[0].team, false);
        CommandScreens::ClearSpawnMapValue();
        CloseEquipGrid();
    } else {
        if (session.observer == 0) {
            g_DamageEffect.ClearValues(2);
            LobbyScreens::HideTeamRoster();
            CommandScreens::ShowEquipForRound(bOneKind);
            LobbyScreens::ShowHud(true);
        }
        ChooseSpawnArea(g_RoomSlots[0].team, false);
    }
    const int nUnits = Physic::GetUnitCount();
    for (int i = 0; i < nUnits; ++i) {
        const int nKind = Physic::GetUnitKind(i);
        if (nKind < 0 || IsPooledKind(nKind)) return false;
        const ItemData* pVehicle = VehicleOf(i);
        if (pVehicle == nullptr) {
            char szCaption[256];
            CommandScreens::ShowMessageBox(Physic::GetUnitName(i), Text("m3", szCaption));
            return true;
        }
        Physic::ApplyVehicleData(i, pVehicle);
        Physic::Respawn(i);
        Physic::SetMaxHealth(i, VehicleMaxHealth(pVehicle));
    }
    return true;
}

}  // namespace

bool ApplyCommandLocally(CClientSession* pSession, GameCommand* pCommand) {
    if (pSession == nullptr || pCommand == nullptr) return false;
    GameCommand& c = *pCommand;
    // Commands of another type count as done and change nothing, as do in-game numbers without a
    // case below.
    if (c.iType != kGameCommandInGame) return true;
    switch (c.iCommand) {
        case 100:
            (void)Run(&HandleCmdSelectBranch, *pSession, c);
            return true;
        case 150:
            (void)Run(&HandleCmdPlayerRegen, *pSession, c);
            return true;
        case 151:
            (void)Run(&HandleCmdUnitRegen, *pSession, c);
            return true;
        case 152:
            (void)Run(&HandleCmdPlayerDeath, *pSession, c);
            return true;
        case 155:
            (void)Run(&HandleCmdChangeWeapon, *pSession, c);
            return true;
        case 156:
            (void)Run(&HandleCmdBombState, *pSession, c);
            return true;
        case 157:
            (void)Run(&HandleCmdPlayerDie, *pSession, c);
            return true;
        case 200: {
            const int nUnit = c.iReserve[0];
            const int nKind = Physic::GetUnitKind(nUnit);
            if (nKind < 0 || IsPooledKind(nKind)) return false;
            c.iReserve[1] = 0;  // the driver's seat
            // HandleCmdRide reads these two as health and maximum, so 1 of 1 gives a fraction of
            // 1.0: getting in here puts the unit back to full health.
            c.iReserve[2] = 1;
            c.iReserve[3] = 1;
            int turret[Physic::kTurretValues];
            // HandleCmdRide sets the turret from iReserve[4] onwards. The seat's present values
            // are sent back so that boarding does not turn it; a seat without a turret gets 999 in
            // each place.
            const bool bTurret = Physic::GetSeatTurret(nUnit, 0, turret);
            for (int i = 0; i < Physic::kTurretValues; ++i)
                c.iReserve[4 + i] = bTurret ? turret[i] : kNoTurret;
            (void)Run(&HandleCmdRide, *pSession, c);
            return true;
        }
        case 201: {
            const CChar* pLocal = CharData::GetLocalChar();
            // A seat change without a ridden unit or an own soldier is taken as done.
            if (RoomServices::GetLocalRiddenUnit() < 0 || pLocal == nullptr) return true;
            // The handler empties the seat named here and, when it is 0, may stop the engine.
            // Moving from seat 0 to 2 therefore needs a 0 in this place.
            c.iReserve[2] = pLocal->m_nRideSeat;
            (void)Run(&HandleCmdChangeSeat, *pSession, c);
            return true;
        }
        case 202:
            (void)Run(&HandleCmdAlight, *pSession, c);
            return true;
        case 402:
            return StartOfflineRound(*pSession);
        default:
            return true;
    }
}
