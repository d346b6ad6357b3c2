// Commands 100 to 105: what one player's weapon or tool does to another player or a vehicle.
// The shooter only reports; every member applies the relayed command with the health values the
// server put into it.
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/options/GameOption.h"
#include "game/tables/ItemTable.h"
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/commands/HitReaction.h"
#include "net/services/CommandServices.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"

#include <kv/crt/Rand.h>

#include <algorithm>
#include <cstdio>

using namespace CommandSupport;

namespace {

// Started for the own soldier below kLowHealth and stopped by HandleCmdPlayerHealth from
// kLowHealth + 1; at exactly 300 the loop stays as it is.
constexpr int kSoldierLowHealthLoop = 129;
constexpr int kVehicleLowHealthLoop = 128;
// Soldier health is in tenths of a percent, as the heal message shows: 300 is printed as 30%.
constexpr int kLowHealth = 300;
constexpr int kTeamHitGapMs = 2000;

// Gives an empty string outside the slots, so the result can go straight into a format.
const char* Nickname(int nSlot) {
    const CRoomPlayerSlot* pSlot = PlayerSlot(nSlot);
    return pSlot != nullptr ? pSlot->profile.nickname : "";
}

CVector3 CameraEye() {
    return g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3{};
}

// Blood on the surfaces behind a soldier that was hit: only near enough to be seen and only when
// the soldier is not hidden behind an occluder.
void SprayHitDecals(const CChar& victim, const CVector3& vDirection) {
    // The direction is checked once here because every ray below is built from it.
    if (g_pCamera == nullptr || g_pSceneTree == nullptr || !IsFinite(vDirection)) return;
    const float fDistance = FloatSqrt(victim.m_vPos.Subtract(CameraEye()).LengthSq());
    // Written as a negated comparison so that a NaN distance returns too.
    if (!(fDistance < CommandGame::GetFogFar() * 0.5f)) return;
    if (g_pSceneTree->IsSphereOccluded(victim.m_vPos, victim.m_fRadius)) return;
    // Three to five rays, each bent by up to 0.625 per axis before it is normalised, which spreads
    // the marks around the line of the shot.
    const int nRays = 3 + kv_rand() % 3;
    for (int i = 0; i < nRays; ++i) {
        CVector3 ray = vDirection;
        ray.x += (Rand01() - 0.5f) * 1.25f;
        ray.y += (Rand01() - 0.5f) * 1.25f;
        ray.z += (Rand01() - 0.5f) * 1.25f;
        ray = ray.Normalize();
        // Starts at the chest and reaches 100 units along the ray, so only surfaces close behind
        // the victim are marked.
        g_pSceneTree->RayTrace(victim.m_vChest, victim.m_vChest.Add(ray.Scale(100.0f)),
                               CSceneHirerachyTree::kRayTriangle);
        const int nDecal = 1 + kv_rand() % 2;
        // Judges the trace just made: no other scene query may come between the two, or the mark
        // would land on that query's hit.
        if (HitTakesMarks())
            Effects::AddDecal(g_pSceneTree->m_vHitPoint, g_pSceneTree->m_vHitNormal, nDecal, 1.0f);
    }
}

// Applies a relayed hit to a soldier. iReserve holds the victim [1], the attacker [2], the
// weapon's check value [5] and the ammunition entry and group [6] and [7]; iExtra[2] is the new
// health and fExtra[0] to [2] the hit position. HandleCmdHit has already checked both slots, which
// index g_RoomSlots here.
void HitSoldier(CClientSession& session, const GameCommand& c, int nLineNumber) {
    const int nVictim = c.iReserve[1];
    const int nAttacker = c.iReserve[2];
    const int nHealth = c.iExtra[2];
    const ItemData* pWeapon = g_ItemTable.GetItemIfCode(c.szText, c.iReserve[5]);
    CChar* pVictim = CharData::GetChar(nVictim);
    const CChar* pAttacker = CharData::GetChar(nAttacker);
    if (pWeapon == nullptr || pVictim == nullptr || pAttacker == nullptr) return;
    // A hit that arrives after the death must not write health to the slot again.
    if (pVictim->m_nMove == CChar::kMoveDead) return;
    CRoomPlayerSlot& victimSlot = g_RoomSlots[nVictim];
    const CRoomPlayerSlot& attackerSlot = g_RoomSlots[nAttacker];

    // Plays one of three sounds: 84 to 86 for branch 1, 81 to 83 for the others.
    const int nPain = (victimSlot.roundStats.branch == 1 ? 84 : 81) + kv_rand() % 3;
    CommandGame::PlaySound3D(nPain, pVictim->m_vPos);
    CommandGame::PlaySound3D(96 + kv_rand() % 3, pVictim->m_vPos);

    // Points from the attacker to the victim; both the blood rays and the kick axis below use it.
    const CVector3 d = pVictim->m_vPos.Subtract(pAttacker->m_vPos).Normalize();
    SprayHitDecals(*pVictim, d);

    if (nVictim == OwnSlot(session)) {
        ShowHitDirection(pVictim->m_vPos, pAttacker->m_vPos);
        if (g_Option.m_nEnableGore != 0 && g_pCamera != nullptr) {
            const CVector3 vForward = g_pCamera->m_vTarget.Subtract(g_pCamera->m_vEye).Normalize();
            // Seven units in front of the eye and seven below it.
            const CVector3 vAt = g_pCamera->m_vEye.Add(vForward.Scale(7.0f)).Subtract({0.0f, 7.0f, 0.0f});
            Effects::StartBlood(vAt, vForward);
        }
        AddHitShakes();
        const CVector3 vHit = ExtraVector(c, 0);
        CVector3 vPush = pVictim->m_vPos.Subtract(vHit);
        // Lifts the push before it is normalised, so the victim is thrown upwards as well. An
        // offset of (50, 0, 0) from the hit becomes (50, 50, 0), or about (0.71, 0.71, 0).
        vPush.y += 50.0f;
        vPush = vPush.Normalize();
        if (nHealth < kLowHealth) {
            // Tested first so that repeated hits do not start the loop again.
            if (!CommandGame::IsWarningLoopPlaying(kSoldierLowHealthLoop))
                CommandGame::StartWarningLoop(kSoldierLowHealthLoop);
            CommandGame::PlaySound2D(77);
        }
        // A hit position that is no number gives no push direction: the stagger is left out.
        if (IsFinite(vPush)) ApplyHitReaction(pVictim, vPush, pWeapon, c.iReserve[6], c.iReserve[7], vHit);
    }
    if (nHealth < kLowHealth) CommandGame::PlaySound3D(77, pVictim->m_vPos);

    // The hit direction turned by 90 degrees in the ground plane, so the body tips along the shot:
    // d = (1, 0, 0) gives the axis (0, 0, -1).
    pVictim->m_vKickAxis = CVector3(d.z, 0.0f, -d.x);
    pVictim->m_fKickAngle = 30.0f;
    // Health is taken from the record, not subtracted, so each member ends with the same value.
    victimSlot.roundStats.health = nHealth;

    // The extra sound for hitting a teammate needs more than 2000 between this line number and
    // that of the last hit. Any hit on a living soldier renews lastHitLine, so steady fire keeps
    // it silent: hits at 5000, 6500 and 8000 are only 1500 apart.
    if (nLineNumber - session.lastHitLine > kTeamHitGapMs && attackerSlot.team == victimSlot.team &&
        nAttacker != nVictim && session.room.roomKind != 1)
        CommandGame::PlaySound3D(125 + kv_rand() % 3, pVictim->m_vPos);
    session.lastHitLine = nLineNumber;
}

// Only units of kinds 1 and 2 are pushed, and a direction that is not finite is dropped before it
// reaches the physics.
void PushUnit(int nUnit, const CVector3& d) {
    const int nKind = Physic::GetUnitKind(nUnit);
    if ((nKind == 1 || nKind == 2) && IsFinite(d)) Physic::ApplyHitForce(nUnit, d.Scale(10.0f));
}

// Uses the same record layout as HitSoldier, but iReserve[1] is a unit index. HandleCmdHit does
// not check it, so the tests on kind and bounds here must come before any other use.
void HitUnit(const GameCommand& c) {
    const int nUnit = c.iReserve[1];
    const ItemData* pWeapon = g_ItemTable.GetItemIfCode(c.szText, c.iReserve[5]);
    const CChar* pAttacker = CharData::GetChar(c.iReserve[2]);
    CBoundBox box;
    if (Physic::GetUnitKind(nUnit) < 0 || pWeapon == nullptr || pAttacker == nullptr) return;
    if (!Physic::GetUnitBounds(nUnit, &box)) return;
    const CVector3 d = box.GetBottomCenter().Subtract(pAttacker->m_vPos).Normalize();
    const CVector3 vCentre = box.min.Add(box.max).Scale(0.5f);

    // The record carries plain health while the unit keeps a fraction: 250 of 1000 becomes 0.25.
    // Without a known maximum the fraction stays unchanged.
    const int nMax = VehicleMaxHealth(VehicleOf(nUnit));
    if (nMax > 0)
        Physic::SetHealthFraction(nUnit, static_cast<float>(c.iExtra[2]) / static_cast<float>(nMax));

    // The first two letters of the weapon's code select the reaction below.
    const char cKind = pWeapon->Code[0];
    const char cType = pWeapon->Code[1];
    if (nUnit == Physic::GetLocalPlayerUnitIndex()) {
        if (const CChar* pLocal = CharData::GetLocalChar())
            ShowHitDirection(pLocal->m_vPos, pAttacker->m_vPos);
        CommandScreens::AddGameEvent(2, pAttacker->m_vPos);
        if (cKind == 'D' && cType == 'L') {
            CommandGame::PlaySound3D(196 + kv_rand() % 9, vCentre);
            CommandGame::AddCameraShake(3, 5.0f, 320.0f, 2.0f, 1.0f);
            PushUnit(nUnit, d);
        } else if (cKind == 'D' && (cType == 'M' || cType == 'N')) {
            CommandGame::AddCameraShake(3, 1.0f, 50.0f, 1.0f, 3.0f);
            PushUnit(nUnit, d);
        } else if (cKind == 'E') {
            // For these weapons the loaded ammunition decides, so the second letter is taken from
            // the entry the record names. A missing entry gives '\0', which matches no case.
            const ItemData* pShell = AmmoEntryItem(pWeapon, c.iReserve[6], c.iReserve[7]);
            const char cShell = pShell != nullptr ? pShell->Code[1] : '\0';
            if (cShell == 'F' || cShell == 'I' || cShell == 'K') {
                CommandGame::AddCameraShake(3, 3.0f, 200.0f, 2.0f, 5.0f);
                PushUnit(nUnit, d);
            } else if (cShell == 'J') {
                CommandGame::AddCameraShake(3, 1.0f, 50.0f, 1.0f, 3.0f);
                PushUnit(nUnit, d);
            }
        }
        // Reads the fraction after the update above, so the hit that takes the vehicle below half
        // starts the loop.
        if (cKind == 'D' && Physic::GetHealthFraction(nUnit) < 0.5f &&
            !CommandGame::IsWarningLoopPlaying(kVehicleLowHealthLoop))
            CommandGame::StartWarningLoop(kVehicleLowHealthLoop);
    } else if (cKind == 'D' && cType == 'L') {
        if (g_pCamera != nullptr) {
            const float fDistance = FloatSqrt(vCentre.Subtract(g_pCamera->m_vEye).LengthSq());
            if (fDistance < 4000.0f) {
                // Fades in a straight line to nothing at 4000 units: at 1000, f is 0.75, which
                // gives a strength of 1.5 and an amplitude of 225.
                const float f = std::min(1.0f, 1.0f - fDistance * 0.00025f);
                CommandGame::AddCameraShake(3, 2.0f * f, 300.0f * f, 1.0f, 3.0f);
            }
        }
        CommandGame::PlaySound3D(196 + kv_rand() % 9, vCentre);
    }
}

}  // namespace

