#pragma once
// What the two ground explosions (CExplosionEffect and CSmallExplosionEffect) share: fire balls
// that shed black follow-smoke as they burn out, a grey smoke ring laid in the plane of the surface
// that was hit, thrown dirt, the tilt that turns the ring to the surface, and the drawing of those
// four arrays. The classes differ in their counts (the template's arguments), in the ring's start
// distance, in the dirt's numbers and in the large one's streaks; both members are instantiated in
// GroundExplosion.cpp. Main thread, except the texture loading (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

// The dirt of one class: life R x fLifeRange + fLifeBase; start distance and speed
// (S x range + base) x scale; half-size and growth (R x fSizeRange + fSizeBase) x scale, two draws;
// the last stretch of life (seconds) over which it fades out.
struct GroundDirtShape {
    float fLifeRange;
    float fLifeBase;
    float fDistanceRange;
    float fDistanceBase;
    float fSpeedRange;
    float fSpeedBase;
    float fSizeRange;
    float fSizeBase;
    float fFade;
};

// The ring's start distance from the explosion point: (R + fOffset) x fRange x scale.
struct GroundRingReach {
    float fOffset;
    float fRange;
};

// The rotation that turns the up axis onto the normal: the identity when the axis (-N.z, 0, N.x)
// has a squared length of 0.00001 or less (a vertical or a zero normal), otherwise the rotation
// about that axis by acos(N.y) (N.y cut to -1..1 first).
[[nodiscard]] CMatrix4 GroundTilt(const CVector3& vNormal);

// The textures of a ground explosion in load order: four fire pictures, three smoke pictures, the
// dirt picture twice and, for the large class only, the streaks' smoke picture.
inline constexpr int kGroundTextureCount = 9;
extern const char* const kGroundExplosionTextures[kGroundTextureCount + 1];

template <int kFireCount, int kRingCount, int kDirtCount>
class CGroundExplosion {
public:
    static constexpr int kFire = kFireCount;
    static constexpr int kRing = kRingCount;
    static constexpr int kDirt = kDirtCount;
    // A fire particle sheds its follow-smoke once its life falls below this.
    static constexpr float kFollowSmokeLife = 0.3f;

    CGroundExplosion() = default;
    CGroundExplosion(const CGroundExplosion&) = delete;
    CGroundExplosion& operator=(const CGroundExplosion&) = delete;

    // Follow-smoke particle i from fire particle i: at the fire's position at half its size, thrown
    // with the fire's velocity plus 100 to 300 along the normal, rising, black. Out-of-range indices
    // are ignored.
    void EmitFollowSmoke(int i);

    std::int16_t m_bActive = 0;
    float m_fScale = 1.0f;  // the starter writes it before Start
    CParticle m_Fire[kFireCount];
    CParticle m_FollowSmoke[kFireCount];
    CParticle m_Ring[kRingCount];
    CParticle m_Dirt[kDirtCount];
    CVector3 m_vPosition;
    CVector3 m_vNormal;
    CBaseTexture* m_pTextures[kGroundTextureCount] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

protected:
    // The first nine textures of kGroundExplosionTextures.
    void LoadGroundTextures(CRenderer* pRenderer, CTextureManager* pTextures);
    // Stores the point and the normal, makes the effect active and gives the tilt. False, and
    // nothing changed, when the point, the normal or the scale is not finite.
    [[nodiscard]] bool BeginStart(const CVector3& vPosition, const CVector3& vNormal, CMatrix4& tilt);
    // The scale the particles are made with: the instance's, or 0 when that is 0 or below (nothing
    // visible, and the particles still die in their time).
    [[nodiscard]] float StartScale() const { return m_fScale > 0.0f ? m_fScale : 0.0f; }
    void EmitRing(const CMatrix4& tilt, const GroundRingReach& reach);
    // Fire particle i around the anchor; clears follow-smoke i (life -1) so that it fires once.
    void EmitFire(int i, const CVector3& vAnchor);
    void EmitDirt(const GroundDirtShape& dirt);
    // Fire (each followed by its follow-smoke trigger), follow-smoke, ring and dirt, in that order;
    // true when any particle is still alive.
    [[nodiscard]] bool AdvanceArrays(float dt);
    // The end of the update: the active flag from bAlive, the box over the fire, follow-smoke and
    // ring, and the visibility while active.
    void FinishUpdate(bool bAlive);
    // Ring, follow-smoke, fire and dirt into the open sprite group, with their fades (the dirt over
    // its last fDirtFade seconds); a fire ball or a puff of follow-smoke about as near the renderer's
    // eye as it is wide is dimmed, the fire to about a third of its light, the smoke to nothing.
    void DrawArrays(const CRenderer* pRenderer, float fDirtFade);
};

extern template class CGroundExplosion<18, 25, 30>;
extern template class CGroundExplosion<6, 15, 15>;
