#include "net/handlers/GameStateHandlers.h"

#include "engine/math/Vector3.h"
#include "net/commands/DispatchGameCommand.h"
#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelData.h"
#include "net/handlers/LineFields.h"
#include "net/handlers/RoomFields.h"
#include "net/handlers/RoomGame.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"
#include "physics/world/PhysicWorld.h"
#include "ui/console/Console.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kScoreA = 6;  // room.teamStats: TeamScore A and B, TeamWinLose A and B
constexpr int kWinLoseA = 8;
constexpr int kControlValues = 18;
constexpr float kControlScale = 512.0f;

constexpr int kBombLay = 0;
constexpr int kBombExplode = 1;
constexpr int kBombRemove = 2;
constexpr int kPlayerExplosive = 2;
constexpr int kPlayerMineKind = 3;
constexpr int kMissionBombKind = 0;
constexpr float kMineTimeA = 30.0f;
constexpr float kMineTimeB = 180.0f;

constexpr int kTickingSound = 99;
constexpr int kBadlyWoundedSound = 77;
constexpr int kBadlyWounded = 300;  // health below this (and above 0) is a bad wound
constexpr int kBombAlarmSeconds = 59;
constexpr float kBombSiteBlastSize = 2.5f;
constexpr float kBombSiteShake = 10000.0f;

// Respawn waits of the local soldier, in milliseconds.
constexpr DWORD kSmallRoomWait = 7000;
constexpr DWORD kLargeRoomWait = 10000;
constexpr DWORD kRoomWait = 18000;
constexpr int kLargeRoomPlayers = 9;
// A round's go kept from the level's loading opens the round only while this many seconds or more
// of the respawn wave are left, so that the player has them to choose on the spawn map.
constexpr int kLateGoCountdown = 9;

bool Answered(int nResult) {
    return nResult == 0 || nResult == 1;
}

// The level and the physics world are there to apply the room's state to.
bool GameReady() {
    return g_bLevelLoaded && g_pPhysicWorld != nullptr;
}

void Log(const char* szLine) {
    if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szLine, false);
}

// The player slots below the room's player limit.
int PlayerSlotLimit(const CRoomInfo& room) {
    return std::clamp(room.playerLimit, 0, kRoomSlots);
}

CRoomPlayerSlot* PlayerSlot(int nSlot) {
    return nSlot >= 0 && nSlot < kRoomSlots ? &g_RoomSlots[nSlot] : nullptr;
}

const CRoomPlayerSlot* OwnSlot(const CClientSession& session) {
    return PlayerSlot(session.ownSlot.slotIndex);
}

// The units whose health the session keeps: the world's, as far as the table reaches.
int KeptUnits() {
    return std::clamp(GameServices::UnitCount(), 0, kUnitHealthRows);
}

// A unit's control values are the 2nd to 19th raw bytes of its token; a shorter token gives 0
// for the rest.
void ReadControls(CLineFields& fields, UnitSnapshot& unit) {
    const char* szToken = fields.RawToken();
    const std::size_t nLength = fields.LastTokenLength();
    for (int i = 0; i < kControlValues; ++i) {
        const std::size_t nByte = static_cast<std::size_t>(i) + 1;
        unit.control[i] = nByte < nLength ? static_cast<unsigned char>(szToken[nByte]) / kControlScale : 0.0f;
    }
}

void ApplyPointStates(CLineFields& fields, int n, bool bApply) {
    for (int i = 0; i < n && !fields.AtEnd(); ++i) {
        const int nState = fields.Int();
        if (!bApply) continue;
        ControlPoint* pPoint = LevelData::ControlPoints[static_cast<std::size_t>(i)];
        if (pPoint != nullptr) pPoint->team = nState == 0 ? 0 : nState == 1 ? 1 : -1;
    }
}

void ExplodeBombSites() {
    const float normal[3] = {0.0f, 1.0f, 0.0f};
    for (const BombSite* pSite : g_BombSites) {
        if (pSite == nullptr || pSite->flag == 0) continue;
        const float position[3] = {pSite->x, pSite->y, pSite->z};
        if (!GameServices::StartGroundExplosion(position, kBombSiteBlastSize, normal)) continue;
        (void)PlaySound3D(0, 196 + kv_rand() % 9, CVector3(pSite->x, pSite->y, pSite->z), false);
        GameServices::ShakeCameraByExplosion(position, kBombSiteShake);
    }
}