int HandleCmdSelectBranch(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr) return 0;
    const int nBranch = pCommand->iReserve[0];
    if (nBranch < 0 || nBranch >= kEquipBranches) return 0;  // branches 0 to 4 only
    // The slot is the one written in the record, and PlayerSlot drops it when it is outside the
    // room.
    if (CRoomPlayerSlot* pSlot = PlayerSlot(pCommand->iSlot)) pSlot->roundStats.branch = nBranch;
    return 0;
}

// Sets a player's health to iReserve[1]. An iReserve[2] of 1 means an injury, shown only to the
// player concerned; any other value is a heal, which every member sees as a message.
int HandleCmdPlayerHealth(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const int nTarget = pCommand->iReserve[0];
    const int nHealth = pCommand->iReserve[1];
    CRoomPlayerSlot* pTarget = PlayerSlot(nTarget);
    if (pTarget == nullptr) return 0;
    const bool bOwn = nTarget == OwnSlot(*pSession);
    char szText[256];
    if (pCommand->iReserve[2] == 1) {
        pTarget->roundStats.health = nHealth;
        if (!bOwn) return 0;
        g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
        CommandScreens::AddHudMessage(Text("m833", szText), 255, 64, 64);
        CommandGame::PlaySound2D(81 + kv_rand() % 3);
        // The same limit as in HitSoldier: 299 starts the loop, 300 does not.
        if (nHealth <= kLowHealth - 1 && !CommandGame::IsWarningLoopPlaying(kSoldierLowHealthLoop))
            CommandGame::StartWarningLoop(kSoldierLowHealthLoop);
        return 0;
    }
    // The line below uses two looked-up texts at once, so each needs its own buffer.
    char szSelf[256];
    char szHealed[256];
    char szLine[1200];
    // A player who healed himself is named by the text "m50" instead of his nickname.
    const char* szName = pCommand->iSlot == nTarget ? Text("m50", szSelf) : pTarget->profile.nickname;
    std::snprintf(szLine, sizeof szLine, "%s %s(%d%s) %s", Nickname(pCommand->iSlot), szName,
                  static_cast<int>(nHealth * 0.1), "%", Text("m49", szHealed));
    CommandScreens::AddHudMessage(szLine, 255, 255, 255);
    pTarget->roundStats.health = nHealth;
    if (bOwn) {
        CommandGame::PlaySound2D(100);
        if (nHealth >= kLowHealth + 1) CommandGame::StopWarningLoop(kSoldierLowHealthLoop);
    }
    return 0;
}

