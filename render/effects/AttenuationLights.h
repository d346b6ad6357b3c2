#pragma once
// Projected dynamic lights: short flashes (a muzzle, an explosion, a vehicle weapon) that brighten
// the level geometry around them for a fraction of a second. Adding a light gathers the level
// triangles inside its sphere once from the scene tree into a shared dynamic vertex buffer, used
// as a ring; every frame each light's triangles are drawn again, additively, with a radial and a
// depth falloff texture projected from the light, fading along a cosine over its life.
//
// One object for the program (g_pAttenuationLights), made with the game managers on the loading
// thread during the engine-data load; every other call is main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/renderer/Resources.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

// One light: 32 bytes, as the list keeps it.
struct AttenuationLight {
    float fInitialLife = 0.0f;  // seconds given when added
    float fLife = 0.0f;         // seconds left; the light goes when it falls below 0
    CVector3 vPosition;         // world position
    float fRange = 0.0f;        // radius times 1.25: where the projected textures reach their edge
    std::int32_t nFirstVertex = 0;
    std::int32_t nVertexCount = 0;  // three per triangle
};
static_assert(sizeof(AttenuationLight) == 32);

class CAttenuationLights {
public:
    static constexpr int kMaxVertices = 60000;
    static constexpr int kVertexSize = 16;  // x, y, z, diffuse
    static constexpr unsigned kBufferBytes = kMaxVertices * kVertexSize;
    static constexpr std::uint32_t kVertexColour = 0xFFFFFFFFu;
    static constexpr float kRangeScale = 1.25f;
    static constexpr const char* kRadialTextureName = "Sprite\\AttenuationXY.dds";
    static constexpr const char* kDepthTextureName = "Sprite\\AttenuationZ.dds";

    // Empty list, no textures, no buffer.
    CAttenuationLights();
    // Releases the buffer and the lights; the textures belong to their manager.
    ~CAttenuationLights();
    CAttenuationLights(const CAttenuationLights&) = delete;
    CAttenuationLights& operator=(const CAttenuationLights&) = delete;

    // Loads the two falloff textures through pTextures with the Texture folder as the calling
    // thread's folder (the root afterwards) and creates the vertex buffer. A texture that does not
    // load stays null and its stage draws untextured. Returns 1.
    int LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures);
    // Adds a light of fLife seconds at *pPosition reaching fRadius. 0 when refused: effect detail 0,
    // too far from the eye for the detail, outside the frame's frustum, hidden by an occluder, no
    // level or no triangle inside the sphere, no buffer (device lost) or a failed lock, a life or
    // radius of 0 or below, a position that is not finite. A light whose vertex range overlaps a
    // live light's range removes that older light.
    int AddLight(float fLife, const CVector3* pPosition, float fRadius);
    // Ages every light by fFrameTime and removes those whose life fell below 0. Returns 1.
    int Update(float fFrameTime);
    // Draws every light's triangles additively; the number of triangles drawn. Stage 0's second
    // colour argument and stage 1's colour operation and arguments are set to read the falloff
    // pictures for the draw and handed back as the caller left them.
    int Render(CRenderer* pRenderer);
    // Device lost: the buffer goes and every light with it; the textures stay. Returns 1.
    int InvalidateDeviceObjects(CRenderer* pRenderer);
    // Device reset: the buffer is made again. Returns 1.
    int RestoreDeviceObjects(CRenderer* pRenderer);

    // The TEXTUREFACTOR byte of a light with fLife of fInitialLife seconds left.
    [[nodiscard]] static std::uint32_t Brightness(float fLife, float fInitialLife);

    [[nodiscard]] const std::vector<AttenuationLight>& Lights() const { return m_Lights; }
    [[nodiscard]] CVertexBuffer* Buffer() const { return m_pVertexBuffer.get(); }

    CBaseTexture* m_pRadialTexture = nullptr;
    CBaseTexture* m_pDepthTexture = nullptr;

private:
    void CreateBuffer(CRenderer* pRenderer);
    [[nodiscard]] bool Refused(const CVector3& vPosition, float fRadius) const;

    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    std::vector<AttenuationLight> m_Lights;  // in the order they were added
};

// The program's light manager; null before the engine data are loaded and after release.
extern CAttenuationLights* g_pAttenuationLights;
