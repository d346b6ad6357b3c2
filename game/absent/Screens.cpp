// The screens not built yet: there is no screen to show, hide or fill, and no choice made on one
// (the message, warning and confirmation boxes are screens/lobby's). Delete each entry when its
// screen lands.
#include "engine/services/RoomScreens.h"
#include "net/services/CommandServices.h"
#include "net/services/RoomDialogs.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "render/services/OverlayServices.h"

// The heads-up display has not loaded its aircraft-sight atlas: the sight is not drawn.
CBaseTexture* OverlayServices::GetAircraftSightAtlas() {
    return nullptr;
}

// Without the game screens there is no music, bomb or objective state and no view to turn.
void CommandGame::ClearDisplayFlag() {}
void CommandGame::StartWarningLoop(int) {}
void CommandGame::StopWarningLoop(int) {}
bool CommandGame::IsWarningLoopPlaying(int) {
    return false;
}
void CommandGame::PlaySound3D(int, const CVector3&) {}
void CommandGame::PlaySound2D(int) {}
void CommandGame::PlayTableSound2D(int) {}
void CommandGame::SetMusicState(int) {}
float CommandGame::GetFogFar() {
    return 0.0f;
}
bool CommandGame::IsInViewFrustum(const CVector3&) {
    return false;
}
void CommandGame::SetViewYaw(float) {}
void CommandGame::ResetVehicleControl() {}
void CommandGame::ResetBombPlanting() {}
int CommandGame::GetObjectiveNumber() {
    return -1;
}
void CommandGame::SetObjectiveOwner(int) {}
void CommandGame::FlashControlPoint(int) {}