// Whether the local soldier's respawn is due now; remembers or forgets the time of death.
bool RespawnDue(CClientSession& session, int nCountdown, DWORD nNow) {
    CGameStateRecords& state = session.gameState;
    const int nLife = GameServices::LocalSoldierLife();
    if (nLife == 1) state.deathTimeSet = false;
    if (nLife > 0) return false;
    // Without a soldier (one who joined the running game; a go kept from the level's loading
    // opens the round first) there is no death to wait out: the player enters with the round
    // clock's next respawn, as the dead with a chosen point do.
    const bool bNoSoldier = nLife < 0;
    if (!bNoSoldier && (RoomServices::GetLocalRespawnState() < 0 || RoomServices::GetChosenSpawnArea() < 0)) {
        if (!state.deathTimeSet) {
            state.deathTime = nNow;
            state.deathTimeSet = true;
        }
        const bool bSmallRoom = session.room.roomKind == 1;
        const bool bManyPlayers = LobbyScreens::ShownPlayerCount() >= kLargeRoomPlayers;
        const DWORD nWait = !bSmallRoom ? kRoomWait : bManyPlayers ? kLargeRoomWait : kSmallRoomWait;
        // Unsigned differences hold across the clock's wrap.
        if (nNow - state.deathTime < nWait) return false;
        if (bSmallRoom && bManyPlayers) ShopScreens::HideLobbyDialog();
        return true;
    }
    // A chosen spawn point and no wait: the respawn follows the round clock's countdown, measured
    // from the clock before this one (the first clock after joining has none), in milliseconds:
    // the clocks come about a second apart, and whole seconds let a countdown of 0 pass unused
    // whenever its clock came a little early.
    return state.roundClockSeen &&
           nNow - state.lastRoundClockTime > static_cast<DWORD>(std::max(nCountdown, 0)) * 1000u;
}

// A go that came while the own level was loading opens the round at the start of a respawn wave;
// until then the round clock brings no one in. False while it still waits.
bool OpenLateRound(CClientSession& session, int nCountdown) {
    CGameStateRecords& state = session.gameState;
    if (!state.goPending) return true;
    if (nCountdown < kLateGoCountdown) return false;
    state.goPending = false;
    GameCommand go = state.pendingGo;
    (void)DispatchGameCommand(&session, session.ownSlot.roomNumber, static_cast<int16_t>(go.iSenderId),
                              static_cast<int16_t>(go.iSlot), &go, 0);
    return true;
}

void Respawn(CClientSession& session, int nCountdown) {
    CGameStateRecords& state = session.gameState;
    const DWORD nNow = timeGetTime();
    const bool bDue = RespawnDue(session, nCountdown, nNow);
    state.lastRoundClockTime = nNow;
    state.roundClockSeen = true;
    const CRoomPlayerSlot* pOwn = OwnSlot(session);
    const int nTeam = pOwn != nullptr ? pOwn->team : 2;
    if (RoomServices::GetChosenSpawnArea() < 0)
        RoomServices::SetChosenSpawnArea(FirstControlPointOfTeam(nTeam));
    if (!bDue || session.observer != 0 || pOwn == nullptr) return;
    // The next request waits as long again, should this one bring no soldier back.
    state.deathTime = nNow;
    SendOwnRespawn(session, session.room.roomKind == 1 ? 0 : RoomServices::GetChosenSpawnArea());
    (void)PlaySound2D(0, (nTeam == 0 ? 71 : 78) + kv_rand() % 2, false);
}

}  // namespace

