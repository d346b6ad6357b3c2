#pragma once
// What every effect class shares: the texture loading into the effect texture manager, the update
// frame (box from the live particles, visibility while active), the render frame (one sprite group
// around the instance's batches), the visibility test, the particle bounds and the particle
// drawing. Main thread, except the texture loading (InitEffects, loading thread).
#include <cstdint>

#include "engine/math/BoundBox.h"

class CBaseTexture;
class CParticle;
class CRenderer;
class CTextureManager;

// Makes the texture folder the calling thread's folder, loads each of nCount files (a file that
// does not load leaves a null texture, and the effect draws untextured) and makes the installation
// root current again. Null pTextures gives null textures.
void LoadEffectTextures(CRenderer* pRenderer, CTextureManager* pTextures, const char* const szFiles[],
                        CBaseTexture* pOut[], int nCount);

// The box an update grows from: minimum (1e9, 1e9, 1e9), maximum (-1e9, -1e9, -1e9).
void ResetEffectBox(CBoundBox& box);
// Advances nCount particles by dt; true when any is still alive afterwards.
[[nodiscard]] bool UpdateParticles(int nCount, CParticle* pParticles, float dt);
// While bActive is 1, stores IsEffectBoxVisible of the box in bVisible; otherwise leaves it.
void StoreEffectVisibility(std::int16_t bActive, const CBoundBox& box, std::int16_t& bVisible);
// The whole update of an effect made of one particle array: nothing while idle; otherwise the
// active flag is what the particles say, the box covers the live ones and the visibility follows.
void UpdateParticleEffect(std::int16_t& bActive, CBoundBox& box, std::int16_t& bVisible, int nCount,
                          CParticle* pParticles, float dt);

// Opens the instance's sprite group when it is active and visible and the sprite pack exists; false
// (and nothing opened) otherwise, and the render draws nothing. A true result is closed with
// EndEffectGroup.
[[nodiscard]] bool BeginEffectGroup(std::int16_t bActive, std::int16_t bVisible, const CBoundBox& box);
void EndEffectGroup();

// False when the camera frustum g_Frustum does not contain the box, or when a scene tree exists and
// the box is hidden behind an occluder; true otherwise (with no level loaded, the frustum alone).
[[nodiscard]] bool IsEffectBoxVisible(const CBoundBox& box);
// Grows the box by position -/+ half-size of every particle whose life is above 0. A count of 0 or
// below leaves it.
void GrowParticleBounds(int nCount, const CParticle* pParticles, CBoundBox& box);
// The particles whose life is at least 0.00001 and whose texture slot is nSlot, as one quad batch of
// camera-facing squares (in array order, or last to first with bReverse) with the texture and the
// blend factors, in the sprite pack. Returns how many particles that is (0 draws nothing; a count
// of 0 or below is 0); when the pack has no room, or there is none, nothing is drawn and the
// number is still returned.
int DrawParticles(const CRenderer* pRenderer, int nCount, const CParticle* pParticles, int nSlot,
                  CBaseTexture* pTexture, int nSrcBlend, int nDestBlend, bool bReverse);
