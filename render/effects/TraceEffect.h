#pragma once
// The glowing ribbon behind something that moves: a thrown weapon's trail in a colour that tells
// the thrower's team what was thrown, and an aeroplane's white wing-tip trail. The owner moves the
// head every frame; every 0.05 s a trail point is laid between the newest point and the head, and
// the trail keeps the 30 newest (1.5 s of motion). FadeOut freezes the trail and it vanishes 0.5 s
// later. Drawn additively into the sprite pack as one strip that fades toward its oldest point.
// Pools g_TraceEffects (thrown weapons) and g_TraceEffects2 (wing trails, handed out at level
// load). Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CTraceEffect {
public:
    static constexpr int kPointCount = 30;
    // Seconds between two trail points.
    static constexpr float kEmitInterval = 0.05f;
    // AddPoint inserts a point only this far (squared) from the newest one.
    static constexpr float kMinAddDistanceSq = 2.0f;

    // When idle: active, the colour of the kind (0 red, 1 green, 2 blue, 3 white; any other kind
    // keeps the colour it had and the ribbon draws untextured), head and every point at (x, y, z),
    // no point in use, timer 0. In every case the fading stops, so a start on a fading trail
    // revives it where it is without touching its points. A point that is not finite starts
    // nothing and leaves the fading as it was.
    void Start(float x, float y, float z, std::int32_t nColourKind);
    // Moves the head; a point that is not finite is ignored.
    void SetPosition(float x, float y, float z);
    // While active, inserts (x, y, z) as the newest point at once when it lies at least sqrt(2)
    // from the newest one (the oldest of 30 is dropped); otherwise, or when idle or not finite,
    // nothing happens.
    void AddPoint(float x, float y, float z);
    // Freezes the trail and lets it vanish after 0.5 s; a second call keeps the running fade.
    void FadeOut();
    // "Sprite\Trace_a.dds" from the texture folder; null when it does not load.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While fading, only the fade runs (box and visibility stay as they were) until it ends the
    // trail; otherwise the points are laid at 0.05 s steps along the head's path, however long the
    // frame, and the box and visibility follow the points.
    void Update(float fFrameTime);
    // While active and visible with at least one point: one strip of 2 x count + 2 vertices in the
    // instance's sprite group, 5 x |side| wide, from the head (opaque) to the oldest point
    // (fading), source colour onto the frame (SRCCOLOR, ONE).
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    std::int16_t m_bFading = 0;
    float m_fTimer = 0.0f;  // emission timer while drawing; the fade left while fading
    std::int32_t m_nPointCount = 0;
    CVector3 m_vHead;
    CVector3 m_vPoints[kPointCount];  // point 0 is the newest
    float m_fColor[3] = {1.0f, 1.0f, 1.0f};
    std::int32_t m_nColourKind = 3;
    CBaseTexture* m_pTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    // Shifts the points down by one (the oldest falls off) and makes vPoint the newest.
    void PushPoint(const CVector3& vPoint);
};

// The texture of the first instance of g_TraceEffects (the objective beam binds it); null while
// the pool is empty or the picture did not load.
[[nodiscard]] CBaseTexture* GetTraceEffectTexture();
