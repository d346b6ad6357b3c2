// The network's view of the map name list: a room's map number names an entry of g_MapList.
#include "game/world/GameManagers.h"
#include "net/services/RoomServices.h"

const char* RoomServices::GetMapName(int nMapIndex) {
    if (nMapIndex < 0 || static_cast<std::size_t>(nMapIndex) >= g_MapList.size()) return nullptr;
    return g_MapList[static_cast<std::size_t>(nMapIndex)].strName.c_str();
}
