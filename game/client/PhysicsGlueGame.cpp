// The game world as the physics glue's frame passes see it: the map's light settings the level
// reader keeps, the camera vibration of the camera shake, and the name tags' UI atlas.
#include "game/app/GameApp.h"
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

CBaseTexture* GameGlue::GetHudIconTexture() {
    return g_pGameApp != nullptr ? g_pGameApp->m_pUiTextures[0] : nullptr;
}
