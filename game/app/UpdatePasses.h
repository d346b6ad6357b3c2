#pragma once
// The update passes the frame function runs, and what it reads of the level and the game world.
// game/update defines them (it stands above the level containers and the game managers); the
// frame function's tests link recording stand-ins. Main thread only.
#include "engine/math/Vector3.h"

class CChar;
class CRenderer;

namespace Update {
void UpdateClient();
void CheckDeadZone(CChar* pChar);
void UpdateOcclusion();
void UpdateCharControl();
void UpdateChar();
void UpdateCable();
void UpdatePhysic();
void UpdateGlbalObj();
void UpdateEffect();
void UpdateCrossHair(CChar* pChar);
void UpdateLight();
void UpdateSound();
void UpdateRain();
void UpdateFlag();
void UpdateBGM();
}  // namespace Update

void UpdateDecorations();
void UpdateItemSoundRanges();

namespace AppLinks {
// The level's fog colour and the water's deep colour, components 0 to 1.
CVector3 GetFogColor();
CVector3 GetWaterDeepColor();
// Whether the shader water's reflection and refraction targets exist (they are made with the water
// on a device with water shaders).
bool HasWaterReflectionTarget();
bool HasWaterRefractionTarget();
// True once the common game data are loaded.
bool IsEngineDataLoaded();
// The UpdateTerrain step: the camera's horizontal view plane and the visible distance handed to
// the terrain and every decoration layer.
void UpdateTerrain(float fVisibleDistance);
// The device hooks' share of the level (terrain buffers and the decoration layers' terrain
// textures, unit part models, cables, static mesh objects) and of the game managers.
void RestoreLevelDeviceObjects(CRenderer* pRenderer);
void InvalidateLevelDeviceObjects();
// The placed-explosives manager's update, when it exists.
void UpdatePlacedExplosives(float fFrameTime);
// The shots' flight (CShotManager::Update) for the frame, when the shot manager exists.
void UpdateShots(float fFrameTime);
}  // namespace AppLinks
