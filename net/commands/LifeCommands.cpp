// Commands 150 to 158: the life cycle of soldiers and vehicles in a round (respawn, weapon change,
// death by another player's hand or by the world, a vehicle reset or destroyed) and the round's
// objectives (bomb sites, one objective, capture points). The server decides most of them.
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/script/FixedTexts.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelData.h"
#include "game/options/GameOption.h"
#include "game/tables/ItemTable.h"
#include "net/commands/CommandSupport.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/commands/HitReaction.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/WarningLoops.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ScopeZoom.h"

#include <kv/crt/Rand.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace CommandSupport;

namespace {

constexpr int kSoldierLowHealthLoop = 129;
constexpr int kVehicleLowHealthLoop = 128;
constexpr int kAlightCommand = 202;
// The three death animations of a standing soldier; the soldier code's animation list.
constexpr int kDeathAnimations[3] = {152, 153, 154};

// Respawn and destruction commands leave units of these kinds alone.
bool IsPooledKind(int nKind) {
    return nKind == 7 || nKind == 9 || nKind == 10;
}

// Without a camera everything counts as very far: Fall doesn't see the soldier as near, and
// Explode adds no shake.
float CameraDistance(const CVector3& v) {
    if (g_pCamera == nullptr) return 1.0e30f;
    return FloatSqrt(v.Subtract(g_pCamera->m_vEye).LengthSq());
}

bool IsOccluded(const CVector3& vCentre, float fRadius) {
    return g_pSceneTree != nullptr && g_pSceneTree->IsSphereOccluded(vCentre, fRadius);
}

// A local player who dies while riding leaves the unit: the alight goes to the room with the
// turret values of the seat the player held.
void AlightOnDeath(CClientSession& session, const CChar& soldier, bool bSendStateFirst) {
    const int nUnit = RoomServices::GetLocalRiddenUnit();
    if (nUnit < 0) return;
    if (bSendStateFirst) Physic::SendUnitState(nUnit);
    GameCommand c = OwnCommand(session, kAlightCommand);
    c.iReserve[0] = nUnit;
    c.iReserve[1] = 0;
    // These values stand when the seat has no turret to report. The query writes to a separate
    // array, so a failed call can't disturb them.
    int turret[Physic::kTurretValues] = {0, 1, 0, 1};
    int held[Physic::kTurretValues];
    if (Physic::GetSeatTurret(nUnit, soldier.m_nRideSeat, held))
        std::copy(held, held + Physic::kTurretValues, turret);
    for (int i = 0; i < Physic::kTurretValues; ++i) c.iReserve[2 + i] = turret[i];
    (void)session.requests.SendGameCommand(&c);
    // Cleared after the command is built and sent. The result of sending is ignored, so the local
    // player leaves the unit even if the request fails.
    Physic::SetLocallyRidden(nUnit, false);
}

// Besides the pose, kMoveDead serves as the guard in HandleCmdPlayerDie that stops a dead soldier
// from falling a second time.
void MarkDead(CChar& soldier) {
    soldier.m_nMove = CChar::kMoveDead;
    soldier.m_nStance = 0;
    soldier.m_fPitch = 0.0f;
}

// The soldier falls: a ragdoll when one may be lent, a death animation otherwise, and is dead
// afterwards (the soldier code poses and draws a ragdoll only for a dead soldier, and the respawn
// screens open only for one); a soldier thrown by a blast that gets no ragdoll keeps its pose.
// Returns the lent ragdoll's unit, or -1.
int Fall(const CClientSession& session, CChar& soldier, int nSlot) {
    const bool bLocal = CharData::GetLocalChar() == &soldier;
    const bool bNear =
        CameraDistance(soldier.m_vPos) < 1000.0f && !IsOccluded(soldier.m_vPos, soldier.m_fRadius);
    const bool bWatched = nSlot == OwnSlot(session) || nSlot == CharData::GetLocalCharIndex() || bNear;
    // The local soldier gets past the limit and the visibility test. Others must be watched: the
    // own slot, the slot of the local character, or within 1000 units of the camera and not
    // hidden. A soldier that already holds a ragdoll gets no second one.
    const bool bMayRagdoll =
        soldier.m_pRagdoll == nullptr &&
        (bLocal || (Physic::CountActiveRagDolls() <= CharData::GetRagdollLimit() && bWatched));
    if (bMayRagdoll) {
        const int nRagdoll = Physic::ActivateRagDoll(nSlot);
        if (nRagdoll >= 0) {
            soldier.m_pRagdoll = Physic::GetUnit(nRagdoll);
            (void)soldier.StartRagdoll();
            MarkDead(soldier);
            return nRagdoll;
        }
        // The pool lent none: the soldier falls by its animation instead.
    }
    // KnockDown sets kMoveBlast. In that state both the animation and MarkDead are skipped, so the
    // move state is still kMoveBlast when Fall returns.
    if (soldier.m_nMove != CChar::kMoveBlast) {
        int nAnimation = -1;
        // The stance has to be read before MarkDead sets it to 0; the other way round, every
        // soldier would die with a standing animation. A stance without a case plays nothing but
        // is still marked dead.
        switch (soldier.m_nStance) {
            case 0:
            case 5:
                nAnimation = kDeathAnimations[kv_rand() % 3];
                break;
            case 1:
                nAnimation = 155;
                break;
            case 2:
                nAnimation = 156;
                break;
            case 3:
                nAnimation = 160;
                break;
            default:
                break;
        }
        if (nAnimation >= 0) {
            soldier.PlayAnimation(nAnimation, 0.15f, 0, false);
            soldier.PlayAnimation(nAnimation, 0.15f, 1, false);
        }
        MarkDead(soldier);
    }
    return -1;
}

// What the own soldier's death does to the screen and the view.
void LocalDeathEffects(CClientSession& session, CChar& soldier, const CVector3& vFrom) {
    ShowHitDirection(soldier.m_vPos, vFrom);
    g_DamageEffect.Trigger(DAMAGEEFFECT_DEATHTIMER, 0);
    if (g_Option.m_nEnableGore != 0) g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    // HandleCmdPlayerRegen puts these bands out again when the own soldier respawns.
    if (session.offlineMode == 0) g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, 0);
    g_DamageEffect.ClearValues(4);
    // Zoom flag and field of view are reset together, so a soldier killed while aiming through a
    // scope doesn't leave the death view magnified.
    g_bZoomed = false;
    g_fFieldOfView = 60.0f;
    soldier.m_bDeadView = true;
}

