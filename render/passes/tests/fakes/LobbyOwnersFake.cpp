// For programs that draw through the real background and overlays without the client: no lobby
// screen is shown, no menu entry is selected and the heads-up display has no aircraft-sight atlas.
#include "engine/services/GameGlobals.h"
#include "render/services/OverlayServices.h"

int g_nLobbyMenuIndex = -1;

bool OverlayServices::IsRoomListShown() {
    return false;
}
bool OverlayServices::IsServerListShown() {
    return false;
}
CBaseTexture* OverlayServices::GetAircraftSightAtlas() {
    return nullptr;
}
