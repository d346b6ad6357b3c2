#pragma once
// A positioned looping sound that starts when the camera comes within its radius, stops when it
// leaves, and follows the camera with volume, pan and pitch every frame.
#include "engine/math/Vector3.h"
#include "engine/sound/SoundDesc.h"

class CCamera;
class CSoundManager;

class CSoundEmitter {
public:
    CSoundEmitter(const SoundDesc& desc, CSoundManager* pManager, const CVector3& vPosition, bool bFixedRate);

    void SetPosition(const CVector3& vPosition) { m_vPosition = vPosition; }

    // Once per frame with the camera (its eye and look-at point). Beyond the radius the running
    // sample is stopped; within it a silent emitter starts its loop, a playing one is set to
    // volume x (1 - ratio) x the manager's volume (held to 0..1), the stereo pan and its rate
    // (44100 Hz when fixed, else 22000 + 11000 x pitch). The ratio is 0 up to the minimum distance
    // and grows linearly to 1 at the radius: (distance - minimum) / (radius - minimum), which is
    // distance / radius with the minimum at 0. A minimum at or beyond the radius plays at full
    // volume within the radius. Takes the sound lock.
    void Update(const CCamera* pCamera);

    float m_fPitch = 1.0f;
    float m_fRadius = 300.0f;       // the maximum distance: silent beyond it
    float m_fMinDistance = 0.0f;    // full volume up to this distance
    int m_nLoop = 1;
    char m_szName[256] = {};
    bool m_bFixedRate = false;
    CSoundManager* m_pManager = nullptr;
    CVector3 m_vPosition;
    float m_fVolume = 1.0f;
    int m_nHandle = -1;  // handle index of the running sample, -1 while silent
};
