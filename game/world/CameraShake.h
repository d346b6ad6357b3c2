#pragma once
// The view shake: small oscillators that swing one camera angle between plus and minus their
// strength while the strength fades. Queued impulses live for a given time; one continuous
// vibration is set by its caller every frame. ApplyCameraShake turns the camera by the strongest
// source of each kind once per frame, after the camera was placed. Main thread only.
#include "engine/math/Vector3.h"

#include <vector>

class CCamera;

// Kinds: 0 roll (up about the view direction), 1 pitch (about the right vector), 2 yaw (about
// the up vector), 3 about the source's own random axis, 4 and 5 no effect. A source of any other
// kind is ignored.
constexpr int kCameraShakeKinds = 6;

struct CameraShake {
    int kind = 0;
    float strength = 0.0f;  // degrees, kept as an absolute value
    float rate = 0.0f;      // degrees per second; its sign flips at each turn
    float lifetime = 0.0f;  // seconds; removed once below 0
    float decay = 0.0f;     // per second: strength and rate times 1 - dt x decay each frame
    float phase = 0.0f;     // degrees, the current swing angle
    CVector3 axis{0.0f, 1.0f, 0.0f};
};

struct CameraVibration {
    int kind = -1;  // -1: off
    float amplitude = 0.0f;
    float rate = 0.0f;
    float phase = 0.0f;
    CVector3 axis{0.0f, 1.0f, 0.0f};
};

// The queued impulses in insertion order.
extern std::vector<CameraShake> g_CameraShakes;
extern CameraVibration g_CameraVibration;

// Appends one impulse with |strength| and the axis (0, 1, 0). 1; 0 when the kind is outside 0..5
// (nothing is queued).
int AddCameraShake(int kind, float strength, float rate, float lifetime, float decay, float phase);
// Stores kind and rate, |amplitude|, and adds the phase step to the vibration's phase. Kind -1
// switches the vibration off. 1; 0 for a kind outside -1..5 (the vibration is unchanged).
int SetCameraVibration(int kind, float amplitude, float rate, float fPhaseStep);
// Removes every impulse and switches the vibration off with all its values back to the start.
void ClearCameraShake();
// The per-frame step: advances every source by dt seconds, drops the impulses whose lifetime ran
// out and turns the camera's look-at point and up vector (never its eye). Draws from kv_rand when
// a source turns. 1; 0 without a camera (the sources still advance).
int ApplyCameraShake(float dt, CCamera* pCamera);
