// Commands 200 to 202: getting into a vehicle, moving to another seat and getting out. The server
// decides who sits where; every member seats or unseats the soldier when the relayed command
// arrives.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelData.h"
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/services/CommandServices.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ScopeZoom.h"

#include <cmath>

using namespace CommandSupport;

namespace {

// Carries out the relayed seat commands on the unit, on the rider's soldier and, for the own
// player, on the view and the warning sounds. Each handler first gets the unit from RideableUnit
// and gives up on -1, then updates the seat, and only then looks for the soldier. The seat is
// therefore right even when the rider's soldier does not exist on this client. Boarding and
// leaving mirror each other: what HandleCmdRide sets on the soldier, HandleCmdAlight takes back.
constexpr int kVehicleLowHealthLoop = 128;
constexpr int kSoldierLowHealthLoop = 129;
constexpr float kRadiansToDegrees = 57.29578f;

// Guards each call that writes a rider or turret values to a seat, since the seat number comes
// straight from the command.
bool IsSeat(int nSeat) {
    return nSeat >= 0 && nSeat < Physic::kUnitSeats;
}

// The unit of a seat command: a level with its units and models, an index of the map's object
// spawns, and a unit that can be ridden. -1 otherwise.
int RideableUnit(const GameCommand& c) {
    if (!IsWorldReady()) return -1;
    const int nUnit = c.iReserve[0];
    // The index is checked against the object spawns before the unit is asked for its kind.
    if (nUnit < 0 || nUnit >= static_cast<int>(g_ObjectSpawns.size())) return -1;
    const int nKind = Physic::GetUnitKind(nUnit);
    if (nKind < 0 || nKind == 7 || nKind == 9 || nKind == 10) return -1;
    return nUnit;
}

// The turret part takes the low 16 bits of each value.
void SetTurret(int nUnit, int nSeat, const int32_t* pValues) {
    int values[Physic::kTurretValues];
    // The cast keeps the sign of the 16-bit value: 0xFFFF becomes -1 and 40000 becomes -25536.
    for (int i = 0; i < Physic::kTurretValues; ++i) values[i] = static_cast<int16_t>(pValues[i] & 0xFFFF);
    Physic::SetSeatTurret(nUnit, nSeat, values);
}

void RefreshAnimations(CChar& rider) {
    rider.GetAnimation(rider.m_nWeapon, 0);
    rider.GetAnimation(rider.m_nWeapon, 1);
}

// The view turns to the unit's heading.
void FaceUnit(int nUnit) {
    CVector3 f;
    if (!Physic::GetForward(nUnit, &f)) return;
    // Only the heading counts, so the slope is dropped. A unit pointing straight up has nothing
    // left to normalize; the check below then leaves the view as it was.
    f.y = 0.0f;
    f = f.Normalize();
    if (!IsFinite(f) || f.LengthSq() < 1.0e-12f) return;
    // Rounding can push the value just past 1, where acos gives NaN, hence the clamp. A forward of
    // (0, 0, -1) gives 0 degrees and (1, 0, 0) gives 90; (-1, 0, 0) also gives 90 from acos and is
    // mirrored to 270 by its negative x.
    const float fYaw = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -f.z))) * kRadiansToDegrees;
    CommandGame::SetViewYaw(f.x < 0.0f ? 360.0f - fYaw : fYaw);
}

}  // namespace

int HandleCmdRide(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int nLineNumber) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    const GameCommand& c = *pCommand;
    const int nUnit = RideableUnit(c);
    if (nUnit < 0) return 0;
    const int nRider = c.iSlot;
    const int nSeat = c.iReserve[1];
    const int nOwn = OwnSlot(*pSession);

    // Has to come before the rider is seated, because it asks whether the unit is still empty. It
    // concerns a unit that this client has been simulating and another player now boards.
    if (nRider != nOwn && Physic::IsDrivenHere(nUnit) && Physic::GetRiderCount(nUnit) == 0 &&
        Physic::GetControllerSlot(nUnit) == nOwn)
        Physic::EnableBodies(nUnit, false);  // the rider's client simulates it from now on
    if (IsSeat(nSeat)) Physic::SetSeatRider(nUnit, nSeat, nRider, nLineNumber);
    // The server sends the unit's maximum; one of 0 or less keeps the fraction.
    Physic::SetHealth(nUnit, c.iReserve[2], c.iReserve[3]);
    // 300 of 600 sets 0.5; the test also keeps the division away from zero.
    if (c.iReserve[3] > 0)
        Physic::SetHealthFraction(nUnit,
                                  static_cast<float>(c.iReserve[2]) / static_cast<float>(c.iReserve[3]));
    if (nSeat == 0) Physic::StartEngineSound(c.iReserve[0], nUnit);

    CChar* pRider = CharData::GetChar(nRider);
    // The seat and the health are already set at this point; only the soldier's part is left out.
    if (pRider == nullptr) return 0;
    if (CharData::GetLocalChar() == pRider) {
        if (IsLocalChar(nRider)) {
            // Reads the fraction set above, so the warning goes by the health that came with this
            // command. It is not started a second time if it is already sounding.
            if (Physic::GetHealthFraction(nUnit) < 0.3f &&
                !CommandGame::IsWarningLoopPlaying(kVehicleLowHealthLoop))
                CommandGame::StartWarningLoop(kVehicleLowHealthLoop);
            if (IsSeat(nSeat)) SetTurret(nUnit, nSeat, &c.iReserve[4]);
            Physic::SetLocalSeat(nUnit, nSeat);
            Physic::SetLocallyRidden(nUnit, true);
            pRider->m_bSeated = true;
            CommandGame::StopWarningLoop(kSoldierLowHealthLoop);
            pRider->StopLoopSound();
        }
        const int nKind = Physic::GetUnitKind(nUnit);
        // Kinds 3 and 4 get view mode 2, kind 8 gets 0 and the others 1.
        Physic::SetViewMode(nUnit, (nKind == 3 || nKind == 4) ? 2 : nKind == 8 ? 0 : 1, nSeat);
        CommandGame::ResetVehicleControl();
        // A player who boards while looking through a scope would otherwise keep the narrowed
        // view.
        g_bZoomed = false;
        g_fFieldOfView = 60.0f;
        pRider->m_nFirstFlag = 1;
        FaceUnit(nUnit);
    }
    // From here on the changes apply to any rider's soldier, not just the own one.
    pRider->m_nStance = CChar::kStanceRiding;
    pRider->m_pRideUnit = Physic::GetUnit(nUnit);
    pRider->m_nRideSeat = nSeat;
    pRider->m_nBodyState = 0;
    pRider->GetAnimation(pRider->m_nWeapon, 0);
    pRider->GetAnimation(pRider->m_nWeaponInHand, 1);
    return 0;
}

