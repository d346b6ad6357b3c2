// The map's water values that the client's terrain reader defines, for the water library's tests
// and the water pass tests, each in its own program: each test sets what it needs and the fixture
// puts the start values back.
#include "game/leveldata/WaterValues.h"

std::int16_t g_bWaterEnable = 1;
float g_fWaterHeightRatio = 0.35f;
float g_fWaterStage1ScrollX = 0.1f;
float g_fWaterStage1ScrollY = -0.65f;
float g_fWaterStage2ScrollX = 0.1f;
float g_fWaterStage2ScrollY = -0.65f;
float g_fWaterTextureScale = 1.0f;
float g_fFogNear = 0.0f;
float g_fFogFar = 0.0f;
CVector3 g_vWaterShallowColor(1.0f, 1.0f, 1.0f);
CVector3 g_vWaterDeepColor(0.0f, 0.078431375f, 0.14117648f);
