// The lobby screen the packet handlers feed that is not built yet: the soldiers' state send
// period has no owner, so nothing is stored. Delete this file when it lands.
#include "net/services/LobbyScreens.h"

void LobbyScreens::SetSendStateInterval(float) {}
