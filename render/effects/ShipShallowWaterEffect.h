#pragma once
// The wake a boat leaves on the water: up to ten waves, a new one every 0.16 s at the emitter, each
// widening and fading over 1.6 s, drawn as one triangle strip from the emitter through the waves
// with the texture running along the boat's path. Stop only ends the emission; a start during the
// fade carries on the same wake. Pool g_ShipShallowWaterEffects (15), handed out one per boat at
// level load and driven by the vehicle physics (EffectGlue). Main thread, except LoadTexture
// (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CShipShallowWaterEffect {
public:
    static constexpr int kWaveCount = 10;
    static constexpr float kEmitInterval = 0.16f;
    static constexpr float kWaveLife = 1.6f;  // ten emission intervals

    // An idle wake starts at the position (every wave dead, one wave emitted there); a running or
    // fading one keeps its waves. Either way it emits again. A position or direction that is not
    // finite does nothing.
    void Start(const CVector3& vPosition, const CVector3& vDirection);
    // Moves the emitter; a position or direction that is not finite is not taken.
    void SetEmitter(const CVector3& vPosition, const CVector3& vDirection);
    void Stop();
    // One wave at fraction t of the way from the last emission to the emitter, its direction turned
    // from the last one toward the emitter's by t of the angle between them (a turn of less than
    // about 18 degrees takes the emitter's direction at once). Wave 0 becomes the new one. With a
    // width of 0 or below nothing is emitted.
    void Emit(float t);
    // Wave i ages by dt and widens; true while it lives.
    bool UpdateWave(int i, float dt);
    // "Sprite\ship_shallow_water.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the waves age; while emitting, one wave per 0.16 s owed, each at its fraction
    // of the frame's path. Idle once stopped and every wave has died.
    void Update(float fFrameTime);
    // While active and visible, with live waves: one strip from the emitter through them.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    std::int16_t m_bEmitting = 0;
    float m_fEmitTimer = 0.0f;
    float m_fWidth = 1.0f;
    float m_fIntensity = 1.0f;
    CVector3 m_vPosition;   // the emitter, P
    CVector3 m_vDirection;  // D
    float m_fTextureDistance = 0.0f;
    CVector3 m_vLastPosition;
    CVector3 m_vLastDirection;
    CVector3 m_vCentres[kWaveCount];
    CVector3 m_vSides[kWaveCount];
    float m_fRadii[kWaveCount] = {};
    float m_fLives[kWaveCount] = {};
    float m_fTexV[kWaveCount] = {};
    CBaseTexture* m_pTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
