#pragma once
// The rain's objects and its reflection target: made at map load and device reset, freed at map
// change and device loss. Each is null while it does not exist; g_bRainEnabled (game/leveldata)
// says whether they update and draw.
class CBaseTexture;
class CRain;
class CRenderer;
class CScreenRain;
class CSurface;
class CTexture;
class CTextureManager;

inline constexpr int kRainDropCount = 800;
inline constexpr float kRainRadius = 400.0f;
inline constexpr int kScreenRainDropCount = 10;
inline constexpr int kRainTargetSize = 512;

extern CRain* g_pRain;
extern CScreenRain* g_pScreenRain;
extern CTexture* g_pRainReflectionTexture;
extern CSurface* g_pRainReflectionDepth;

// The level's rain pictures (its texture manager owns them). InitRain stores what it loads; a
// device reset (InitRain without a manager) takes them from here.
struct RainPictures {
    CBaseTexture* pSheetA = nullptr;
    CBaseTexture* pSheetB = nullptr;
    CBaseTexture* pSplash = nullptr;
    CBaseTexture* pScreen = nullptr;
};
extern RainPictures g_RainPictures;

// Releases, then makes the falling rain (800 sheets) and the screen rain (10 drops) with their
// pictures from pTextures (Texture folder current), or from g_RainPictures without a manager;
// with more than two simultaneous textures also the 512 x 512 reflection target and its D16
// depth surface. Returns 1.
int InitRain(CRenderer* pRenderer, CTextureManager* pTextures);
// Frees both objects, the target and its depth surface and forgets the pictures; returns 1.
int ReleaseRain();
// Sets both spawn timers to 0; the rest stays as it is.
void DisableRain();
