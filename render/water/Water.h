#pragma once
// The level's water: its two objects, textures and targets, made at map load and device reset and
// released at map change and device loss, and the shader constants of the water pass.
#include <cstdint>
#include <vector>

#include "render/water/WaterShader.h"
#include "render/water/WaterSurface.h"

class CBaseTexture;
class CRenderer;
class CSurface;
class CTexture;
class CTextureManager;

inline constexpr int kOceanTextureCount = 30;
inline constexpr int kWaterTargetSize = 512;
inline constexpr float kOceanCycleSeconds = 1.5f;

// Each null (empty) without water. g_pWaterTexture belongs to the level's texture manager.
extern CBaseTexture* g_pWaterTexture;
extern std::vector<CTexture*> g_OceanTextures;
extern CTexture* g_pWaterReflectionTexture;
extern CTexture* g_pWaterRefractionTexture;
extern CSurface* g_pWaterDepthSurface;
extern CTexture* g_pWaterDepthRamp;
extern CTexture* g_pWaterNormalTexture;
extern CWaterSurface* g_pWaterSurface;
extern CWaterShader* g_pWaterShader;

// Releases, then makes the water of the loaded terrain (g_pTerrain) when the map enables it: the
// surface with its textures, and with vertex shaders 1.1 and pixel shaders 1.4 the targets, ramp,
// normal map and shader water (kept only when its three shaders loaded). "Water\\water.dds" comes
// from pTextures when it is given; without it (a device reset) g_pWaterTexture stays as it was.
// 0 without water or terrain.
int InitWater(CRenderer* pRenderer, CTextureManager* pTextures);
// Frees everything InitWater made and clears g_bUnderWater.
void ReleaseWater(CRenderer* pRenderer);
// The vertex and pixel constants of the water shaders that do not depend on the cell.
void SetWaterShaderConstants(CRenderer* pRenderer, float fTime);
// The water height of the live surface; false without one.
[[nodiscard]] bool GetWaterSurfaceHeight(float* pHeight);
// The ocean frame at time t (seconds times the time scale): the list cycles once every 1.5 s; the
// index stays below the count (0 for an empty list).
[[nodiscard]] int OceanFrameAt(float fTime, int nCount);
// The depth ramp's texel i: deep colour (clamped to 0..255) with alpha (1 - i/255)^2 x 255.
[[nodiscard]] std::uint32_t DepthRampTexel(int i, float fRed, float fGreen, float fBlue);
