// The owners the application object, its update passes and the game keys call are not built yet
// (render passes, rain, effects, soldiers' supply, HUD and screens, decorations and flags):
// nothing is drawn by them, no soldier, window or manager exists. Delete each part when its owner
// lands. The units as the passes and keys see them are real (game/client/AppUnits.cpp), and so are
// the shown windows (game/client/ClientWindows.cpp), the lobby's channel and server
// (game/client/LobbyOwners.cpp) and the session's answers and commands
// (game/client/SessionOwners.cpp); of the vehicle calls only the soldier's own part stays here:
// placing the soldier who leaves a unit needs the soldiers.
#include "game/app/AppOwners.h"

void Absent::ClearSceneOccluders() {}
void Absent::AddSceneOccluder(const CFrustum&) {}
bool Absent::TraceScene(const CVector3&, const CVector3&, float*) {
    return false;
}
int Absent::GetTerrainProperty(const CVector3&) {
    return 0;
}
bool Absent::GetTerrainHeightMirrored(float, float, float*) {
    return false;
}
bool Absent::GetTerrainHeight(float, float, float*) {
    return false;
}
int Absent::PlaySound2D(int, bool) {
    return -1;
}
int Absent::PlaySound3D(int, const CVector3&) {
    return -1;
}
bool Absent::IsSoundPlaying(int) {
    return false;
}
void Absent::StopSound(int) {}
bool Absent::HasSoundManager() {
    return false;
}
void Absent::UpdateSoundListener() {}
void Absent::MusicStep() {}
void Absent::RestoreLevelBuffers() {}
void Absent::ReleaseLevelBuffers() {}
void Absent::AlightSoldier(CChar*) {}
void Absent::CullDecorations() {}
void Absent::AnimateFlags(float) {}