void LocalPlayerDied(CClientSession& session, CChar& soldier, bool bSendStateFirst) {
    // The check keeps a loop that low health already started from being started again. The respawn
    // of the own soldier stops the warning loops.
    if (!CommandGame::IsWarningLoopPlaying(kSoldierLowHealthLoop))
        CommandGame::StartWarningLoop(kSoldierLowHealthLoop);
    soldier.StopLoopSound();
    AlightOnDeath(session, soldier, bSendStateFirst);
}

const char* Nickname(int nSlot) {
    const CRoomPlayerSlot* pSlot = PlayerSlot(nSlot);
    return pSlot != nullptr ? pSlot->profile.nickname : "";
}

// A unit blows up at the centre of its box: scorch mark, sounds, the big explosion, the unit
// destroyed (quietly when far or hidden) and the view shaken when near.
void Explode(int nUnit, bool bMayBeQuiet) {
    CBoundBox box;
    const int nKind = Physic::GetUnitKind(nUnit);
    // The bounds are fetched while the unit still exists, since Physic::Destroy comes further
    // down. An unknown unit has a negative kind and ends here, with no sound or effect.
    if (nKind < 0 || IsPooledKind(nKind) || !Physic::GetUnitBounds(nUnit, &box)) return;
    const CVector3 c = box.min.Add(box.max).Scale(0.5f);
    if (nUnit == Physic::GetLocalPlayerUnitIndex()) CommandGame::StopWarningLoop(kVehicleLowHealthLoop);

    if (g_pSceneTree != nullptr) {
        // Looks for the ground up to 100 units straight below the centre. The hit is left in
        // g_pSceneTree and the decal is placed from there, so no other trace may run in between.
        g_pSceneTree->RayTrace(c, c.Subtract({0.0f, 100.0f, 0.0f}), CSceneHirerachyTree::kRayTriangle);
        if (HitTakesMarks())
            Effects::AddDecal(g_pSceneTree->m_vHitPoint, g_pSceneTree->m_vHitNormal, 3, 1.0f);
    }
    CommandGame::PlaySound3D(196 + kv_rand() % 9, c);
    // Joins one of nine random blast sounds, 196 to 204, with a sound fixed by the unit's kind;
    // kinds not named here share 113.
    CommandGame::PlaySound3D(nKind == 1 ? 112 : nKind == 3 ? 114 : nKind == 4 ? 115 : 113, c);
    const float fScale = (nKind == 1 || nKind == 5) ? 0.65f : nKind == 3 ? 1.5f : nKind == 6 ? 0.35f : 1.0f;
    Effects::StartBigExplosion(c, fScale);

    const float fDistance = CameraDistance(c);
    // Quiet needs the caller's consent and a unit beyond the fog or hidden as a whole, judged by a
    // sphere of half the box diagonal. The negated comparison also counts a distance that is not a
    // number as far.
    const bool bQuiet = bMayBeQuiet && (!(fDistance < CommandGame::GetFogFar()) ||
                                        IsOccluded(c, box.GetDiagonalLength() * 0.5f));
    Physic::Destroy(nUnit, bQuiet);
    Effects::StopUnitEffects(nUnit);
    if (fDistance < 4000.0f) {
        // Full strength up to 2000 units, then a linear fall: at 3000 the factor is 1.5 - 0.75 =
        // 0.75, giving 3.75 and 450. It nears 0.5 at 4000, where the test above cuts the shake
        // off.
        const float f = std::min(1.0f, 1.5f - fDistance * 0.00025f);
        CommandGame::AddCameraShake(3, 5.0f * f, 600.0f * f, 2.0f, 5.0f);
    }
}

