#pragma once
// The map's water and fog values that the water objects and the passes read. The terrain reader
// (game/world) defines them and writes them on the loading thread from "Init.dat"; they keep the
// last map's values until a later map sets them again.
#include <cstdint>

#include "engine/math/Vector3.h"

extern std::int16_t g_bWaterEnable;  // 1 at start; "Water.Enable" other than "True" clears it
extern float g_fWaterHeightRatio;    // water height = (ratio - 0.5) x the terrain's height scale
extern float g_fWaterStage1ScrollX;
extern float g_fWaterStage1ScrollY;
extern float g_fWaterStage2ScrollX;  // kept for the surface, which moves both layers by stage 1
extern float g_fWaterStage2ScrollY;
extern float g_fWaterTextureScale;
extern float g_fFogNear;
extern float g_fFogFar;
extern CVector3 g_vWaterShallowColor;  // (1, 1, 1) at start, channels 0 to 1
extern CVector3 g_vWaterDeepColor;     // (0, 20/255, 36/255) at start
