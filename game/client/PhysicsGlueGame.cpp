// The game world as the physics glue's frame passes see it: the map's light settings the level
// reader keeps, and the camera vibration of the camera shake.
#include "game/world/CameraShake.h"
#include "game/world/LevelContainers.h"
#include "physics/services/GlueFrame.h"

GameGlue::MapLightSettings GameGlue::GetMapLightSettings() {
    MapLightSettings settings;
    settings.vAmbient = g_vAmbient;
    settings.vDiffuse = g_vDiffuse;
    settings.vGlobalAmbient = g_vGlobalAmbient;
    settings.vLightDirection = g_vLightDirection;
    return settings;
}

void GameGlue::SetCameraVibration(int nKind, float fAmplitude, float fRate, float fPhaseStep) {
    (void)::SetCameraVibration(nKind, fAmplitude, fRate, fPhaseStep);
}
