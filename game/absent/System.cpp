// game/system is not built yet: no system report, no automatic set-up (the options keep their
// values) and no guild-mark download. Delete this file when the system code lands.
#include "game/system/SystemInfo.h"
#include "net/services/RoomServices.h"

void GatherSystemInfo() {}
void ApplyDefaultGraphicOptions() {}
void DownloadClanMark(CPlayerProfile*) {}
