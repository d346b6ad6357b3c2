#pragma once
// The world of a battle drawn in one fixed order of passes. Each pass checks its own condition
// (most do nothing while no level is loaded), opens a profile section under its own name, sets
// the device states its objects need, has them draw themselves and puts a few states back. All
// of them draw through the game renderer (GetGameRenderer), on the main thread, inside the scene
// the frame function opened.
#include <cstdint>

#include "render/passes/Overlays.h"  // the overlays, markers and backgrounds the frame function draws

class CBaseTexture;
class CChar;
class CMatrix4;
class CRenderer;

namespace Render {

// The whole scene: base states, sky (or fog under water), terrain, decorations, static objects,
// alpha objects, effects and light glows; then the states the passes after it expect.
void RenderScene();
void RenderSky();
void RenderTerrain();
// The opaque static objects under the sun light, then the control-point flags.
void RenderStaticObject();
void RenderAlphaStaticObject();
// Every soldier of the list in third person, with its name tag over it (depth testing off). The
// local soldier in first person is left to RenderFirstPersonChar; the local rider is left out in
// the cockpit view, and in the first outside view of an aeroplane or a helicopter; a rider whose
// seat has no node to sit at gets its tag without its body.
void RenderChar();
// The local soldier's arms in the first-person view (not while the scope zoom is on): the depth
// buffer cleared and a near projection of 0.7 times the camera's field of view, which the scene
// puts back after its last pass.
void RenderFirstPersonChar();
// The soldiers' shell casings (lit, opaque, under the soldier's lights with the state lock raised)
// and their muzzle flashes (blended, no depth writes), third-person emitters turned half round.
void RenderCharEffect();
// The same for the local soldier in the first-person view (or riding in the cockpit view), on the
// arms' model; nothing while the scope zoom is on.
void RenderFirstPersonCharEffect();
// The passes that only hand the renderer to one object, each in its own profile section: the
// physics units, the shots in flight, the decals and the projected lights (each when its manager
// exists).
void RenderPhysic();
void RenderTrace();
void RenderDecal();
void RenderAttenuation();
// Culling off, then every effect instance (RenderEffects); culling stays off.
void RenderEffect();
// The lights' glows from the level's glow array: the glow triangles additive with depth testing
// off and the omni texture, then the beam triangles after them with depth testing on, depth
// writes off and the spot texture. Nothing without a level, the array or a triangle to draw.
void RenderLight();
// The passes' share of the device hooks: the effect models are made again on a restored device
// and released before the device is reset or lost.
void RestoreRenderPasses(CRenderer* pRenderer);
void InvalidateRenderPasses();
// The interface over the scene, whether or not a level is loaded: the windows' states, then
// RenderScreenEffectsAndUI, then depth testing on and blending and alpha test off.
void RenderUI();

// --- Water (the water library's objects) ---
// The water of the scene: the shader way while the shader water exists and the option is on, else
// the fixed-function surface; sets g_bUnderWater. Nothing while the map has no water.
void RenderWater();
// The frame's two target steps: the mirrored scene above the water and the fogged scene below it,
// each only while the shader water exists. The frame function wraps each in its own scene.
void RenderWaterReflectionTarget();
void RenderWaterRefractionTarget();
// --- end of water ---

// --- Rain (the water library's rain objects) ---
// The falling rain's sheets and splashes (additive, no depth writes) and the drops on the screen
// (blended, no depth test), each while the rain switch is on and its object exists.
void RenderRain();
void RenderSRain();
// The frame's wet-ground target step: RenderRainReflection while the falling rain exists. The
// frame function wraps it in its own scene.
void RenderRainReflectionTarget();
// --- end of rain ---

}  // namespace Render

// --- Rain target ---
// The scene mirrored at height 0 into the rain's reflection target (the static objects, cables,
// units and soldiers, above the ground only, the main-scene flag 0 while it runs), with the kept
// target, depth surface, view and frustum put back. 0 without the target, else 1.
int RenderRainReflection();
void RenderRainReflectionScene();
// --- end of rain target ---

