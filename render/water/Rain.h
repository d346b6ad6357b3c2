#pragma once
// The falling rain: sheets that stream down around the camera and splashes where they hit the
// level. The update spawns and moves the sheets and rebuilds both vertex arrays; the draw hands
// them to the device in at most three calls. Every array is allocated once at construction, so a
// frame allocates nothing. Main thread, except construction and LoadTexture (the loading thread).
#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"
#include "game/leveldata/SpriteVertex.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

// One falling sheet. Life in seconds: not above 0 is dead (-1 before the first spawn).
struct RainDrop {
    float fLife = -1.0f;
    CVector3 vPrevious;
    CVector3 vPosition;
    CVector3 vVelocity;  // world units per second
};

// One splash: free while its life is not above 0. The quarter (0..3) picks a quarter of the splash
// picture: column quarter mod 2, row quarter div 2.
struct RainSplash {
    float fLife = 0.0f;
    float fSize = 0.0f;
    float fGrowth = 0.0f;  // size per second
    CVector3 vPosition;
    int nQuarter = 0;
};

inline constexpr float kRainDropLife = 0.45f;
inline constexpr float kRainSplashLife = 0.15f;
// A frame longer than this spawns no sheet at all.
inline constexpr float kRainLongFrame = 0.4f;
inline constexpr float kRainSpawnHeight = 200.0f;
inline constexpr float kRainSplashLift = 0.15f;
inline constexpr std::uint32_t kRainVertexFvf = 0x142;  // XYZ|DIFFUSE|TEX1, the sprite vertex
inline constexpr int kRainVerticesPerQuad = 6;

class CRain {
public:
    // nCount sheets (and as many splash slots), all dead; spawned within fRadius of the eye.
    CRain(int nCount, float fRadius);
    CRain(const CRain&) = delete;
    CRain& operator=(const CRain&) = delete;

    // "Sprite\rain_sheet_a.dds", "Sprite\rain_sheet_b.dds" and "Sprite\rain_splash.dds" from the
    // level's texture manager, with the Texture folder current. A missing picture stays null and
    // its draw goes untextured.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // The first dead sheet, else the one with the least life left.
    [[nodiscard]] int ChooseDrop() const;
    // Respawns sheet nIndex above the eye and moves it by fHeadStart seconds.
    void SpawnDrop(int nIndex, const CVector3& vEye, float fHeadStart);
    // Moves a live sheet by dt; a sheet that crosses the level (the scene tree's segment test)
    // dies and starts a splash just off the surface.
    void MoveDrop(int nIndex, float dt);
    // The first free splash slot, or -1.
    [[nodiscard]] int FindFreeSplash() const;
    // Starts splash nIndex at vPosition; nothing for -1.
    void StartSplash(const CVector3& vPosition, int nIndex);
    // The frame's step: spawn, move, then both vertex arrays from the view direction.
    void Update(float dt, const CVector3& vEye, const CVector3& vView);
    // The sheets (picture A for the first half, B for the rest) and the splashes, with an identity
    // world. Returns twice the sheet count. The caller sets the blending around it.
    int Render(CRenderer* pRenderer);

    [[nodiscard]] int GetCount() const { return m_nCount; }
    [[nodiscard]] RainDrop& Drop(int i) { return m_pDrops[i]; }
    [[nodiscard]] RainSplash& Splash(int i) { return m_pSplashes[i]; }
    [[nodiscard]] const SpriteVertex* SheetVertices() const { return m_pSheetVertices.get(); }
    [[nodiscard]] const SpriteVertex* SplashVertices() const { return m_pSplashVertices.get(); }
    [[nodiscard]] int SplashTriangles() const { return m_nSplashTriangles; }

    float m_fSpawnTimer = 0.0f;
    CBaseTexture* m_pSheetA = nullptr;
    CBaseTexture* m_pSheetB = nullptr;
    CBaseTexture* m_pSplashTexture = nullptr;

private:
    void BuildSheet(int nIndex, const CVector3& vView);
    void BuildSplashes(float dt, const CVector3& vView);

    int m_nCount;
    float m_fRadius;
    float m_fSpawnInterval;
    std::unique_ptr<RainDrop[]> m_pDrops;
    std::unique_ptr<RainSplash[]> m_pSplashes;
    std::unique_ptr<SpriteVertex[]> m_pSheetVertices;
    std::unique_ptr<SpriteVertex[]> m_pSplashVertices;
    int m_nSplashTriangles = 0;
};
