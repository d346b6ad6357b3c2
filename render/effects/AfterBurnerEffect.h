#pragma once
// The flickering flame cone behind an aeroplane's engine: a tube of 18 triangles along +x (radius
// 1 at the nozzle narrowing to 0.65 at 2.4), scaled by the size and a 0.15 s flicker and placed by
// the owner's frame, drawn additively and at once rather than through the sprite pack. The owner
// (the vehicle physics, through EffectGlue::ShowAfterBurner and HideAfterBurner) keeps it on by
// writing the active flag, size, brightness and frame every frame. Pool g_AfterBurnerEffects (60),
// handed out two per aeroplane at level load. Main thread, except LoadTexture (InitEffects).
#include <array>
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "game/leveldata/SpriteVertex.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CAfterBurnerEffect {
public:
    static constexpr int kRingVertices = 20;
    static constexpr int kRingTriangles = 18;
    static constexpr float kFlickerPeriod = 0.15f;

    // The tube every instance draws, as a triangle strip: for i = 0 to 9 and a = 2 pi i / 9, the
    // nozzle vertex (0, sin a, cos a) with (i / 9, 0) and the tip vertex (2.4, 0.65 sin a,
    // 0.65 cos a) with (i / 9, 1), white. Built once before main and never written afterwards, so
    // instances made on the loading thread and drawn on the main thread share it without a flag.
    static const std::array<SpriteVertex, kRingVertices>& Ring();

    // "Sprite\after_burner.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the time and the flicker (the fraction of the current 0.15 s period) advance;
    // the box is the frame's translation +/- the size.
    void Update(float fFrameTime);
    // While active and visible: the world transform is the flicker-scaled size times the frame, the
    // tube goes out in one strip with the brightness as every colour byte, SRCCOLOR over ONE; the
    // blend factors go back to source alpha and the world to the identity.
    void Render(CRenderer* pRenderer);
    // The world matrix Render sets: diag(size (1 + 0.2 f), size (1 + 0.05 f), size (1 + 0.05 f))
    // times the frame, f the flicker.
    [[nodiscard]] CMatrix4 FlickerWorld() const;

    std::int16_t m_bActive = 0;
    float m_fTime = 0.0f;
    float m_fFlicker = 0.0f;
    float m_fSize = 1.0f;
    float m_fBrightness = 1.0f;
    CMatrix4 m_Frame;
    CBaseTexture* m_pTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
