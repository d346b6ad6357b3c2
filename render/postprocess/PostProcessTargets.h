#pragma once
// The targets of the post-processing chain, their size, and the state the shared operations keep
// between calls. Each target is a one-level A8R8G8B8 render target in the default pool unless said
// otherwise; sizes are the target size W x H shifted right (W/4 is W >> 2). Null while missing:
// before CreateTargets, on a device without shaders, after a creation failed before it, and after
// ReleaseTargets. Written by CreateTargets and ReleaseTargets, read by the passes on the main
// thread.
#include <cstdint>

class CSurface;
class CTexture;

namespace PostProcess {

inline constexpr int kQuarterTargetCount = 8;  // Q0 bloom, Q1 glare, Q2-Q5 streaks, Q6-Q7 after-image
inline constexpr int kHalfTargetCount = 3;     // S0-S2, depth of field
inline constexpr int kDofBlurTargetCount = 2;  // P0 small and P1 large blur, depth of field
inline constexpr int kFocusLookupWidth = 256;

struct CTargetSize {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
};

struct CTargets {
    CTargetSize size;                         // W x H, from the display settings at creation
    CTexture* pScene = nullptr;               // W x H: the frame's scene and final image
    CTexture* pCompose = nullptr;             // W x H: effects are composed here
    CSurface* pDepth = nullptr;               // W x H D24X8, for the scene and depth-of-field targets
    CTexture* pBlur = nullptr;                // W x H
    CTexture* pGlare = nullptr;               // W x H: bright pass stage one
    CTexture* pQuarter[kQuarterTargetCount] = {};  // W/4 x H/4
    CTexture* pCameraImage = nullptr;         // W x H
    CTexture* pFocusLookup = nullptr;         // 256 x 1 L8, managed, not a render target
    CTexture* pDofDepth = nullptr;            // W x H
    CTexture* pHalf[kHalfTargetCount] = {};   // W/2 x H/2
    CTexture* pDofBlur[kDofBlurTargetCount] = {};  // W/2 x H/2
};

// Held between the operations that take and give them back.
struct CKeptSurfaces {
    CSurface* pBackBuffer = nullptr;  // SaveBackBuffer to RestoreBackBuffer (owned)
    CSurface* pBackDepth = nullptr;
    CSurface* pCompose = nullptr;  // BeginCompose to EndCompose: the compose target's (not owned)
};

extern CTargets g_Targets;
// The level-0 surface of a render target of g_Targets, kept from its creation to its release so
// that setting it as render target takes no new object each frame; null for anything else.
[[nodiscard]] CSurface* TargetSurface(const CTexture* pTarget);
extern CKeptSurfaces g_KeptSurfaces;
// 0 or 1: which of Q6 and Q7 this frame's after-image goes to; flips once a frame.
extern std::int16_t g_nAfterImageIndex;

}  // namespace PostProcess
