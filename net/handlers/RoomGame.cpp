#include "net/handlers/RoomGame.h"

#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/sound/SoundManager.h"
#include "net/commands/GameCommand.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "ui/console/Console.h"

#include <cstdio>

namespace {

constexpr int kGameStart = 4;
constexpr int kGameOver = 9;

void StartGame(CClientSession& session, const GameCommand& command) {
    const int nMaster = session.room.masterSlot;
    for (int i = 0; i < kRoomSlots; ++i) {
        CRoomPlayerSlot& slot = g_RoomSlots[i];
        if (slot.slotIndex < 0) continue;
        slot.ready = slot.slotIndex == nMaster ? 1 : 0;
        LobbyScreens::SetSlotHighlight(i, slot.ready);
    }
    RoomServices::HideRoomScreensImmediate();
    RoomServices::RunOneFrame();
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
    LobbyScreens::ShowRoomLobbyAfterGame();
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
}

}  // namespace

void StartRoomGame(CClientSession* pSession, const GameCommand& command) {
    if (pSession == nullptr) return;
    switch (command.iCommand) {
        case kGameStart:
            StartGame(*pSession, command);
            break;
        case kGameOver:
            EndGame(*pSession);
            break;
        default:
            break;
    }
}