int HandleGameDataInfo(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    if (!Answered(fields.Result()) || !GameReady()) return 0;

    // Counts, slot, observer and unit indexes are the server's: every loop ends at the line's end
    // and indexes outside their tables are read and skipped.
    const int nPoints = fields.Int();
    const bool bApply = nPoints == static_cast<int>(LevelData::ControlPoints.size());
    ApplyPointStates(fields, nPoints, bApply);

    Hud::SetGameValue(fields.Int());
    Hud::SetSecondGameValue(-1);
    Hud::SetBombSeconds(0);

    const int nPlayers = fields.Int();
    for (int i = 0; i < nPlayers && !fields.AtEnd(); ++i) {
        const int nSlot = fields.Int();
        int values[8];
        for (int& v : values) v = fields.Int();
        CRoomPlayerSlot* pSlot = PlayerSlot(nSlot);
        if (pSlot == nullptr) continue;
        CRoundStats& stats = pSlot->roundStats;
        stats.roundValue = values[0];
        stats.scoreC = values[1];
        stats.scoreD = values[2];
        stats.branch = values[3];
        stats.weapon = values[4];
        stats.health = values[5];
        stats.ridingUnit = values[6];
        stats.seat = values[7];
    }

    const int nObservers = fields.Int();
    for (int i = 0; i < nObservers && !fields.AtEnd(); ++i) {
        const int nObserver = fields.Int();
        const int nPlayerId = fields.Int();
        const unsigned nPublic = fields.UInt();
        const int16_t nPublicPort = fields.Short();
        const unsigned nPrivate = fields.UInt();
        const int16_t nPrivatePort = fields.Short();
        (void)RegisterObserver(session, nObserver, nPlayerId, nPublic, nPublicPort, nPrivate, nPrivatePort);
    }

    const int nUnits = fields.Int();
    const int nKept = KeptUnits();
    char szLine[128];
    for (int i = 0; i < nUnits && !fields.AtEnd(); ++i) {
        const int nUnit = fields.Short();
        const int nHealth = fields.Int();
        UnitSnapshot unit;
        for (float& f : unit.position) f = fields.Float();
        for (float& f : unit.orientation) f = fields.Float();
        ReadControls(fields, unit);
        for (int16_t& n : unit.turretYaw) n = fields.Short();
        for (int16_t& n : unit.turretPitch) n = fields.Short();
        if (nUnit >= 0 && nUnit < nKept) session.gameState.unitHealth[nUnit] = nHealth;
        if (!bApply) continue;
        if (GameServices::ApplyUnitSnapshot(nUnit, unit)) {
            std::snprintf(szLine, sizeof szLine, "DO_GDATA_INFO %dth Unit", nUnit);
            Log(szLine);
        }
    }

    std::snprintf(szLine, sizeof szLine, "DO_GDATA_INFO CPointCnt :%d UnitCount: %d", nPoints, nUnits);
    Log(szLine);
    if (!bApply) {
        Log("CPointCnt !=  LevelData::ControlPoints.size()");
        return 0;
    }

    const int nLimit = PlayerSlotLimit(session.room);
    for (int i = 0; i < nLimit; ++i) {
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        if (slot.slotIndex >= 0 && slot.roundStats.ridingUnit >= 0 && CharData::HasChar(i))
            GameServices::SeatSoldierOnUnit(i, slot.roundStats.ridingUnit, slot.roundStats.seat);
    }
    for (int i = 0; i < kRoomSlots; ++i) {
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        if (slot.slotIndex >= 0 && CharData::HasChar(i))
            GameServices::ApplySlotWeapon(i, slot.roundStats.weapon, slot.roundStats.branch);
    }
    return 0;
}

int HandleRoundTimes(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    if (!GameReady()) return 0;
    CLineFields fields(session);
    (void)fields.Result();
    const unsigned nClock = fields.UInt();
    const int nBombTime = fields.Int();
    CRoomInfo& room = session.room;
    room.teamStats[kWinLoseA] = fields.Int();
    room.teamStats[kWinLoseA + 1] = fields.Int();
    room.teamStats[kScoreA] = fields.Int();
    room.teamStats[kScoreA + 1] = fields.Int();
    Hud::SetSecondGameValue(fields.Int());

    const int nCountdown = 10 - static_cast<int>((nClock / 1000) % 11);
    RoomServices::SetRespawnCountdown(nCountdown);
    // The room's round count.
    room.optionA = room.teamStats[kWinLoseA] + room.teamStats[kWinLoseA + 1] + 1;

    if (nBombTime > 0) {
        g_nBombTime = nBombTime / 1000;
        Hud::SetBombSeconds(g_nBombTime);
        if (g_nBombTime > kBombAlarmSeconds) {
            GameServices::StopLocalLoopSound();
        } else {
            GameServices::StartLocalLoopSound(kTickingSound);
            if (g_nBombTime == 1) ExplodeBombSites();
        }
    }
    if (!OpenLateRound(session, nCountdown)) {
        session.gameState.lastRoundClockTime = timeGetTime();
        session.gameState.roundClockSeen = true;
        return 0;
    }
    Respawn(session, nCountdown);
    return 0;
}