// Searches by the id of the spawn point, not by its place in the list. The first match wins and
// null entries are passed over.
const PlayerSpawn* FindSpawn(int nNumber) {
    for (const PlayerSpawn* pSpawn : g_PlayerSpawns)
        if (pSpawn != nullptr && pSpawn->id == nNumber) return pSpawn;
    return nullptr;
}

void KilledSoldier(CClientSession& session, const GameCommand& c) {
    const int nVictim = c.iReserve[1];
    const int nAttacker = c.iReserve[2];
    const ItemData* pWeapon = g_ItemTable.GetItemIfCode(c.szText, c.iReserve[5]);
    // Both slots come from the command and index g_RoomSlots further down, so they are checked
    // before anything else uses them.
    if (pWeapon == nullptr || !IsPlayerSlot(nVictim) || !IsPlayerSlot(nAttacker)) return;
    const int nOwn = OwnSlot(session);
    // Counted for the own player's kills alone, and before the soldiers are looked up, so the kill
    // counts even if one of them has no character.
    if (g_ChannelType == 1 && session.room.roomKind == 1 && nAttacker == nOwn)
        ++session.ownSlot.roundStats.value5;

    CChar* pVictim = CharData::GetChar(nVictim);
    const CChar* pAttacker = CharData::GetChar(nAttacker);
    if (pVictim == nullptr || pAttacker == nullptr) return;
    // Points from the attacker to the victim, so the blood sprays away from the shooter.
    const CVector3 d = pVictim->m_vPos.Subtract(pAttacker->m_vPos).Normalize();
    Effects::SprayBloodDecals(pVictim->m_vChest, d, 100.0f, 8, 3, 2);
    // Picks the first of three consecutive sounds: 90 to 92 for branch 1, 87 to 89 for the others.
    const int nBase = g_RoomSlots[nVictim].roundStats.branch == 1 ? 90 : 87;
    CommandGame::PlaySound3D(nBase + kv_rand() % 3, pVictim->m_vPos);
    CommandGame::PlaySound3D(93 + kv_rand() % 3, pVictim->m_vPos);

    const int nRagdoll = Fall(session, *pVictim, nVictim);
    const CVector3 vImpulse = ExtraVector(c, 0);
    // Without a ragdoll there is nothing to push. The impulse comes from the command and the force
    // is computed from positions, so each is tested before it can carry a non-finite number into
    // the physics.
    if (nRagdoll >= 0 && IsFinite(vImpulse)) {
        const CVector3 vForce = ApplyDeathImpulse(pVictim->m_vPos, pAttacker->m_vPos, vImpulse, pWeapon,
                                                  c.iReserve[6], c.iReserve[7]);
        if (IsFinite(vForce)) Physic::AddForceToAllParts(nRagdoll, vForce);
    }
    if (CharData::GetLocalChar() == pVictim) {
        LocalDeathEffects(session, *pVictim, pAttacker->m_vPos);
        ShakeCameraByWeapon(pWeapon, c.iReserve[6], c.iReserve[7]);
        // The death arrives with an attacker, and the alight goes out without the unit's state
        // before it; HandleCmdPlayerDie passes true and sends that state first.
        if (IsLocalChar(nVictim)) LocalPlayerDied(session, *pVictim, false);
    }
    g_RoomSlots[nVictim].roundStats.health = 0;

    const char cKind = pWeapon->Code[0];
    // Weapons with another first letter kill without a line in the kill feed.
    if (cKind == 'D' || cKind == 'E') {
        const int nViewer = Viewer(session);
        // Friendly means the attacker is on the viewer's team. The slot test comes first because
        // it guards the index; with no valid viewer the kill counts as not friendly.
        const bool bFriendly =
            IsPlayerSlot(nViewer) && g_RoomSlots[nAttacker].team == g_RoomSlots[nViewer].team;
        // fExtra[3] works as a flag in this command, set when it is exactly 99. A float holds 99
        // exactly, so the plain comparison is reliable. HandleCmdPlayerDie reads the same field as
        // a strength.
        CommandScreens::AddKill(Nickname(nAttacker), pWeapon->Index, Nickname(nVictim), c.fExtra[3] == 99.0f,
                                cKind == 'E', bFriendly);
    }
    const int nKind = session.room.roomKind;
    // The victim is matched by profile number rather than by slot.
    if (g_ChannelType == 1 && g_RoomSlots[nVictim].profile.idNumber == session.ownSlot.profile.idNumber &&
        (nKind == 0 || nKind == 1))
        CommandScreens::ShowQuickSelect(true);
}

