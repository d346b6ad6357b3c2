#pragma once
// The network smoothing state of a remote soldier: the targets that the state records set and
// the timers that walk the soldier towards them (CChar::UpdateNetSmoothing). Main thread only.
#include <cstdint>

#include "engine/math/Vector3.h"

struct CCharNetSmooth {
    std::uint8_t m_bNetSmooth = 0;  // 1: driven by state records (every remote soldier)
    float m_fSmoothTime = 0.15f;    // seconds in which a new target is reached
    // Timers, each counting from 0 up to m_fSmoothTime.
    float m_fPosTimer = 0.0f;
    float m_fRotTimer = 0.0f;
    float m_fPitchTimer = 0.0f;
    float m_fLeanTimer = 0.0f;
    float m_fAimTimer = 0.0f;
    CVector3 m_vPosFrom;
    CVector3 m_vPosTo;
    CVector3 m_vRotFrom;  // only y, the yaw, is used
    CVector3 m_vRotTo;
    float m_fPitchFrom = 0.0f;
    float m_fPitchTo = 0.0f;
    float m_fLeanFrom = 0.0f;
    float m_fLeanTo = 0.0f;
    // Aim: x and y the two angles (degrees) the aim direction is built from, z the length of the
    // aim ray.
    CVector3 m_vAimFrom{0.0f, 0.0f, 1.0f};
    CVector3 m_vAimTo{0.0f, 0.0f, 1.0f};
    CVector3 m_vAim{0.0f, 0.0f, 1.0f};
};
