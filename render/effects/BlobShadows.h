#pragma once
// The receiver pass of the soldiers' and vehicles' shadows: the one shadow map (256 x 256), the
// one blob shadow ("Sprite\low_shadow.dds") and the receiver vertex array. DrawBlobShadow gathers
// the level triangles around a caster, keeps those facing the sun, clips them to the caster's
// shadow side and draws them with whatever projected texture the caller put on stage 0.
//
// InitBlobShadows runs on the loading thread inside the engine-data load (the target and the
// texture go through the device's front half); every other call is main thread only.
#include <cstdint>

#include "engine/math/Vector3.h"

class CBlobShadow;
class CRenderer;
class CShadowMap;

// One receiver vertex: position and diffuse colour (XYZ | DIFFUSE).
struct BlobReceiverVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t dwColour = 0;
};
static_assert(sizeof(BlobReceiverVertex) == 16);

inline constexpr int kBlobReceiverVertices = 9000;  // 3000 triangles; the rest of a query is not drawn
inline constexpr std::uint32_t kBlobReceiverColour = 0x99000000u;
inline constexpr int kShadowMapSize = 256;
inline constexpr const char* kBlobShadowTexture = "Sprite\\low_shadow.dds";

// The receiver array (kBlobReceiverVertices), the shadow map and the blob shadow; null before
// InitBlobShadows and after ReleaseBlobShadows.
extern BlobReceiverVertex* g_pBlobReceivers;
extern CShadowMap* g_pShadowMap;
extern CBlobShadow* g_pBlobShadow;

// InitBlobShadows and ReleaseBlobShadows are declared where their callers look for them
// (game/loading/EngineDataServices.h, render/effects/Effects.h).
// Device lost and reset: the shadow map's targets are released and made again. Return 1.
int InvalidateBlobShadows();
int RestoreBlobShadows();

// Draws the receivers around a caster at vCentre with half extents vHalf, gathered within fRadius,
// through pRenderer; DrawBlobShadow without a renderer draws through the game's. 1 when it drew,
// 0 when no level is loaded or no triangle facing the sun was found.
int DrawBlobShadow(CRenderer* pRenderer, const CVector3& vCentre, const CVector3& vHalf, float fRadius);
int DrawBlobShadow(const CVector3& vCentre, const CVector3& vHalf, float fRadius);

// The two user clip planes (a, b, c, d; kept where a x + b y + c z + d >= 0) for a caster with
// the sun along vLight: below the box top, and on the shadow side of the box's sun-facing extreme.
struct BlobClipPlanes {
    float top[4];
    float side[4];
};
[[nodiscard]] BlobClipPlanes BlobShadowClipPlanes(const CVector3& vCentre, const CVector3& vHalf,
                                                  const CVector3& vLight);
