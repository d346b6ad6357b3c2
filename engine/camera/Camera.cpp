/*
 * Turns window messages and mouse readings into an eye, a target and a direction. HandleMessage
 * keeps the buttons and the orbit distance, which UpdateMouseLook and Orbit use later, so messages
 * should be handled before the frame's mouse look. UpdateMouseLook reads the input device, smooths
 * the motion and hands angle deltas to Orbit, which recomputes the view around m_vPosition.
 * MoveFreeFly moves that same position along the direction Orbit left behind, without touching eye
 * or target. Create has to come before mouse look, which fails without an input device.
 */
#include "engine/camera/Camera.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr int kHistory = 10;
constexpr float kWheelOut = 5.0f;  // a notch toward the user
constexpr float kWheelIn = 25.0f;  // a notch away from the user
constexpr float kMaxDistance = 1000.0f;
constexpr float kMinDistance = 1.0f;
constexpr float kStill = 0.00001f;  // squared speeds below this count as no movement
}  // namespace

CCamera::~CCamera() {
    ReleaseInput();
}

HRESULT CCamera::Create(HINSTANCE hInstance, HWND hWnd) {
    m_pInput = std::make_unique<CInputDevice>();
    return m_pInput->Create(hInstance, hWnd);
}

LRESULT CCamera::HandleMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MOUSEMOVE:
            m_nMouseX = LOWORD(static_cast<uintptr_t>(lParam));
            m_nMouseY = HIWORD(static_cast<uintptr_t>(lParam));
            break;
        // The game window's class asks for double clicks, so a press that follows the last one
        // within the desktop's double-click time comes as ..BUTTONDBLCLK in place of ..BUTTONDOWN: it
        // is a press all the same (a second tap of the trigger fires).
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            m_bLeftButton = true;
            break;
        case WM_LBUTTONUP:
            m_bLeftButton = false;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            m_bRightButton = true;
            break;
        case WM_RBUTTONUP:
            m_bRightButton = false;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            m_bMiddleButton = true;
            break;
        case WM_MBUTTONUP:
            m_bMiddleButton = false;
            break;
        case WM_MOUSEWHEEL:
            // Only the sign of the delta counts, so each message is one step however large its
            // delta.
            if (GET_WHEEL_DELTA_WPARAM(wParam) < 0)
                m_fDistance = std::min(m_fDistance + kWheelOut, kMaxDistance);
            else
                m_fDistance = std::max(m_fDistance - kWheelIn, kMinDistance);
            break;
        default:
            break;
    }
    return 0;
}

HRESULT CCamera::GetMouseState(DIMOUSESTATE* pState) {
    if (!m_pInput) return E_FAIL;
    return m_pInput->GetMouseState(pState);
}

HRESULT CCamera::UpdateMouseLook(CVector3* pOut, const void* pSkip) {
    if (!m_pInput || !m_pInput->IsActive()) return E_FAIL;
    DIMOUSESTATE state{};
    const HRESULT hr = m_pInput->GetMouseState(&state);
    if (FAILED(hr)) return hr;
    // Reached only after a successful read, so a failed one leaves the history and the smoothed
    // values as they were.
    for (int i = 0; i + 1 < kHistory; ++i) {
        m_nMouseHistory[i][0] = m_nMouseHistory[i + 1][0];
        m_nMouseHistory[i][1] = m_nMouseHistory[i + 1][1];
    }
    m_nMouseHistory[kHistory - 1][0] = state.lX;
    m_nMouseHistory[kHistory - 1][1] = state.lY;

    // The newest reading weighs 0 and the oldest averaged one 1, so a jolt eases in over the
    // following frames.
    const int n = 1 + static_cast<int>(9.0f * std::clamp(m_fSmoothing, 0.0f, 1.0f));
    // The clamp keeps n within 1..10, so the index never leaves the history. Smoothing 0.5 gives n
    // = 1 + int(4.5) = 5 and the weights 0, 0.25, 0.5, 0.75 and 1, whose sum is 2.5.
    float fSumX = 0.0f, fSumY = 0.0f, fWeights = 0.0f;
    for (int k = 0; k < n; ++k) {
        // A single reading takes weight 1, since k / (n - 1) would be 0 / 0. The sum of weights is
        // therefore at least 1.
        const float w = n == 1 ? 1.0f : static_cast<float>(k) / static_cast<float>(n - 1);
        fSumX += w * static_cast<float>(m_nMouseHistory[kHistory - 1 - k][0]);
        fSumY += w * static_cast<float>(m_nMouseHistory[kHistory - 1 - k][1]);
        fWeights += w;
    }
    m_fSmoothedDx = fSumX / fWeights;
    m_fSmoothedDy = fSumY / fWeights;
    m_fRawDx = static_cast<float>(state.lX);
    m_fRawDy = static_cast<float>(state.lY);

    float fYawDelta = m_fSmoothedDx * m_fYawSensitivity;
    float fPitchDelta = m_fPitchSensitivity * (m_bInvert ? m_fSmoothedDy : -m_fSmoothedDy);
    // Only the deltas are dropped: Orbit still runs, so the eye keeps following the position and
    // the wheel distance.
    if (m_nMode == 1 && !m_bRightButton) {
        fYawDelta = 0.0f;
        fPitchDelta = 0.0f;
    }
    if (!pSkip) Orbit(fPitchDelta, fYawDelta, pOut);
    return S_OK;
}

