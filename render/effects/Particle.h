#pragma once
// The one particle record of the effect family: a textured, camera-facing square that moves with
// a velocity, feels gravity, drag and an optional extra force, spins, grows and dies when its
// life runs out. Effects hold fixed arrays of these by value and set the fields in their start
// and emit steps. A new particle is dead (life -1).
#include <cstdint>

#include "engine/math/Vector3.h"

class CRenderer;
struct SpriteVertex;

// Downward acceleration a gravity factor of 1 gives, units per second squared.
inline constexpr float kParticleGravity = 9.8f;

class CParticle {
public:
    std::int16_t m_bSpin = 0;  // 1: the square is turned by the spin angle and the angle advances
    float m_fSpinAngle = 0.0f;  // degrees
    float m_fSpinSpeed = 0.0f;  // degrees per second
    CVector3 m_vPrevPos;        // position before the last update
    CVector3 m_vPos;            // centre of the square, world space
    CVector3 m_vVelocity;       // units per second
    CVector3 m_vForce;          // extra acceleration for the next update; every update clears it
    float m_fLifeSpan = 3.0f;   // the life it started with, for the effects' fades
    float m_fLife = -1.0f;      // seconds left; 0 or below is dead
    float m_fColor[3] = {1.0f, 1.0f, 1.0f};  // red, green, blue, 0 to 1
    float m_fAlpha = 1.0f;
    float m_fGrowth = 0.0f;   // change of the half-size per second
    float m_fSize = 1.0f;     // half the edge of the square
    float m_fGravity = 1.0f;  // factor of kParticleGravity, downward
    float m_fDrag = 0.0f;     // fraction of the velocity removed per second (a plain product)
    std::int32_t m_nTexture = 0;  // which of an effect's textures draws it
    std::int16_t m_bDecal = 0;    // the falling blood drops leave a decal where they hit

    // One step of dt seconds. 0 without change when the particle was already dead, 0 when its life
    // falls below 0 in this step (then it does not move); otherwise it moves with the velocity of
    // before the step, spins (an angle past 360 restarts at 0, one below 0 at 360), loses drag,
    // gains gravity and the force (which is then cleared), grows, and the result is 1.
    std::int16_t Update(float dt);
    // Writes the camera-facing square into pOut[0..3]: top-left, bottom-left, top-right,
    // bottom-right, in strip order, with the camera's right and up axes taken from the renderer's
    // view matrix as they are. The colour is each channel times 255, cut to 0..255. 0 without
    // writing when the particle is dead, else 1.
    std::int16_t BuildBillboard(const CRenderer* pRenderer, SpriteVertex* pOut) const;
};
