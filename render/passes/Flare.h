#pragma once
// The sun flare: a large additive glow drawn over the screen where the sun stands (1000 units from
// the eye along the level's light direction), faded in when the sun comes into view and faded out
// when it is hidden. Loaded with the terrain, forgotten with the level, drawn after the 3D passes.
// Main thread, except LoadFlare (the loading thread, before the level is handed over).
#include <cstdint>

#include "engine/math/Vector4.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

inline constexpr float kFlareFadeSeconds = 0.15f;
inline constexpr float kFlareHalfSize = 500.0f;
inline constexpr float kFlareSunDistance = 1000.0f;

struct FlareState {
    CBaseTexture* pTexture = nullptr;  // "Sprite\Flare.dds" of the level's texture manager
    std::int16_t bHidden = 1;          // the sun was not visible in the last drawn frame
    float fFadeTimer = 0.0f;           // time left of the running fade; below 0 when none runs
    float fHalfSize = kFlareHalfSize;  // half the side of the quad, pixels
    CVector4 vScreen;                  // where the sun was last seen on the screen
};
extern FlareState g_Flare;

// What one frame of the flare draws: nothing, or the quad at this brightness (0 to 1).
struct FlareFrame {
    bool bDraw = false;
    float fBrightness = 0.0f;
};
// The fade of one frame with the sun visible or not: a change of visibility starts a fade (from
// the brightness a running fade had reached), the brightness follows the timer, and the timer runs
// down by dt while it is not below 0.
[[nodiscard]] FlareFrame AdvanceFlare(FlareState& state, bool bVisible, float dt);

// Resets the state and loads the texture with the Texture folder current; returns 1.
int LoadFlare(CRenderer* pRenderer, CTextureManager* pTextures);
// Forgets the texture (the texture manager owns it); returns 1.
int ReleaseFlare();
// The flare of this frame (g_Flare, the camera, the frame's frustum and the scene tree): 0 when
// nothing was drawn (no level, no camera, a hidden sun after its fade), 2 when drawn.
int RenderFlare();
// The scene's flare step: RenderFlare while a level is loaded.
void RenderFlareStep();
