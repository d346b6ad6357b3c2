/*
 * Starts an offline training room from a map index: the index is checked against g_MapList, a
 * zeroed room record is filled, and the session's request sender takes it with the offline flag.
 */
#include "screens/ingame/TrainingRoom.h"

#include <cstring>
#include <string>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "ui/toolkit/WindowText.h"

namespace {

constexpr int kTrainingPlayerLimit = 8;

}  // namespace

void FillTrainingRoom(CRoomInfo& room, int nMapIndex) {
    // Wipes any initial values the record came with, so fields not assigned below are zero.
    std::memset(static_cast<void*>(&room), 0, sizeof room);
    toolkit::CopyWindowText(room.title, sizeof room.title, GetScriptString("m360").c_str());
    room.locked = 0;
    room.playerLimit = kTrainingPlayerLimit;
    room.mapIndex = nMapIndex;
}

bool StartTrainingRoom(int nMapIndex) {
    if (nMapIndex < 0 || static_cast<std::size_t>(nMapIndex) >= g_MapList.size()) return false;
    if (g_pClientSession == nullptr) g_pClientSession = new CClientSession();
    CRoomInfo room;
    FillTrainingRoom(room, nMapIndex);
    return g_pClientSession->requests.SendCreateRoom(room, true);
}
