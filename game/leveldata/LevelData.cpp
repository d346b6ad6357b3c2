// The lists of level records. Static storage: at exit only the vectors' storage goes; the records
// themselves are freed by ClearGameData.
#include "game/leveldata/LevelData.h"

#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/StartCamera.h"

std::vector<PlayerSpawn*> g_PlayerSpawns;
std::vector<ControlPoint*> LevelData::ControlPoints;
std::vector<ControlPoint*> g_ControlPointDefaults;
std::vector<ObjectSpawn*> g_ObjectSpawns;
std::vector<ControlPointState> g_ControlPointStates;
std::vector<BombSite*> g_BombSites;
int g_nBombTime = kBombTimeSeconds;
ControlDevice g_ControlDevice;
std::atomic<std::int16_t> g_bLevelLoaded{0};
std::atomic<std::int16_t> g_bLevelLoading{0};
std::int16_t g_bUnderWater = 0;
std::int16_t g_bMainScenePass = 1;
std::int16_t g_bRainEnabled = 0;
std::int16_t g_bShowInterface = 1;
std::int16_t g_bPostProcessAvailable = 0;

CVector3 g_vCameraLookAt(0.0f, 0.0f, 0.0f);