int HandleHealthState(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    if (!GameReady()) return 0;
    CLineFields fields(session);
    (void)fields.Result();
    const int nPlayers = fields.Int();
    for (int i = 0; i < nPlayers && !fields.AtEnd(); ++i) {
        const int nSlot = fields.Int();
        const int nHealth = fields.Int();
        const int nUnit = fields.Int();
        const int nSeat = fields.Int();
        CRoomPlayerSlot* pSlot = PlayerSlot(nSlot);
        if (pSlot == nullptr) continue;
        pSlot->roundStats.health = nHealth;
        pSlot->roundStats.ridingUnit = nUnit;
        pSlot->roundStats.seat = nSeat;
    }
    // Values past the world's units are read and dropped.
    CGameStateRecords& state = session.gameState;
    const int nKept = KeptUnits();
    const int nUnits = fields.Int();
    for (int i = 0; i < nUnits && !fields.AtEnd(); ++i) {
        const int nValue = fields.Int();
        if (i < nKept) state.unitHealth[i] = nValue;
    }

    const int nOwn = session.ownSlot.slotIndex;
    const CRoomPlayerSlot* pOwn = OwnSlot(session);
    const int nLimit = PlayerSlotLimit(session.room);
    for (int i = 0; i < nLimit; ++i) {
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        if (slot.slotIndex < 0 || slot.roundStats.health < 1 || slot.roundStats.health >= kBadlyWounded)
            continue;
        if (i == nOwn)
            Hud::AddMessageLine(GetScriptString("m34").c_str(), 255, 64, 64);
        else if (pOwn != nullptr && slot.team == pOwn->team)
            GameServices::PlaySoundAtSoldier(i, kBadlyWoundedSound);
    }
    for (int i = 0; i < nKept; ++i) GameServices::SetUnitHealth(i, state.unitHealth[i]);
    return 0;
}

int HandleBomb(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    if (!Answered(fields.Result()) || !GameReady()) return 0;
    CBombEvent e;
    e.ownerSlot = fields.Int();
    e.action = fields.Int();
    e.category = fields.Int();
    e.serial = fields.Int();
    e.itemValue = fields.Int();
    for (float& f : e.position) f = fields.Float();
    for (float& f : e.direction) f = fields.Float();
    const auto nItem = static_cast<int16_t>(e.itemValue);
    // Only a room player owns an explosive.
    const bool bOwner = e.ownerSlot >= 0 && e.ownerSlot < kRoomSlots;

    if (e.category == kPlayerExplosive) {
        session.gameState.lastExplosiveEvent = e;
        if (e.action == kBombLay) {
            if (bOwner)
                GameServices::AddMine(kPlayerMineKind, e.ownerSlot, e.serial, e.position, e.direction, nItem,
                                      kMineTimeA, kMineTimeB);
        } else if (e.action == kBombExplode) {
            (void)GameServices::StartBigExplosion(e.position);
            GameServices::RemoveMine(e.serial);
        } else if (e.action == kBombRemove) {
            GameServices::RemoveMine(e.serial);
        }
        return 0;
    }

    session.gameState.lastBombEvent = e;
    // A site index outside the level's bomb sites is ignored.
    if (e.serial < 0 || e.serial >= static_cast<int>(g_BombSites.size())) return 0;
    BombSite* pSite = g_BombSites[static_cast<std::size_t>(e.serial)];
    if (pSite == nullptr) return 0;
    const CRoomPlayerSlot* pOwn = OwnSlot(session);
    const int nSide = pOwn != nullptr ? pOwn->sideTeam : 2;
    if (e.action == kBombLay) {
        if (bOwner)
            GameServices::AddMine(kMissionBombKind, e.ownerSlot, e.serial, e.position, e.direction, nItem,
                                  kMineTimeA, kMineTimeB);
        pSite->flag = 1;
        if (nSide == 0 || nSide == 1) (void)PlaySound2D(0, nSide == 0 ? 217 : 215, false);
    } else if (e.action == kBombRemove) {
        pSite->flag = 0;
        GameServices::RemoveMine(e.serial);
        if (nSide == 0 || nSide == 1) (void)PlaySound2D(0, nSide == 0 ? 214 : 216, false);
    }
    return 0;
}