int HandleCmdChangeSeat(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand,
                        int nLineNumber) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    const GameCommand& c = *pCommand;
    const int nUnit = RideableUnit(c);
    if (nUnit < 0) return 0;
    const int nRider = c.iSlot;
    const int nSeat = c.iReserve[1];
    const int nOldSeat = c.iReserve[2];
    // The old seat is emptied before the new one is filled. If both are the same seat, the rider
    // still ends up in it; the other way round it would be left empty.
    if (IsSeat(nOldSeat)) Physic::SetSeatRider(nUnit, nOldSeat, Physic::kSeatEmpty, nLineNumber);
    if (IsSeat(nSeat)) {
        Physic::SetSeatRider(nUnit, nSeat, nRider, nLineNumber);
        // The turret values start at iReserve[3] here, but at iReserve[4] in HandleCmdRide, whose
        // record has two health values before them.
        SetTurret(nUnit, nSeat, &c.iReserve[3]);
    }
    if (CChar* pRider = CharData::GetChar(nRider)) pRider->m_nRideSeat = nSeat;
    if (nRider == OwnSlot(*pSession)) {
        if (g_pCamera != nullptr) g_pCamera->SetDirection(0.0f, 0.0f, 0.0f);
        Physic::SetLocalSeat(nUnit, nSeat);
    }
    // The engine sound follows the driver's seat: a move to 0 starts it and a move away from 0
    // stops it, while a change from 1 to 2 leaves it alone.
    if (nSeat == 0)
        Physic::StartEngineSound(c.iReserve[0], nUnit);
    else if (nOldSeat == 0)
        Physic::StopEngineSound(c.iReserve[0]);
    return 0;
}

int HandleCmdAlight(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int nLineNumber) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    const GameCommand& c = *pCommand;
    const int nUnit = RideableUnit(c);
    if (nUnit < 0) return 0;
    const int nRider = c.iSlot;
    const int nSeat = c.iReserve[1];
    const int nSeatKind = Physic::GetRideSeatKind(nUnit, nSeat);
    if (nSeatKind < 0) return 0;  // no such seat on this unit
    // The complement is negative for any slot and still tells who left: slot 3 gives -4, slot 0
    // gives -1, and a second ~ turns it back.
    if (IsSeat(nSeat)) Physic::SetSeatRider(nUnit, nSeat, ~nRider, nLineNumber);
    if (nSeatKind != 0) Physic::StopEngineSound(c.iReserve[0]);
    // The unit the rider left reports its resting place once it has come to rest.
    Physic::MarkStatePending(nUnit);

    CChar* pRider = CharData::GetChar(nRider);
    if (pRider == nullptr) return 0;
    pRider->m_pRideUnit = nullptr;
    pRider->m_nRideSeat = -1;
    // Read once for both branches below: a soldier who died in the vehicle keeps m_bSeated, and a
    // living one has it cleared.
    const bool bDead = pRider->m_nMove == CChar::kMoveDead;
    if (CharData::GetLocalChar() == pRider) {
        if (IsLocalChar(nRider)) {
            Physic::SetLocallyRidden(nUnit, false);
            CBoundBox body;
            // Takes the middle of the body's height: bounds from 2 to 4 give 3. Without bounds the
            // old ground height stays.
            if (Physic::GetBodyBounds(nUnit, &body))
                pRider->m_fGroundHeight = (body.min.y + body.max.y) * 0.5f;
            if (!bDead) {
                pRider->m_bSeated = false;
                CommandGame::StopWarningLoop(kVehicleLowHealthLoop);
            }
            Physic::AlightSoldier(nUnit, nRider);
            Physic::SetLocalSeat(nUnit, -1);
            // The rider has already given up the seat above, so this asks whether others are still
            // aboard a unit that is driven here.
            if (Physic::GetRiderCount(nUnit) > 0 && Physic::IsDrivenHere(nUnit))
                Physic::EnableBodies(nUnit, false);
        } else if (!bDead) {
            pRider->m_bSeated = false;
            Physic::SetViewMode(nUnit, 1, -1);
        }
    }
    pRider->m_nStance = 0;
    // RefreshAnimations looks up both animations by m_nWeapon, so the weapon in hand has to be put
    // back there first.
    if (pRider->m_nWeapon != pRider->m_nWeaponInHand) pRider->m_nWeapon = pRider->m_nWeaponInHand;
    RefreshAnimations(*pRider);
    return 0;
}
