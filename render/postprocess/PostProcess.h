#pragma once
// The post-processing chain: with the master switch on, the frame draws the scene into an
// off-screen scene target, runs full-screen shader effects over it (glare, star streaks,
// after-image, camera image, blur, and depth of field through DepthOfFieldSteps.h) and draws the
// result into the back buffer; the crosshair, markers and interface are drawn after it, unprocessed.
//
// Status values of the 16-bit operations: 1 done, 0 nothing done (the master switch is off, a
// shader is missing, or where said a target is missing), -1 failure (a target missing, or the
// device refused a render target; the step then leaves its output unchanged).
//
// Threads: CreateTargets runs on the loading thread inside the engine-data load and on the main
// thread at a device reset (the device creates resources on any thread and binds them on the main
// thread). Everything else runs on the main thread inside the scene the frame opened.
#include <cstdint>

class CRenderer;

namespace PostProcess {

// --- Shaders (PostProcessShaders.cpp) ---
// ReleaseShaders, then the eighteen shaders from "Shader\..." below the data folder, which stays
// the calling thread's folder afterwards. Low 16 bits 1 when all loaded; 0 when the device lacks
// vertex shaders 1.1 or pixel shaders 1.4 (nothing loads); the assembler's negative result at the
// first file that does not assemble, the earlier handles staying valid and the later ones -1.
// Every file opened is closed on every path. Main thread (the device reset).
[[nodiscard]] long LoadShaders();
// Deletes every handle that is not -1 and sets it to -1.
void ReleaseShaders();

// The chain's device hooks, called by the application's own: at a reset LoadShaders then
// CreateTargets, at a loss ReleaseShaders and ReleaseTargets.
void RestoreDeviceObjects();
void InvalidateDeviceObjects();

// --- Targets and the shared operations (PostProcessTargets.cpp) ---
// ReleaseTargets; 0 without vertex shaders 1.1 and pixel shaders 1.4; else copies the size from
// the display settings and creates every target in a fixed order; -1 at the first that fails (the
// ones made stay until the next release), 1 when all exist. Leaves the master switch alone.
std::int16_t CreateTargets();
// Destroys every target that exists; 1.
std::int16_t ReleaseTargets();
// Keeps the device's render target and depth surface (an added reference each); -1 while one is
// already kept (the first stays) or the device cannot give its render target.
std::int16_t SaveBackBuffer();
// Puts the kept surfaces back and lets them go; -1 unless both are kept or when the device refuses.
std::int16_t RestoreBackBuffer();
// The compose target as render target (no depth), cleared to transparent black, with the target
// viewport.
std::int16_t BeginCompose();
// Lets the compose target's surface go; 0 when none was held.
std::int16_t EndCompose();
// The compose target drawn into the scene target.
std::int16_t CopyComposeToScene();
// Render::RenderScene into the scene target with the post-processing depth surface.
std::int16_t RenderSceneToTarget();
// The scene target drawn into the current render target with the full-screen quad.
std::int16_t DrawSceneTarget();
// The viewport at 0, 0 of min(target, back buffer) per axis, depth 0..1.
void SetTargetViewport();
// Four pre-transformed vertices over the target size (x -0.5 to W - 0.5, y -0.5 to H - 0.5) with
// the ARGB colour; sets its vertex format, leaves states and textures to the caller.
void DrawFullScreenQuad(std::uint32_t dwColour);

// --- Effect passes (GlarePasses.cpp, ImagePasses.cpp) ---
// The bright pass into the glare target and, at a quarter of the size, Q0.
std::int16_t RenderBrightPass();
// Bright pass, then five bloom passes between Q0 and Q1: the glare ends in Q1.
std::int16_t RenderGlare();
// One bloom pass between two quarter targets (indices 0 to 7).
std::int16_t RenderBloom(int nSource, int nTarget);
// Bright pass, then three streak passes (steps 1, 5, 25) in each of the four diagonal directions,
// the streaks ending in Q2 to Q5.
std::int16_t RenderStar();
// One streak pass between quarter targets along direction nDirection (0 to 3), nStep texels apart.
std::int16_t RenderStarLine(int nSource, int nTarget, int nStep, int nDirection);
// Flips the after-image index, bright pass, then this frame's glare over last frame's fading
// image into Q(6 + index).
std::int16_t RenderAfterImage();
// The scene target made grey from three horizontal samples, into the camera-image target.
std::int16_t RenderCameraImage();
// The scene target's blur into the blur target; the up and down arrows move g_fBlurMix first.
std::int16_t RenderBlur();

// --- Composites (Composites.cpp): each draws its target over the current render target ---
std::int16_t DrawGlare();
// Q2 to Q5 in turn; a streak is left out while the key "1" to "4" for it is held.
std::int16_t DrawStar();
std::int16_t DrawAfterImage();
std::int16_t DrawCameraImage();
std::int16_t DrawBlur();

// --- The chain (PostProcessChain.cpp) ---
// The frame's scene through the chain, in place of Render::RenderScene while the master switch is
// on: scene into the scene target, the glare, star and after-image effects and their compose, depth
// of field, camera image and blur, each composed over the scene target, then the scene target into
// the back buffer. Returns 0 without doing anything while the master switch is off, else 1. The
// results of the single steps do not stop it; only the camera image, which replaces the scene, is
// composed just when its pass drew.
std::int16_t RenderChain();

// --- Failure boxes ---
// The three device failures the operations report: each shows its box and writes a log line the
// first time in a run; later ones are only counted.
enum class Failure { GetRenderTarget, RestoreBackBuffer, SetRenderTarget };
// How often the failure happened since the last reset.
[[nodiscard]] int FailureCount(Failure failure);
// Forgets the counts, so the next failure of each kind shows its box again (tests, start of run).
void ResetFailureReports();

}  // namespace PostProcess

// The blur pass's mix (0 to 1) of the centre against its neighbours, moved by the arrow keys
// while the blur runs; 0 at start. Main thread.
extern float g_fBlurMix;