// Applies a repair: iReserve[0] is the unit, [1] its new health and [2] the maximum, so 450 of 600
// sets the fraction to 0.75 and the message shows 75%.
int HandleCmdUnitRepair(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr || !IsWorldReady()) return 0;
    const int nUnit = pCommand->iReserve[0];
    const char* szUnit = Physic::GetUnitName(nUnit);
    if (szUnit == nullptr) return 0;
    // A repair without a maximum would divide by zero: the fraction stays as it is.
    if (pCommand->iReserve[2] > 0)
        Physic::SetHealthFraction(
            nUnit, static_cast<float>(pCommand->iReserve[1]) / static_cast<float>(pCommand->iReserve[2]));
    // Read back from the unit, so the message is right even when the record had no maximum and
    // nothing was set.
    const float fFraction = Physic::GetHealthFraction(nUnit);
    char szText[256];
    char szLine[1200];
    std::snprintf(szLine, sizeof szLine, "%s %s(%d%s)%s", Nickname(pCommand->iSlot), szUnit,
                  static_cast<int>(fFraction * 100.0f), "%", Text("m51", szText));
    CommandScreens::AddHudMessage(szLine, 255, 255, 0);
    if (nUnit == Physic::GetLocalPlayerUnitIndex() && fFraction >= 0.3f)
        CommandGame::StopWarningLoop(kVehicleLowHealthLoop);
    return 0;
}

