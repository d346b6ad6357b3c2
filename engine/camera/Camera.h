#pragma once
// The client's one camera: eye, target, up and the projection values the renderer turns into its
// matrices, plus mouse look (an orbit around a centre point) and free flight. Main thread only.
#include <kv/base/HResult.h>
#include <kv/dinput8/DInput8.h>

#include "engine/camera/InputDevice.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

#include <memory>

class CCamera {
public:
    CCamera() = default;
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;
    // Calls ReleaseInput.
    virtual ~CCamera();

    // Makes the input device and returns its Create result.
    virtual HRESULT Create(HINSTANCE hInstance, HWND hWnd);
    // Tracks the mouse position, the buttons and the wheel (the orbit distance). Always 0.
    virtual LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    void SetPosition(float x, float y, float z) { m_vPosition = CVector3(x, y, z); }
    void SetEye(float x, float y, float z) { m_vEye = CVector3(x, y, z); }
    void SetTarget(float x, float y, float z) { m_vTarget = CVector3(x, y, z); }
    void SetUp(float x, float y, float z) { m_vUp = CVector3(x, y, z); }
    void SetDirection(float x, float y, float z) { m_vDirection = CVector3(x, y, z); }
    const CVector3& GetLookAt() const { return m_vTarget; }
    // The eye's set-back behind the orbit centre: the orbit distance.
    [[nodiscard]] float GetEyeBack() const { return m_fDistance; }

    // The input device's mouse state; E_FAIL without an input device.
    [[nodiscard]] HRESULT GetMouseState(DIMOUSESTATE* pState);
    // Reads the mouse, smooths it over the recent readings and, unless pSkip is non-null, orbits
    // by the result. E_FAIL without an active input device; a failed read is returned. pOut is
    // not written: the orbit changes the camera itself.
    [[nodiscard]] HRESULT UpdateMouseLook(CVector3* pOut, const void* pSkip);
    // Turns by the deltas (degrees) around the position at the orbit distance, moving eye, target
    // and direction. Pitch stays within [minimum pitch, maximum pitch]. pOut is not written.
    void Orbit(float fPitchDelta, float fYawDelta, CVector3* pOut);
    // Free flight over t seconds: accelerates towards the wanted velocity of the held keys, or
    // slows down when none (or opposing ones) are held. Always 0.
    int MoveFreeFly(bool bForward, bool bBack, bool bLeft, bool bRight, bool bUp, bool bDown, float t);
    // Releases and drops the input device.
    HRESULT ReleaseInput();

    std::unique_ptr<CInputDevice> m_pInput;
    int m_nMode = 0;  // 1: mouse look only while the right button is held
    float m_fMoveSpeed = 100.0f;
    float m_fDistance = 1.0f;   // orbit distance, changed by the wheel
    float m_fFov = 1.0471976f;  // vertical, radians
    float m_fNear = 1.0f;
    float m_fFar = 5000.0f;
    CVector3 m_vPosition;  // orbit centre and the point free flight moves
    CVector3 m_vEye;
    CVector3 m_vTarget;
    CVector3 m_vUp{0.0f, 1.0f, 0.0f};
    float m_fPitch = 0.0f;  // degrees
    float m_fYaw = 0.0f;    // degrees
    float m_fPitchSensitivity = 0.25f;
    float m_fYawSensitivity = 0.55f;
    float m_fSmoothing = 0.5f;  // mouse smoothing: 0 takes the newest reading alone, 1 averages ten
    // Keyboard smoothing from the options (0..0.8). The camera keeps it for the movement code of
    // the local soldier; nothing here reads it.
    float m_fKeyboardSmoothing = 0.5f;
    bool m_bInvert = false;        // false: vertical mouse motion is negated
    bool m_bLowerViewZoom = true;  // the orbit closes in below a pitch of 10 degrees
    float m_fMaxPitch = 80.0f;
    float m_fMinPitch = -60.0f;
    CVector3 m_vDirection{0.0f, 0.0f, -1.0f};
    // The view kick of a hit: a pitch offset in degrees that the soldier's camera adds and eases
    // back, and the yaw in degrees it turns towards.
    float m_fKickPitch = 0.0f;
    float m_fKickYaw = 0.0f;
    // The view kick of a shot: degrees still to add to the recoil angle (the client update drains
    // it at 360 degrees per second), and the recoil angle it has added so far.
    float m_fViewKick = 0.0f;
    float m_fRecoilAngle = 0.0f;
    float m_fAccelerationTime = 0.25f;  // seconds to full free-flight speed
    CVector3 m_vVelocity;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    bool m_bLeftButton = false;
    bool m_bRightButton = false;
    bool m_bMiddleButton = false;
    float m_fSmoothedDx = 0.0f;
    float m_fSmoothedDy = 0.0f;
    float m_fRawDx = 0.0f;
    float m_fRawDy = 0.0f;
    CMatrix4 m_matUnused1;
    CMatrix4 m_matUnused2;
    int m_nMouseHistory[10][2] = {};  // the last ten (dx, dy) readings, newest last
};
