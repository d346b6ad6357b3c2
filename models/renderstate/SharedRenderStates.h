#pragma once
// The process-wide render values every mesh renderer reads: five device capabilities, the level's
// environment map, its specular cube map and its light direction. The map loader sets them on the
// loading thread before the main thread draws the level; the main thread reads them only after the
// loading-done flag has handed the level over, so they take no lock.
#include <kv/d3d8/D3D8.h>

#include "engine/math/Vector3.h"

class CBaseTexture;

// Copies MaxVertexBlendMatrices, MaxActiveLights, VertexShaderVersion, PixelShaderVersion and
// MaxSimultaneousTextures from pCaps; a null pCaps leaves the stored values. Returns 1.
int StoreDeviceCaps(const D3DCAPS8* pCaps);
[[nodiscard]] DWORD GetMaxVertexBlendMatrices();
[[nodiscard]] DWORD GetMaxActiveLights();
[[nodiscard]] DWORD GetVertexShaderVersion();
[[nodiscard]] DWORD GetPixelShaderVersion();
[[nodiscard]] DWORD GetMaxSimultaneousTextures();

// The map's "Env.dds" (not owned; the texture manager keeps it). Null clears it at map unload.
void SetEnvironmentMap(CBaseTexture* pTexture);
[[nodiscard]] CBaseTexture* GetEnvironmentMap();
// "CubeSpecular.dds" (not owned); null clears it.
void SetSpecularCubeMap(CBaseTexture* pTexture);
[[nodiscard]] CBaseTexture* GetSpecularCubeMap();

// The map's light direction from Init.dat; a null pointer leaves it.
void SetLightDirection(const CVector3* pDirection);
// The stored vector; valid for the life of the process.
[[nodiscard]] const CVector3* GetLightDirection();
// Zeroes the light direction (program start, and before each test that reads it).
void ResetLightDirection();
