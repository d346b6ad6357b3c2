/*
 * Runs the small ground explosion by giving CGroundExplosion its own ring and dirt shapes. Start
 * emits, Update passes the result of AdvanceArrays to FinishUpdate, and Render draws between
 * opening and closing a group.
 */
#include "render/effects/SmallExplosionEffect.h"

#include "render/effects/EffectFrame.h"

namespace {

constexpr GroundRingReach kSmallExplosionRing = {0.0f, 55.0f};
constexpr GroundDirtShape kSmallExplosionDirt = {0.15f,  0.25f, 7.5f,  25.0f, 285.0f,
                                                 270.0f, 22.0f, 15.0f, 0.15f};

}  // namespace

void CSmallExplosionEffect::Start(const CVector3& vPosition, const CVector3& vNormal) {
    CMatrix4 tilt;
    // BeginStart has to come first, since EmitRing needs the tilt it is handed.
    if (!BeginStart(vPosition, vNormal, tilt)) return;
    EmitRing(tilt, kSmallExplosionRing);
    for (int i = 0; i < kFire; ++i) EmitFire(i, vPosition);
    EmitDirt(kSmallExplosionDirt);
}

void CSmallExplosionEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    LoadGroundTextures(pRenderer, pTextures);
}

void CSmallExplosionEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    FinishUpdate(AdvanceArrays(fFrameTime));
}

void CSmallExplosionEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // The fade comes from the shape Start emitted with, so both follow one constant.
    DrawArrays(pRenderer, kSmallExplosionDirt.fFade);
    EndEffectGroup();
}