void DestroyedUnit(CClientSession& session, const GameCommand& c) {
    const int nUnit = c.iReserve[1];
    // This code stands for a destruction without a weapon: the unit explodes, but nobody is named
    // in the kill feed.
    if (std::strcmp(c.szText, "FFFF") == 0) {
        Explode(nUnit, true);
        return;
    }
    const ItemData* pWeapon = g_ItemTable.GetItemIfCode(c.szText, c.iReserve[5]);
    const char* szUnit = Physic::GetUnitName(nUnit);
    if (pWeapon == nullptr || szUnit == nullptr || IsPooledKind(Physic::GetUnitKind(nUnit))) return;
    // The unit's own name stands in the kill feed where a victim's would.
    char szName[64];
    // Copied before Explode destroys the unit, so the feed line doesn't depend on what szUnit
    // points to afterwards.
    std::snprintf(szName, sizeof szName, "%s", szUnit);
    Explode(nUnit, true);
    const int nAttacker = c.iReserve[2];
    const char cKind = pWeapon->Code[0];
    // Tested after the explosion, so an invalid attacker costs the feed line but not the
    // destruction.
    if ((cKind == 'D' || cKind == 'E') && IsPlayerSlot(nAttacker)) {
        const int nViewer = Viewer(session);
        const bool bFriendly =
            IsPlayerSlot(nViewer) && g_RoomSlots[nAttacker].team == g_RoomSlots[nViewer].team;
        CommandScreens::AddKill(Nickname(nAttacker), pWeapon->Index, szName, false, cKind == 'E', bFriendly);
    }
}

void ShowCaptureLine(const char* szFormatId, int nPoint, int r, int g, int b) {
    char szText[256];
    char szLine[320];
    // The number stands directly before the text, with no space added here. The 320 bytes hold a
    // number of up to 11 characters together with a text that fills szText.
    std::snprintf(szLine, sizeof szLine, "%d%s", nPoint, Text(szFormatId, szText));
    CommandScreens::AddHudMessage(szLine, r, g, b);
}

}  // namespace

