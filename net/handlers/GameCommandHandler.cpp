// The in-game commands the lobby server relays to the room.
#include "engine/script/Script.h"
#include "game/leveldata/LevelData.h"
#include "net/commands/DispatchGameCommand.h"
#include "net/commands/GameCommand.h"
#include "net/handlers/LineFields.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/handlers/RoomGame.h"
#include "net/services/SessionScreens.h"
#include "physics/world/PhysicWorld.h"

namespace {

constexpr int kGameGoCommand = 403;

}  // namespace

int HandleGameCommand(CClientSession* pSession, const char*, int, int, int, int, int nLineNumber) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    if (nResult == 96140) {
        SessionScreens::ShowMessageBox(GetScriptString("m774").c_str());
        return 0;
    }
    if (nResult != 0 && nResult != 1) return 0;
    GameCommand command;
    if (!ReadGameCommand(in.Packet(), in.Position(), command)) return 0;
    if (command.iType == kGameCommandRoomLevel) {
        StartRoomGame(pSession, command);
    } else if (command.iType == kGameCommandInGame) {
        // World commands need the world; a respawn (150) may come before it is complete.
        const int id = command.iCommand;
        const bool bNeedsWorld = id >= 102 && id <= 500 && id != 150;
        if (bNeedsWorld && !(g_bLevelLoaded && g_pPhysicWorld != nullptr)) {
            // The round's go waits for the own level: the round clock opens the round with it
            // once the level is there.
            if (id == kGameGoCommand) {
                pSession->gameState.pendingGo = command;
                pSession->gameState.goPending = true;
            }
            return 0;
        }
        (void)DispatchGameCommand(pSession, pSession->ownSlot.roomNumber,
                                  static_cast<int16_t>(command.iSenderId),
                                  static_cast<int16_t>(command.iSlot), &command, nLineNumber);
    }
    return 0;
}
