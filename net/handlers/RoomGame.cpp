#include "net/handlers/RoomGame.h"

#include "engine/renderer/Renderer.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelData.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemData.h"
#include "net/commands/GameCommand.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/RoomDialogSteps.h"
#include "net/session/RoomSlots.h"
#include "ui/console/Console.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include <cstdio>

namespace {

constexpr int kGameStart = 4;
constexpr int kRoundStart = 5;
constexpr int kRoundEnd = 6;
constexpr int kGameOver = 9;
constexpr int kObjectiveChannel = 1;
constexpr int kMaxLinkedSpawns = 32;
constexpr int kRespawnCommand = 150;
constexpr int kTeamScoreA = 6;  // room.teamStats: TeamScore A and B, TeamWinLose A and B
constexpr int kTeamWinLoseA = 8;

const CRoomPlayerSlot* OwnSlot(const CClientSession& session) {
    return RoomSlotAt(session.ownSlot.slotIndex);
}

void StartRound(CClientSession& session, const GameCommand& command) {
    CRoomInfo& room = session.room;
    const CRoomPlayerSlot* pOwn = OwnSlot(session);
    const int nSideTeam = pOwn != nullptr ? pOwn->sideTeam : 2;
    if (g_ChannelType != kObjectiveChannel) {
        // Elsewhere this command closes the round.
        const int nWinner = command.iReserve[0];
        (void)PlaySound2D(0, nWinner != nSideTeam ? 210 : 211, false);
        room.teamStats[kTeamWinLoseA] = command.iReserve[1];
        room.teamStats[kTeamWinLoseA + 1] = command.iReserve[2];
        LobbyScreens::SetRoundResult(nWinner, timeGetTime(), true);
        GameServices::StopLoopingSounds();
        return;
    }
    if (room.roomKind != 0) return;
    const bool bPlayer = session.ownSlot.slotIndex >= 0 && session.ownSlot.slotIndex < kRoomSlots;
    if (bPlayer) session.observer = 0;
    room.teamStats[kTeamScoreA] = 0;
    room.teamStats[kTeamScoreA + 1] = 0;
    CloseEquipGrid();
    session.roundOver = 0;
    GameServices::ResetGameRound();
    LobbyScreens::HideReadyBanner();
    if (session.observer == 0) {
        LobbyScreens::HideTeamRoster();
        const int nTeam = pOwn != nullptr ? pOwn->team : 2;
        if (RoomServices::GetChosenSpawnArea() < 0)
            RoomServices::SetChosenSpawnArea(FirstControlPointOfTeam(nTeam));
        SendOwnRespawn(session, RoomServices::GetChosenSpawnArea());
        const int nVoice = (nTeam == 0 ? 71 : 78) + kv_rand() % 2;
        (void)PlaySound2D(0, nVoice, false);
        LobbyScreens::ShowHud(room.roomKind == 1);
    }
    RoomServices::SetChosenSpawnArea(FirstControlPointOfTeam(nSideTeam));
}

void EndRound(CClientSession& session, const GameCommand& command) {
    const int nWinner = command.iReserve[0];
    CloseEquipGrid();
    session.roundOver = 1;
    LobbyScreens::SetRoundResult(nWinner, timeGetTime(), false);
    if (g_ChannelType == kObjectiveChannel && session.room.roomKind == 0) {
        GameServices::StopLoopingSounds();
        const CRoomPlayerSlot* pOwn = OwnSlot(session);
        const bool bWin = pOwn != nullptr && pOwn->sideTeam == nWinner;
        GameServices::EndRoundForLocalSoldier(bWin);
        LobbyScreens::ShowReadyBanner(bWin);
        (void)PlaySound2D(0, bWin ? 208 : 209, false);
        (void)PlaySound2D(0, bWin ? 210 : 211, false);
    }
    for (int i = 0; i < kRoomSlots && i < session.room.playerLimit; ++i) {
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        if (slot.slotIndex < 0 || slot.sideTeam == nWinner || i == session.ownSlot.slotIndex) continue;
        if (CharData::HasChar(i)) GameServices::KillSoldierAtRoundEnd(i);
    }
}

void StartGame(CClientSession& session, const GameCommand& command) {
    session.gameState.goPending = false;  // a go of an earlier game opens nothing of this one
    const int nMaster = session.room.masterSlot;
    for (int i = 0; i < kRoomSlots; ++i) {
        CRoomPlayerSlot& slot = g_RoomSlots[i];
        if (slot.slotIndex < 0) continue;
        slot.ready = slot.slotIndex == nMaster ? 1 : 0;
        LobbyScreens::SetSlotHighlight(i, slot.ready);
    }
    HideRoomDialogsImmediate();
    if (CRenderer* pRenderer = GetGameRenderer()) (void)pRenderer->RunFrame();
    const int nMap = command.iReserve[0];
    const char* szMap = RoomServices::GetMapName(nMap);
    char szCommand[300] = {};
    if (szMap != nullptr) {
        std::snprintf(szCommand, sizeof szCommand, "/map %s", szMap);
        session.room.mapIndex = nMap;
    }
    RoomServices::HideLevelPanel();
    // A map index outside the list loads nothing.
    if (szCommand[0] != '\0' && g_pConsole != nullptr) (void)g_pConsole->ExecuteCommand(szCommand);
}

void EndGame(CClientSession& session) {
    session.gameEnding = 1;
    session.gameState.goPending = false;
    LobbyScreens::ShowRoomLobbyAfterGame();
    // The game's result reaches the client apart from the relayed end of the game, before it or
    // after it: a result window that opened first keeps its seconds in front of the room lobby.
    LobbyScreens::KeepGameResultInFront();
    ClearGameData();
    CharData::Clear();
    CRoomInfo& room = session.room;
    room.ruleC = 0;
    room.mode = 4;
    room.mapIndex = 0;
    room.ruleA = room.roomKind == 0 ? 3 : 0;
    room.ruleB = 2;
    if (g_pSoundManager != nullptr) {
        g_pSoundManager->SelectThemeMusic(0);
        g_pSoundManager->SetMusicEnabled(true);
    }
    session.gameEnding = 0;
}

}  // namespace