int HandleCmdPlayerRegen(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr) return 0;
    const GameCommand& c = *pCommand;
    CRoomPlayerSlot* pSlot = PlayerSlot(c.iSlot);
    if (pSlot == nullptr) return 0;
    // The slot is filled before the world is tested, so a client that is still loading has the
    // right branch, weapon and health once it is ready.
    pSlot->roundStats.branch = c.iReserve[1];
    pSlot->roundStats.weapon = c.iReserve[2];
    pSlot->roundStats.health = 1000;
    pSlot->roundStats.value4 = c.iReserve[3];
    pSlot->roundStats.value5 = c.iReserve[4];  // the kill value a kill by this player increments
    pSlot->roundStats.value15 = c.iReserve[5];
    if (!IsWorldReady()) return 0;

    const bool bOwn = c.iSlot == OwnSlot(*pSession);
    int nPoint = c.iReserve[0];
    if (pSession->room.roomKind == 1) {
        // In room kind 1 the spawn point is in iReserve[6], and its number also tells the area: 0
        // to 9 is area 0, 10 to 19 is area 1, so point 12 selects area 1. Other numbers leave the
        // chosen area as it was.
        nPoint = c.iReserve[6];
        if (nPoint >= 0 && nPoint <= 9) RoomServices::SetChosenSpawnArea(0);
        if (nPoint >= 10 && nPoint <= 19) RoomServices::SetChosenSpawnArea(1);
    }
    const PlayerSpawn* pSpawn = FindSpawn(nPoint);
    if (pSpawn == nullptr) return 0;  // no such spawn point on this level: nobody appears
    if (bOwn) {
        // Takes back what the own death left behind (warning loops, bands and camera shake) before
        // the new soldier appears.
        StopWarningLoops();
        RoomServices::ResetMusicState();
        g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, 1);  // the bands go out
        g_DamageEffect.ClearValues(4);
        RoomServices::ClearCameraShake();
    }
    CharData::SpawnChar(c.iSlot, pSpawn);
    if (bOwn) {
        RoomServices::SetLocalRespawnState(0);
        CloseEquipGrid();
    }
    return 0;
}

int HandleCmdUnitRegen(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr || !IsWorldReady()) return 0;
    const int nUnit = pCommand->iReserve[0];
    const int nKind = Physic::GetUnitKind(nUnit);
    if (nKind < 0 || IsPooledKind(nKind)) return 0;
    Physic::Respawn(nUnit);
    // Set after Respawn, so the vehicle's own maximum is the one that remains. A unit for which
    // VehicleOf finds no item keeps what Respawn gave it.
    if (const ItemData* pVehicle = VehicleOf(nUnit)) Physic::SetMaxHealth(nUnit, VehicleMaxHealth(pVehicle));
    return 0;
}

int HandleCmdPlayerDeath(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    // The number decides how the fields are read: iReserve[1] is the victim's slot for 152 and a
    // unit for the other command.
    if (pCommand->iCommand == 152)
        KilledSoldier(*pSession, *pCommand);
    else
        DestroyedUnit(*pSession, *pCommand);
    return 0;
}

int HandleCmdPlayerDown(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const int nSlot = pCommand->iSlot;
    if (nSlot < 0 || nSlot >= pSession->room.playerLimit) return 0;
    // Marks the body state and nothing else: health, move state and ragdoll are left to the death
    // commands.
    if (CChar* pChar = CharData::GetChar(nSlot)) pChar->m_nBodyState = 2;
    return 0;
}

int HandleCmdChangeWeapon(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const int nSlot = pCommand->iSlot;
    const int nWeapon = pCommand->iReserve[0];
    CRoomPlayerSlot* pSlot = PlayerSlot(nSlot);
    if (pSlot == nullptr || nWeapon < 0 || nWeapon >= g_ItemTable.GetItemCount(3)) return 0;
    // For the own player just the slot is updated; the character's weapon fields are left as they
    // are.
    if (nSlot != OwnSlot(*pSession)) {
        if (CChar* pChar = CharData::GetChar(nSlot)) {
            // The old weapon must be saved before the next line overwrites it.
            pChar->m_nWeaponInHand = pChar->m_nWeapon;
            pChar->m_nWeapon = nWeapon;
        }
    }
    pSlot->roundStats.weapon = nWeapon;
    return 0;
}