void CCamera::Orbit(float fPitchDelta, float fYawDelta, CVector3*) {
    m_fPitch -= fPitchDelta;
    m_fYaw -= fYawDelta;
    // The lower limit is applied last, so it wins if the two limits ever cross. Yaw is neither
    // limited nor wrapped.
    m_fPitch = std::min(m_fPitch, m_fMaxPitch);
    m_fPitch = std::max(m_fPitch, m_fMinPitch);

    float d = m_fDistance;
    // The factor is 1 at 10 degrees, so the zoom starts without a jump, and a half at -30. It
    // would reach 0 at -70, so m_fMinPitch has to stay above that.
    if (m_bLowerViewZoom && m_fPitch < 10.0f)
        d = ((m_fPitch + 30.0f) * 0.025f + 1.0f) * (d * 0.5f);  // d at 10 degrees, d / 8 at -60

    m_vTarget = m_vPosition;
    const float y = m_fYaw * -kDegToRad;
    const float p = (m_fPitch - 90.0f) * kDegToRad;
    const float s = std::sin(p);
    // Works out to (-sin yaw * cos pitch, -sin pitch, cos yaw * cos pitch), a unit vector, so a
    // positive pitch looks down and the eye sits exactly d behind the position.
    m_vDirection = CVector3(-std::sin(y) * s, -std::cos(p), -s * std::cos(y));
    m_vEye = m_vPosition.Subtract(m_vDirection.Scale(d));
}

int CCamera::MoveFreeFly(bool bForward, bool bBack, bool bLeft, bool bRight, bool bUp, bool bDown, float t) {
    const float v = m_fMoveSpeed;
    const CVector3& f = m_vDirection;
    const CVector3& u = m_vUp;
    CVector3 w;
    // Forward and back use the horizontal part of the direction without normalizing it, so a steep
    // view flies slower. Left and right use that part turned by 90 degrees.
    if (bForward) {
        w.x = v * f.x;
        w.z = v * f.z;
    }
    if (bBack) {
        w.x -= v * f.x;
        w.z -= v * f.z;
    }
    if (bLeft) {
        w.x -= v * f.z;
        w.z += v * f.x;
    }
    if (bRight) {
        w.x += v * f.z;
        w.z -= v * f.x;
    }
    if (bUp) {
        w = w.Add(u.Scale(v));
        w.y = v * u.y;
    }
    if (bDown) w = w.Subtract(u.Scale(v));

    // The clamped value is stored back in the field, and its lower bound keeps the division below
    // away from zero.
    m_fAccelerationTime = std::clamp(m_fAccelerationTime, 0.05f, 1.0f);
    const float r = t / m_fAccelerationTime;
    if (w.LengthSq() > kStill) {
        // At speed 100, t = 0.05 and 0.25 s of acceleration time, each call adds 40, so the speed
        // goes 40, 80 and then 100 by the cap.
        m_vVelocity = m_vVelocity.Add(w.Scale(2.0f * r));
        const float fWanted = std::sqrt(w.LengthSq());
        const float fSpeed = std::sqrt(m_vVelocity.LengthSq());
        if (fSpeed > fWanted) m_vVelocity = m_vVelocity.Scale(fWanted / fSpeed);
    } else if (m_vVelocity.LengthSq() > kStill) {
        // Braking takes off v * r, half the rate of acceleration, and stops at 0 instead of
        // reversing. The kStill test above keeps fSpeed from being zero in the division.
        const float fSpeed = std::sqrt(m_vVelocity.LengthSq());
        const float fSlower = std::max(fSpeed - v * r, 0.0f);
        m_vVelocity = m_vVelocity.Scale(fSlower / fSpeed);
    }
    m_vPosition = m_vPosition.Add(m_vVelocity.Scale(t));
    return 0;
}

HRESULT CCamera::ReleaseInput() {
    if (m_pInput) {
        m_pInput->Release();
        m_pInput.reset();
    }
    return S_OK;
}
