#pragma once
// Depth of field: a band of camera-space depths around the focus distance stays sharp, nearer and
// farther depths blur. A 256-entry lookup turns depth into a blur amount; the scene is drawn a second
// time into the depth target with that amount as its colour; the scene target is down-sampled and
// blurred twice with separable Gaussian passes; the composite mixes the sharp scene, the small blur
// and the large blur by the depth target. The arrow keys move the focus and the blur scale; a strip
// across the top of the screen shows the lookup.
//
// Every step returns 1 when done, 0 while the post-processing master switch is off (the focus bar
// also without the lookup texture) and -1 when a target it needs is missing or a render target
// cannot be set. Main thread only, inside the frame's scene; the targets are the chain's
// (PostProcessTargets.h: the focus lookup, the depth target, S0 to S2 and P0, P1) and the shader
// handles its loaded ones (PostProcessShaders.h).
#include <cstdint>

class CTexture;

// The focus distance in world units of camera-space depth (600 at start, -0.001 to 2500). It
// persists for the whole run.
extern float g_fDofFocusDistance;
// The depth of the last lookup entry.
extern const float g_fDofMaxDepth;
// Half the width of the sharp band.
extern const float g_fDofFocusHalfWidth;
// The step factor of the Gaussian passes (0.65 at start, 0.1 to 2.0); it does not enter the lookup.
extern float g_fDofBlurScale;

namespace PostProcess {

inline constexpr int kDofLookupEntries = 256;
inline constexpr float kDofFocusLowest = -0.001f;
inline constexpr float kDofBlurScaleLowest = 0.1f;
inline constexpr float kDofBlurScaleHighest = 2.0f;
// Focus units and blur-scale units a second while an arrow key is held.
inline constexpr float kDofFocusSpeed = 100.0f;
inline constexpr float kDofBlurScaleSpeed = 0.2f;

// The Gaussian passes' sample offsets in steps, and the weights stored one below their value (1 is
// added when the constants are built: 0.92, 0.85, 0.6, 0.4), with the reciprocal of their sum.
inline constexpr float kGaussianOffsets[3] = {1.3366f, 3.4295f, 5.4264f};
inline constexpr float kGaussianWeightsLessOne[4] = {-0.08f, -0.15f, -0.4f, -0.6f};
inline constexpr float kGaussianWeightSum = 2.77f;

// The arrow keys held this frame.
struct DofFocusKeys {
    bool bRight = false;
    bool bLeft = false;
    bool bUp = false;
    bool bDown = false;
};

// Moves g_fDofFocusDistance and g_fDofBlurScale by the keys over fFrameTime seconds and clamps them
// to their ranges; a frame time that is not a positive number moves nothing.
void MoveDofFocus(const DofFocusKeys& keys, float fFrameTime);
// Writes the 256 lookup bytes for the focus distance: 0 inside the sharp band, 255 x cos falling
// to 0 at its near edge, 127.5 x sin rising to its maximum a quarter of the way from its far edge
// to the last depth; each value truncated.
void FillDofFocusLookup(float fFocusDistance, std::uint8_t* pEntries);

// The constants of the three Gaussian passes for one call: the vertex offsets c1 to c4 of pass 1
// (pass 2 negates them) and the pixel constants of passes 1 and 3.
struct GaussianPassConstants {
    float vsOffsets[4][4] = {};  // c1..c4
    float psWeights[4] = {};     // c5 of passes 1 and 2
    float psScale[4] = {};       // c6 of passes 1 and 2
    float psJoin[4] = {};        // c5 of pass 3
};
// For a target of nWidth x nHeight, scale a and step factors fx, fy.
[[nodiscard]] GaussianPassConstants MakeGaussianConstants(std::uint32_t nWidth, std::uint32_t nHeight, float fScale,
                                                          float fFactorX, float fFactorY);

// Step 1 of the chain: the arrow keys, then one locked write of the lookup texture.
std::int16_t UpdateDofFocus();
// Step 5 of the chain before its compose: the depth target, the down-sample and the four Gaussian
// passes (P0 the small blur, P1 the large one). 0, nothing drawn, while one of its targets or
// shaders is missing: the chain then composes nothing.
std::int16_t RenderDepthOfField();
// The scene drawn again into the depth target: u = depth / g_fDofMaxDepth looks up stage 2, and
// stage 1 passes the colour on to it; the textures and states of both are locked while the sky,
// terrain, static objects, cables, units, soldiers and their effects draw. The main-scene flag is 0
// meanwhile, and what the soldiers' effects queued in the sprite pack is dropped at the end (the
// frame's effect pass has already drawn it).
std::int16_t RenderDepthTarget();
// The scene target into S0 with the blur amount of the depth target as its alpha.
std::int16_t DownsampleScene();
// Three shader passes: one-sided Gaussian halves into S1 and S2, joined into pTarget. Each pass
// whose render target cannot be set skips its draw (reported once); missing shaders draw nothing.
std::int16_t GaussianBlurPass(CTexture* pTarget, CTexture* pSource, float fScale, float fFactorX, float fFactorY);
// Into the current render target (the compose target): the sharp scene, P0 and P1 mixed by the
// depth target. Without the blur's shaders or targets it draws the sharp scene alone.
std::int16_t ComposeDepthOfField();
// After the final image is in the back buffer: the lookup texture as a strip 10 pixels high across
// the top.
std::int16_t DrawDofFocusBar();

}  // namespace PostProcess