int HandleCmdBombState(CClientSession* pSession, int, int16_t, int16_t nSenderSlot, GameCommand* pCommand,
                       int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const GameCommand& c = *pCommand;
    const CRoomInfo& room = pSession->room;
    const int nViewer = Viewer(*pSession);
    // Three kinds of objective share this command. Channel type 1 means bomb sites and returns
    // inside this block whatever happens; otherwise room kind 4 has the single objective, and all
    // other rooms have control points.
    if (g_ChannelType == 1) {
        const int nSite = c.iReserve[0];
        if (room.roomKind != 0 || g_BombSites.empty() || !IsPlayerSlot(nSenderSlot)) return 0;
        if (nSite < 0 || nSite >= static_cast<int>(g_BombSites.size()) || g_BombSites[nSite] == nullptr)
            return 0;
        // The command doesn't say whether the bomb was planted or defused; the sender's side does.
        // Side 0 plants and sets the site to 1, side 1 defuses and sets it back to 0, and any
        // other side changes nothing.
        const int nSide = g_RoomSlots[nSenderSlot].sideTeam;
        if (nSide == 0) {
            CommandScreens::AddHudMessage(GetFixedText(fixed_text::kBombPlanted).c_str(), 255, 255, 64);
            g_BombSites[nSite]->state = 1;
        } else if (nSide == 1) {
            CommandScreens::AddHudMessage(GetFixedText(fixed_text::kBombDefused).c_str(), 255, 255, 64);
            g_BombSites[nSite]->state = 0;
        } else {
            return 0;
        }
        CommandGame::ResetBombPlanting();
        return 0;
    }
    char szText[256];
    char szLine[320];
    if (room.roomKind == 4) {
        // News about an objective other than the current one is dropped before the owner changes.
        if (c.iReserve[0] != CommandGame::GetObjectiveNumber()) return 0;
        const int nOwner = c.iReserve[1];
        CommandGame::SetObjectiveOwner(nOwner);
        std::snprintf(szLine, sizeof szLine, "%s", Text("m834", szText));
        // Orange when nobody owns it, blue for the viewer's team, red for the rest. A viewer
        // without a valid slot also sees red.
        if (nOwner < 0)
            CommandScreens::AddHudMessage(szLine, 255, 178, 0);
        else if (IsPlayerSlot(nViewer) && nOwner == g_RoomSlots[nViewer].team)
            CommandScreens::AddHudMessage(szLine, 153, 204, 255);
        else
            CommandScreens::AddHudMessage(szLine, 255, 64, 64);
        return 0;
    }
    const int nPoint = c.iReserve[0];
    if (nPoint < 0 || nPoint >= static_cast<int>(LevelData::ControlPoints.size())) return 0;
    ControlPoint* pPoint = LevelData::ControlPoints[static_cast<size_t>(nPoint)];
    if (pPoint == nullptr) return 0;
    const int nOwner = c.iReserve[1];
    // Owner and flash are set before the viewer is checked, so the point is right even for someone
    // who gets no message, sound or music.
    pPoint->team = nOwner;
    CommandGame::FlashControlPoint(nPoint);
    if (nOwner < 0 || !IsPlayerSlot(nViewer)) return 0;
    const int s = g_RoomSlots[nViewer].sideTeam;
    // The sounds below exist for two sides, so a viewer on neither gets none of the announcements.
    if (s != 0 && s != 1) return 0;
    const CVector3& vAt = pPoint->transform.position;
    if (nOwner == s) {
        const bool bFirst = c.iReserve[2] == 0;
        ShowCaptureLine(bFirst ? "m59" : "m60", nPoint, 153, 204, 255);
        // Side and bFirst choose the sound: side 1 with iReserve[2] not 0, for example, gives 75
        // and the text m60.
        CommandGame::PlaySound2D(s == 0 ? (bFirst ? 66 : 68) : (bFirst ? 73 : 75));
        CommandScreens::AddGameEvent(1, vAt);
        CommandGame::SetMusicState(3);
    } else {
        ShowCaptureLine("m61", nPoint, 255, 64, 64);
        CommandGame::PlaySound2D(s == 0 ? 67 : 74);
        CommandScreens::AddGameEvent(0, vAt);
        CommandGame::SetMusicState(2);
    }
    return 0;
}

