#pragma once
// Drops that run down the screen as if on a glass in front of the eye, spawned only while the sky
// above the camera is open. Positions are hundredths of the back buffer's width and height; the
// vertices are pre-transformed and rebuilt every update into an array allocated once. Main
// thread, except construction and LoadTexture (the loading thread).
#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"
#include "render/effects/ScreenVertex.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

// One screen drop, 32 bytes: free while its life is not above 0. x and y in hundredths of the
// screen, the speeds in hundredths per second, width and height in pixels.
struct ScreenRainDrop {
    float fLife = 0.0f;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float fSpeedX = 0.0f;
    float fSpeedY = 0.0f;
    int nQuarter = 0;
};
static_assert(sizeof(ScreenRainDrop) == 32, "a screen drop is 32 bytes");

inline constexpr float kScreenRainLife = 1.5f;
inline constexpr float kScreenRainSkyReach = 1000.0f;

class CScreenRain {
public:
    // nCount free drops; the first spawn delay is drawn here.
    explicit CScreenRain(int nCount);
    CScreenRain(const CScreenRain&) = delete;
    CScreenRain& operator=(const CScreenRain&) = delete;

    // "Sprite\OnFrontGlass_Rain.dds" from the level's texture manager with the Texture folder
    // current (null when missing: the drops draw untextured), and the renderer's back-buffer size.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // The back-buffer size the drops spread over, and its hundredths.
    void SetScreenSize(std::uint32_t nWidth, std::uint32_t nHeight);
    // The first free drop, or -1.
    [[nodiscard]] int FindFreeDrop() const;
    void SpawnDrop(int nIndex);
    [[nodiscard]] int GetCount() const { return m_nCount; }
    // The frame's step: spawn while the sky above vEye is open (the scene tree's segment test),
    // run the drops down, rebuild the vertices.
    void Update(float dt, const CVector3& vEye);
    // The drops as one triangle list; returns the triangle count (0 draws nothing). The caller
    // sets the blending and the depth test around it.
    int Render(CRenderer* pRenderer);

    // A drop's alpha byte for its life left: fading over the last quarter second, 0 at life 0.
    [[nodiscard]] static std::uint32_t DropAlpha(float fLife);

    [[nodiscard]] ScreenRainDrop& Drop(int i) { return m_pDrops[i]; }
    [[nodiscard]] const ScreenVertex* Vertices() const { return m_pVertices.get(); }
    [[nodiscard]] int Triangles() const { return m_nTriangles; }

    float m_fSpawnTimer = 0.0f;
    float m_fNextSpawnDelay = 0.0f;
    CBaseTexture* m_pTexture = nullptr;

private:
    void BuildVertices();

    int m_nCount;
    float m_fSpawnInterval;
    std::unique_ptr<ScreenRainDrop[]> m_pDrops;
    std::unique_ptr<ScreenVertex[]> m_pVertices;
    int m_nTriangles = 0;
    std::uint32_t m_nScreenWidth = 0;
    std::uint32_t m_nScreenHeight = 0;
    float m_fWidthHundredth = 0.0f;
    float m_fHeightHundredth = 0.0f;
};
