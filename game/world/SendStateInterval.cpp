// The lobby handlers' slow state period for the soldiers' state records (g_fSendStateInterval).
#include "net/services/LobbyScreens.h"
#include "physics/services/GlueFrame.h"

void LobbyScreens::SetSendStateInterval(float fSeconds) {
    g_fSendStateInterval = fSeconds;
}
