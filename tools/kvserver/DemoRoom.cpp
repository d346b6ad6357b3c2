#include "tools/kvserver/DemoRoom.h"

#include "tools/kvserver/Accounts.h"

namespace kvserver {
namespace {
// Far from the numbers of the printed demo logins (1, 2, ...).
constexpr int kHolderNumber = 9000;
}  // namespace

int OpenDemoRoom(CServerCore& core) {
    Room room;
    room.strTitle = kDemoRoomTitle;
    room.nChannel = kDemoRoomChannel;
    room.nLimit = kDemoRoomLimit;
    room.nMapIndex = kDemoRoomMap;
    // An empty password: the core stores one of its own that is never printed.
    return core.OpenStandingRoom(MakeAccount("demohost", "", kDemoRoomHolder, kHolderNumber), room);
}

std::vector<BombSiteArea> DemoMapBombSites() {
    return {{512.0f, 0.0f, 600.0f, 100.0f}, {300.0f, 0.0f, 250.0f, 100.0f}, {440.0f, 0.0f, 385.0f, 100.0f}};
}

void SetDemoBombSites(ServerSettings& settings) {
    for (const int nMap : {kDemoRoomMap, kDemoBombMap}) settings.bombSites[nMap] = DemoMapBombSites();
}

}  // namespace kvserver