// --- Water targets ---
// The scene drawn into either water target (the main-scene flag is 0 while it runs), and the two
// target passes: nothing without the shader water or the target; no reflection under water.
void RenderWaterTargetScene();
void RenderWaterReflection();
void RenderWaterRefraction();

namespace Update {
// The frame's occlusion update (the application's update passes), run again for the mirrored view.
void UpdateOcclusion();
}  // namespace Update
// --- end of water targets ---

// The decoration layer (no profile section).
void RenderDecorations();
// The flag prefab of each control point's owner team at the control point (no profile section).
void RenderControlPointFlags();
// The unit the local player rides, in the cockpit view (Physic::RenderFirstPersonUnit; no profile
// section).
void RenderFirstPersonVehicle();
// The windows (GUI::RenderAll) and the screen damage feedback over them; 0 without drawing before
// the engine data is loaded or while the interface is hidden, else 1.
int RenderScreenEffectsAndUI();

namespace RenderPass {

// The soldier list's room slots.
inline constexpr int kSoldierSlots = 32;

// The aspect of a perspective projection as CMatrix4::SetPerspectiveFov takes it (height over width:
// its horizontal scale over its vertical one), so that a pass's own projection keeps the screen's
// shape; 1 for a degenerate one.
[[nodiscard]] float ProjectionAspect(const CMatrix4& proj);
// The maximum mip level of every stage while the world is drawn, from the texture detail option.
[[nodiscard]] std::uint32_t MaxMipLevel();

// A colour of 0 to 1 per channel packed as an opaque 0xFFRRGGBB: each channel times 255,
// truncated, and clamped to 0 to 255 so that no channel spills into its neighbour.
[[nodiscard]] std::uint32_t PackOpaqueColour(float fRed, float fGreen, float fBlue);
// Opaque drawing: no blending (source alpha over its inverse when it is switched on), no alpha
// test (greater than 0 when it is).
void SetOpaqueBlendStates(CRenderer& renderer);
// The stage's colour and alpha: the current value modulated by the texture.
void SetModulateStage(CRenderer& renderer, std::uint32_t dwStage);

// The scope picture of a weapon: "InGame\Scope.dds", "InGame\Panzer_scope.dds",
// "InGame\Rpg-7_scope.dds", "InGame\Stinger_scope.dds", or none.
enum class ScopePicture { None, Scope, Panzer, Rpg, Stinger };
// The picture for an item code, from its weapon-type letter (the second character) and the decimal
// number after it: J1 Panzer, J3 Rpg, K1 Stinger, any other J or K none, any other letter the
// plain scope. J or K without a number counts as another number; no item (null) or a code without
// a letter picks none.
[[nodiscard]] ScopePicture PickScopePicture(const char* szItemCode);
// The level's texture of a scope picture; null for None or a texture the level lacks.
[[nodiscard]] CBaseTexture* ScopeTextureOf(ScopePicture picture);
// The scope picture of the weapon in hand of a soldier: false when the item table lacks the weapon
// (no scope overlay at all), else true with *ppTexture the picture (null for a weapon without one).
[[nodiscard]] bool WeaponScopeTexture(const CChar& soldier, CBaseTexture** ppTexture);
// The overlays after the scene, with a local soldier: the scope picture of its weapon in hand (none
// when the item table lacks the weapon), then the lock-on frame.
void RenderWeaponOverlays();

// The light update's triangle counts, limited to what the glow array holds: negative counts are
// 0, the glows take at most the whole array and the beams what is left after them.
struct GlowTriangles {
    int nGlow = 0;
    int nBeam = 0;
};
[[nodiscard]] GlowTriangles ClampGlowTriangles(int nGlow, int nBeam);

}  // namespace RenderPass