int HandleCmdAmmoSupply(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    // Every member receives the command, but only the one it names refills.
    if (pCommand->iReserve[0] != OwnSlot(*pSession)) return 0;
    CommandGame::RefillAmmo();
    CommandGame::PlayTableSound2D(109);
    return 0;
}

// Serves commands 103 (soldier) and 104 (unit). It checks the sender, shows the hit as a game
// event where that applies, then passes the record to HitSoldier or HitUnit.
int HandleCmdHit(CClientSession* pSession, int, int16_t, int16_t nSenderSlot, GameCommand* pCommand,
                 int nLineNumber) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const GameCommand& c = *pCommand;
    const int nVictim = c.iReserve[1];
    const int nAttacker = c.iReserve[2];
    // Only the attacker's own client reports its hits: a hit in another member's name is dropped.
    if (!IsPlayerSlot(nAttacker) || nAttacker != nSenderSlot) {
        ReportDropped(c.iCommand, nSenderSlot);
        return 0;
    }
    const bool bSoldier = c.iCommand == 103;
    // Needed before the team lookup below indexes g_RoomSlots with the victim. In a unit hit this
    // value is no slot, so HitUnit checks it.
    if (bSoldier && !IsPlayerSlot(nVictim)) return 0;

    const int nViewer = Viewer(*pSession);
    const CVector3 vAt = ExtraVector(c, 0);
    const bool bSameTeam =
        bSoldier && IsPlayerSlot(nViewer) && g_RoomSlots[nVictim].team == g_RoomSlots[nViewer].team;
    // Shown to the victim's team, and to a viewer who holds no player slot. bSameTeam is false for
    // a unit hit, so there only the second case applies.
    if ((!IsPlayerSlot(nViewer) || bSameTeam) && IsFinite(vAt)) CommandScreens::AddGameEvent(0, vAt);

    if (bSoldier)
        HitSoldier(*pSession, c, nLineNumber);
    else
        HitUnit(c);
    return 0;
}