int HandleCmdPlayerDie(CClientSession* pSession, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pSession == nullptr || pCommand == nullptr || !IsWorldReady()) return 0;
    const GameCommand& c = *pCommand;
    const int nSlot = c.iSlot;
    const int nKind = c.iReserve[1];
    CRoomPlayerSlot* pSlot = PlayerSlot(nSlot);
    if (pSlot == nullptr) return 0;
    pSlot->roundStats.health = 0;

    CChar* pChar = CharData::GetChar(nSlot);
    // A repeated command for a dead soldier brings no second fall, sounds or force. It also makes
    // bLocal false, so the local effects don't run again.
    const bool bFalls = pChar != nullptr && pChar->m_nMove != CChar::kMoveDead;
    const bool bLocal = bFalls && CharData::GetLocalChar() == pChar;
    int nRagdoll = -1;
    if (bFalls) {
        nRagdoll = Fall(*pSession, *pChar, nSlot);
        if (bLocal) {
            // This death has no attacker, so the soldier's own position is given as the origin of
            // the hit.
            LocalDeathEffects(*pSession, *pChar, pChar->m_vPos);
            if (IsLocalChar(nSlot)) LocalPlayerDied(*pSession, *pChar, true);
        }
        CommandGame::PlaySound3D(87 + kv_rand() % 3, pChar->m_vPos);
        CommandGame::PlaySound3D(93 + kv_rand() % 3, pChar->m_vPos);
        const CVector3 d = ExtraVector(c, 0).Normalize();
        const float e = c.fExtra[3];
        // Normalizing a zero vector may give no finite direction, hence the test on d as well as
        // on e. The upward part gets e + 30 on top: d = (1, 0, 0) with e = 20 gives (30, 50, 0).
        if (nRagdoll >= 0 && nKind == 4 && IsFinite(d) && std::isfinite(e))
            Physic::AddForceToAllParts(nRagdoll,
                                       {1.5f * e * d.x, 1.5f * e * d.y + e + 30.0f, 1.5f * e * d.z});
    }

    char szText[256];
    if (bLocal) {
        const CVector3 vAt = pChar->m_vPos;
        const char* szId = nullptr;
        switch (nKind) {
            case 1:
                if (nRagdoll >= 0) {
                    // Maps Rand01 onto -1 to 1, so 0.25 becomes -0.5: a slight sideways nudge
                    // beside the upward 10.
                    const float fx = Rand01() * 2.0f - 1.0f;
                    const float fz = Rand01() * 2.0f - 1.0f;
                    Physic::AddForceToAllParts(nRagdoll, {fx, 10.0f, fz});
                }
                CommandGame::PlaySound3D(87 + kv_rand() % 3, vAt);
                szId = "m62";
                break;
            case 2:
                CommandGame::PlaySound3D(87 + kv_rand() % 3, vAt);
                szId = "m63";
                break;
            case 4:
                // The ragdoll's push for this kind was already given above, so sound and text are
                // all that is left.
                CommandGame::PlaySound3D(87 + kv_rand() % 3, vAt);
                szId = "m65";
                break;
            case 5:
                CharData::ShakeCameraByExplosion(vAt);
                if (nRagdoll >= 0) Physic::AddForceToAllParts(nRagdoll, {0.0f, 100.0f, 0.0f});
                CommandGame::PlaySound3D(81 + kv_rand() % 3, vAt);
                CommandGame::PlaySound3D(96 + kv_rand() % 3, vAt);
                CommandGame::PlaySound3D(196 + kv_rand() % 9, vAt);
                Effects::StartSmallExplosion(vAt);
                szId = "m64";
                break;
            default:
                break;
        }
        if (szId != nullptr) CommandScreens::AddHudMessage(Text(szId, szText), 255, 0, 0);
        return 0;
    }
    // The own death has its text in the local branch above. Getting here with the own slot means
    // the soldier was already dead or isn't the local character, and no line is shown.
    if (nSlot == OwnSlot(*pSession)) return 0;
    char szLine[1200];
    const char* szId = nKind == 1   ? "m62_1"
                       : nKind == 2 ? "m63_1"
                       : nKind == 4 ? "m65_1"
                       : nKind == 5 ? "m64_1"
                                    : nullptr;
    // Kind 0 has a line for other players' deaths but none in the local switch. It puts a space
    // after the nickname, while the other texts follow it directly.
    if (nKind == 0)
        std::snprintf(szLine, sizeof szLine, "%s %s", pSlot->profile.nickname, Text("m859", szText));
    else if (szId != nullptr)
        std::snprintf(szLine, sizeof szLine, "%s%s", pSlot->profile.nickname, Text(szId, szText));
    else
        return 0;
    CommandScreens::AddHudMessage(szLine, 255, 0, 0);
    return 0;
}

int HandleCmdUnitDestroyed(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    if (pCommand == nullptr || !IsWorldReady()) return 0;
    // Passing false rules out the quiet destruction, however far or hidden the unit is. No weapon
    // or attacker is read, so the kill feed gets no line.
    Explode(pCommand->iReserve[0], false);
    return 0;
}
