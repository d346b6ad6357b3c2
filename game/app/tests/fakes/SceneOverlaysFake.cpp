// The real scene's overlays, recorded: the programs that draw a level through the scene pass have
// no soldier list, session or lock-on behind them.
#include "game/app/tests/fakes/AppOwnersFake.h"

using app_fake::Record;

void DrawScopeOverlay(CBaseTexture*) {
    Record("DrawScopeOverlay");
}
void DrawLockOnOverlay() {
    Record("DrawLockOnOverlay");
}
void RenderBeamMarker() {
    Record("RenderBeamMarker");
}
