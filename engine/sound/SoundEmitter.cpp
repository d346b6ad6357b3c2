#include "engine/sound/SoundEmitter.h"

#include "engine/camera/Camera.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/StereoPan.h"

#include <kv/mss/Mss.h>

#include <algorithm>
#include <cmath>
#include <cstring>

CSoundEmitter::CSoundEmitter(const SoundDesc& desc, CSoundManager* pManager, const CVector3& vPosition, bool bFixedRate)
    : m_fPitch(desc.m_fPitch),
      m_fRadius(desc.m_fRadius),
      m_nLoop(desc.m_nLoop),
      m_bFixedRate(bFixedRate),
      m_pManager(pManager),
      m_vPosition(vPosition),
      m_fVolume(desc.m_fVolume) {
    std::memcpy(m_szName, desc.m_szName, sizeof m_szName);
    m_szName[sizeof m_szName - 1] = '\0';
}

void CSoundEmitter::Update(const CCamera* pCamera) {
    if (m_pManager == nullptr || pCamera == nullptr) return;
    std::lock_guard lock(m_pManager->m_State.lock);
    const CVector3& vEye = pCamera->m_vEye;
    const CVector3 vDelta = vEye.Subtract(m_vPosition);
    const float fDistance = std::sqrt(vDelta.LengthSq());
    if (fDistance > m_fRadius) {
        if (m_nHandle >= 0) m_pManager->StopSample(m_nHandle);
        m_nHandle = -1;
        return;
    }
    if (m_nHandle < 0) {
        m_nHandle = m_pManager->PlayLoop3D(m_szName, m_vPosition, m_nLoop != 0);
        return;
    }
    HSAMPLE h = m_pManager->GetSample(m_nHandle);
    const float fSpan = m_fRadius - m_fMinDistance;
    const float fRatio = fDistance <= m_fMinDistance || !(fSpan > 0.0f) ? 0.0f : (fDistance - m_fMinDistance) / fSpan;
    const float fPan = StereoPan(vEye, pCamera->m_vTarget, m_vPosition, true);
    // A unit's motion sets volumes below 0 (reversing) and above 1; the sample takes 0..1.
    const float fVolume = m_pManager->m_fSoundVolume * (1.0f - fRatio) * m_fVolume;
    AIL_set_sample_volume_pan(h, std::isfinite(fVolume) ? std::clamp(fVolume, 0.0f, 1.0f) : 0.0f, fPan);
    // A pitch from outside (a unit's motion) that leaves the int range is held at its edge.
    // Single precision as the rate was always figured: a pitch of 0.7 gives 29700 Hz, not 29699.
    const float fPitchRate = 22000.0f + 11000.0f * m_fPitch;
    const double fRate = m_bFixedRate ? 44100.0 : static_cast<double>(fPitchRate);
    const double fClamped = std::isfinite(fRate) ? std::clamp(fRate, 0.0, 2147483647.0) : 0.0;
    AIL_set_sample_playback_rate(h, static_cast<std::int32_t>(fClamped));
}
