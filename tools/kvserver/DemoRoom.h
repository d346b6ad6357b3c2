#pragma once
// The standing room of the demo servers: open for 16 players on channel 2 with the first map of
// the map list, held by a member the server plays itself, so a user alone on the servers finds a
// room to join.
#include "tools/kvserver/ServerCore.h"

namespace kvserver {

inline constexpr const char* kDemoRoomTitle = "Demo room";
inline constexpr int kDemoRoomChannel = 2;
inline constexpr int kDemoRoomLimit = 16;
inline constexpr int kDemoRoomMap = 0;
// The holder's nickname, as the room's member list shows it.
inline constexpr const char* kDemoRoomHolder = "Host";

// Opens the standing room in core: its number, or -1 when it cannot be opened (its holder's
// account is taken).
[[nodiscard]] int OpenDemoRoom(CServerCore& core);

// The map a room of the bomb channel (1) opens with: the map list's first small map (kind 3),
// which the demo installation holds as a copy of the demo map under that map's name.
inline constexpr int kDemoBombMap = 4;

// The demo map's bomb sites (the first map of the map list), in the order its level lists them:
// the bomb objects of its static objects, each reached within 100 units.
[[nodiscard]] std::vector<BombSiteArea> DemoMapBombSites();

// The demo map's bomb sites under both its names (kDemoRoomMap and kDemoBombMap), where the bomb
// rounds of channel 1 plant.
void SetDemoBombSites(ServerSettings& settings);

}  // namespace kvserver
