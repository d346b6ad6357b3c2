// The music pass of game/world is not built yet: no background music state is kept, so there is
// none to reset. Delete this file when the music pass lands.
#include "net/services/RoomServices.h"

void RoomServices::ResetMusicState() {}