void StartRoomGame(CClientSession* pSession, const GameCommand& command) {
    if (pSession == nullptr) return;
    switch (command.iCommand) {
        case kGameStart:
            StartGame(*pSession, command);
            break;
        case kRoundStart:
            if (g_bLevelLoaded) StartRound(*pSession, command);
            break;
        case kRoundEnd:
            if (g_bLevelLoaded) EndRound(*pSession, command);
            break;
        case kGameOver:
            EndGame(*pSession);
            break;
        default:
            break;
    }
}

int FirstControlPointOfTeam(int nTeam) {
    for (std::size_t i = 0; i < LevelData::ControlPoints.size(); ++i)
        if (LevelData::ControlPoints[i] != nullptr && LevelData::ControlPoints[i]->team == nTeam)
            return static_cast<int>(i);
    return -1;
}

void SendOwnRespawn(CClientSession& session, int nArea) {
    if (nArea < 0 || nArea >= static_cast<int>(LevelData::ControlPoints.size())) return;
    const ControlPoint* pPoint = LevelData::ControlPoints[static_cast<std::size_t>(nArea)];
    if (pPoint == nullptr) return;
    const auto& spawns = pPoint->spawns;
    const int nSpawns = static_cast<int>(spawns.size());
    if (nSpawns < 1 || nSpawns > kMaxLinkedSpawns) return;
    const PlayerSpawn* pSpawn = spawns[static_cast<std::size_t>(kv_rand() % nSpawns)];
    if (pSpawn == nullptr) return;
    const int nBranch = CurrentEquipBranch();
    int nWeapon = 0;
    if (nBranch >= 0 && nBranch < kEquipBranches)
        for (const CEquipSlot& slot : session.equipment[nBranch])
            if (slot.used != 0 && slot.item != nullptr && slot.item->Code[0] == 'D') {
                nWeapon = slot.item->Index;
                break;
            }
    GameCommand command;
    command.iSenderId = session.ownSlot.profile.playerId;
    command.iSlot = session.ownSlot.slotIndex;
    command.iRoom = session.ownSlot.roomNumber;
    command.iType = kGameCommandInGame;
    command.iCommand = kRespawnCommand;
    command.iReserve[0] = pSpawn->id;
    command.iReserve[1] = nBranch;
    command.iReserve[2] = nWeapon;
    (void)session.requests.SendGameCommand(&command);
}
