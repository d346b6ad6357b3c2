// The camera's mouse look, wheel, orbit and free flight.
#include "engine/camera/Camera.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves the messages to the default handling, because Pump hands them to the camera itself.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// A focused window with a camera whose input device reads it.
class CameraWindow {
public:
    // The focus is given and its messages are drained before the camera makes its devices, so that
    // they are acquired on a focused window. The checks are EXPECT ones because a constructor
    // cannot use ASSERT.
    CameraWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "KvCameraTest";
        EXPECT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "KvCameraTest", "camera", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        m_pInjector = std::make_unique<platform::testing::SdlEventInjector>(m_hWnd);
        m_pInjector->Focus(true);
        Pump();
        EXPECT_EQ(m_camera.Create(nullptr, m_hWnd), S_OK);
    }
    // The devices were bound to the window, so they go before it, and the class can be
    // unregistered only once its window is gone.
    ~CameraWindow() {
        m_camera.ReleaseInput();
        DestroyWindow(m_hWnd);
        UnregisterClassA("KvCameraTest", nullptr);
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            m_camera.HandleMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            // The default procedure answers WM_CLOSE by destroying the window, which the rest of
            // the test still needs.
            if (msg.message != WM_CLOSE) DispatchMessageA(&msg);
        }
    }
    // One frame: the motion reaches the layer, then the camera reads it.
    HRESULT Frame(int dx, int dy) {
        // A frame of (0, 0) injects nothing, so the mouse then reports no motion and the history
        // moves on by a zero reading.
        if (dx || dy) m_pInjector->MouseMove(10, 10, dx, dy);
        Pump();
        return m_camera.UpdateMouseLook(nullptr, nullptr);
    }

    HWND m_hWnd = nullptr;
    CCamera m_camera;
    std::unique_ptr<platform::testing::SdlEventInjector> m_pInjector;
};

TEST(Camera, SmoothingEasesASingleReadingInOverTheFollowingFrames) {
    struct Case {
        float fSmoothing;
        std::vector<float> expect;
    };
    // Smoothing 0.5 averages five readings with weights that sum to 2.5. A reading of 100
    // therefore counts 0, 25, 50, 75 and 100 over 2.5 as it ages, which gives 0, 10, 20, 30 and
    // 40, and then drops out. Smoothing 0 takes it whole, at once.
    const Case cases[] = {
        {0.5f, {0, 10, 20, 30, 40, 0, 0}},
        {0.0f, {100, 0, 0}},
    };
    for (const Case& c : cases) {
        CameraWindow w;
        w.m_camera.m_fSmoothing = c.fSmoothing;
        for (size_t i = 0; i < c.expect.size(); ++i) {
            ASSERT_EQ(w.Frame(i == 0 ? 100 : 0, 0), S_OK);
            EXPECT_NEAR(w.m_camera.m_fSmoothedDx, c.expect[i], 1e-4)
                << "smoothing " << c.fSmoothing << " frame " << i;
        }
        EXPECT_EQ(w.m_camera.m_fRawDx, 0.0f);
    }
}

TEST(Camera, ModeOneLooksOnlyWithTheRightButton) {
    CameraWindow w;
    w.m_camera.m_nMode = 1;
    // Without smoothing the motion of the first frame cannot leak into the second, so the expected
    // angles come from one reading.
    w.m_camera.m_fSmoothing = 0.0f;
    ASSERT_EQ(w.Frame(40, 20), S_OK);
    EXPECT_EQ(w.m_camera.m_fYaw, 0.0f);
    EXPECT_EQ(w.m_camera.m_fPitch, 0.0f);
    // The press travels as a window message, and Frame pumps it before the mouse look, so it
    // already counts in the same frame.
    w.m_pInjector->MouseButton(1, true);
    ASSERT_EQ(w.Frame(40, 20), S_OK);
    EXPECT_TRUE(w.m_camera.m_bRightButton);
    // Orbit subtracts its deltas. The yaw delta of 40 * 0.55 = 22 gives -22, while the pitch delta
    // is already negated to -5 and gives +5.
    EXPECT_NEAR(w.m_camera.m_fYaw, -40 * 0.55f, 1e-4);
    EXPECT_NEAR(w.m_camera.m_fPitch, 20 * 0.25f, 1e-4);  // not inverted: moving down tilts the view down
}

TEST(Camera, SkipReadsTheMouseWithoutTurning) {
    CameraWindow w;
    w.m_camera.m_fSmoothing = 0.0f;
    w.m_pInjector->MouseMove(10, 10, 30, 0);
    w.Pump();
    // Only the address matters: a non-null pointer skips the turn whatever it points to.
    int skip = 1;
    ASSERT_EQ(w.m_camera.UpdateMouseLook(nullptr, &skip), S_OK);
    // The reading still went through the smoothing, so a skipped frame takes part in later
    // averages.
    EXPECT_EQ(w.m_camera.m_fSmoothedDx, 30.0f);
    EXPECT_EQ(w.m_camera.m_fYaw, 0.0f);
}

TEST(Camera, MouseKeepsReadingWithoutTheFocusAndAnUnacquiredOneGivesAZeroState) {
    // The camera's devices are background ones: a client whose window lacks the focus (a headless
    // run, another window in front) still reads them instead of failing its frame.
    CameraWindow w;
    w.m_camera.m_fSmoothing = 0.0f;
    w.m_pInjector->MouseMove(10, 10, 30, 30);
    // The motion is injected before the focus goes, and the read below still has to deliver it.
    w.m_pInjector->Focus(false);
    w.Pump();
    DIMOUSESTATE s{};
    ASSERT_EQ(w.m_camera.GetMouseState(&s), DI_OK);
    EXPECT_EQ(s.lX, 30);
    EXPECT_EQ(s.lY, 30);
    EXPECT_EQ(w.m_camera.UpdateMouseLook(nullptr, nullptr), S_OK);

    // A device that is not acquired gives a cleared state and its error at once.
    CInputDevice& in = *w.m_camera.m_pInput;
    ASSERT_EQ(in.m_pMouse->Unacquire(), DI_OK);
    // Filled with non-zero values, so the zeros below prove that the state was cleared.
    DIMOUSESTATE t{1, 2, 3, {4, 5, 6, 7}};
    // This error is not DIERR_INPUTLOST, so GetMouseState does not try to acquire again and hands
    // it straight back.
    EXPECT_EQ(w.m_camera.GetMouseState(&t), DIERR_NOTACQUIRED);
    EXPECT_EQ(t.lX, 0);
    EXPECT_EQ(t.lY, 0);
    EXPECT_EQ(t.lZ, 0);
    EXPECT_EQ(t.rgbButtons[0], 0);
    // Mouse look passes the same error on instead of orbiting by the zero state.
    EXPECT_EQ(w.m_camera.UpdateMouseLook(nullptr, nullptr), DIERR_NOTACQUIRED);

    // Create was never called here, so there is no input device, and both calls have to fail
    // without touching one.
    CCamera bare;
    EXPECT_EQ(bare.GetMouseState(&s), E_FAIL);
    EXPECT_EQ(bare.UpdateMouseLook(nullptr, nullptr), E_FAIL);
}

TEST(Camera, WheelChangesTheOrbitDistanceWithinItsLimits) {
    struct Case {
        const char* szWhat;
        float fStart;
        int nNotches;  // positive away from the user
        float fExpect;
    };
    // A step out adds 5 and a step in takes 25: 1 + 6 * 5 = 31, 20 - 25 = -5 is raised to 1, and
    // 998 + 5 = 1003 is cut to 1000.
    const Case cases[] = {
        {"six notches toward the user from 1", 1.0f, -6, 31.0f},
        {"one notch away from 20 stops at 1", 20.0f, 1, 1.0f},
        {"one notch away from 100", 100.0f, 1, 75.0f},
        {"toward the user stops at 1000", 998.0f, -1, 1000.0f},
    };
    for (const Case& c : cases) {
        CCamera camera;
        camera.m_fDistance = c.fStart;
        const int step = c.nNotches > 0 ? 1 : -1;
        // Counts up or down to nNotches, one message per notch. A delta of -120 is stored as the
        // word 0xFF88 and read back as a signed value.
        for (int i = 0; i != c.nNotches; i += step)
            EXPECT_EQ(
                camera.HandleMessage(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(step * 120)), 0),
                0);
        EXPECT_EQ(camera.m_fDistance, c.fExpect) << c.szWhat;
        EXPECT_EQ(camera.GetEyeBack(), c.fExpect) << "the eye's set-back is the orbit distance";
    }
    CCamera camera;
    // The x position travels in the low word of lParam and y in the high word.
    camera.HandleMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
    EXPECT_EQ(camera.m_nMouseX, 123);
    EXPECT_EQ(camera.m_nMouseY, 45);
    camera.HandleMessage(nullptr, WM_MBUTTONDOWN, 0, 0);
    EXPECT_TRUE(camera.m_bMiddleButton);
    camera.HandleMessage(nullptr, WM_MBUTTONUP, 0, 0);
    EXPECT_FALSE(camera.m_bMiddleButton);
}

// Each button's flag follows its presses and releases; the second press of a double click (the game
// window's class asks for them) is a press too, so a quick second tap of the trigger is held.
TEST(Camera, EveryPressHoldsItsButtonADoubleClicksSecondPressToo) {
    struct Case {
        const char* szWhat;
        UINT nDown, nUp;
        // A pointer to member lets one loop check a different flag for each case.
        bool CCamera::*pFlag;
    };
    const Case cases[] = {
        {"left press", WM_LBUTTONDOWN, WM_LBUTTONUP, &CCamera::m_bLeftButton},
        {"left double click", WM_LBUTTONDBLCLK, WM_LBUTTONUP, &CCamera::m_bLeftButton},
        {"right press", WM_RBUTTONDOWN, WM_RBUTTONUP, &CCamera::m_bRightButton},
        {"right double click", WM_RBUTTONDBLCLK, WM_RBUTTONUP, &CCamera::m_bRightButton},
        {"middle press", WM_MBUTTONDOWN, WM_MBUTTONUP, &CCamera::m_bMiddleButton},
        {"middle double click", WM_MBUTTONDBLCLK, WM_MBUTTONUP, &CCamera::m_bMiddleButton},
    };
    for (const Case& c : cases) {
        // A new camera for each case starts with its flags false, so a flag can only come from the
        // message under test. A double click ends with the ordinary button-up message, hence the
        // shared nUp values.
        CCamera camera;
        EXPECT_EQ(camera.HandleMessage(nullptr, c.nDown, 0, 0), 0);
        EXPECT_TRUE(camera.*c.pFlag) << c.szWhat;
        EXPECT_EQ(camera.HandleMessage(nullptr, c.nUp, 0, 0), 0);
        EXPECT_FALSE(camera.*c.pFlag) << c.szWhat << ", released";
    }
}

float Distance(const CVector3& a, const CVector3& b) {
    return std::sqrt(a.Subtract(b).LengthSq());
}

TEST(Camera, OrbitClampsPitchAndZoomsInBelowTenDegrees) {
    struct Case {
        const char* szWhat;
        float fPitchDelta;  // Orbit subtracts it
        float fPitch;
        float fEyeDistance;
    };
    // A new camera starts at pitch 0, so the resulting pitch is the negated delta, limited to
    // -60..80. With a distance of 8, -60 degrees gives 0.25 * 4 = 1 and -25 degrees gives 1.125 *
    // 4 = 4.5.
    const Case cases[] = {
        {"far up is held at 80", -1000.0f, 80.0f, 8.0f},
        {"far down is held at -60, an eighth of the distance", 1000.0f, -60.0f, 1.0f},
        {"at 10 degrees the full distance", -10.0f, 10.0f, 8.0f},
        {"at -25 degrees between", 25.0f, -25.0f, ((-25.0f + 30.0f) * 0.025f + 1.0f) * 4.0f},
    };
    for (const Case& c : cases) {
        CCamera camera;
        camera.m_fDistance = 8.0f;
        camera.SetPosition(1.0f, 2.0f, 3.0f);
        camera.Orbit(c.fPitchDelta, 0.0f, nullptr);
        EXPECT_EQ(camera.m_fPitch, c.fPitch) << c.szWhat;
        EXPECT_NEAR(Distance(camera.m_vEye, camera.m_vPosition), c.fEyeDistance, 1e-4) << c.szWhat;
        // The target is the orbit centre itself, so it does not move with pitch or zoom.
        EXPECT_EQ(camera.GetLookAt().x, 1.0f);
        EXPECT_EQ(camera.GetLookAt().z, 3.0f);
    }
}

TEST(Camera, OrbitDirectionFollowsYawAndPitch) {
    CCamera camera;
    // Even zero deltas recompute the direction: the field starts at -z, and Orbit at pitch 0 and
    // yaw 0 sets it to +z.
    camera.Orbit(0.0f, 0.0f, nullptr);
    EXPECT_NEAR(camera.m_vDirection.x, 0.0f, 1e-6);
    EXPECT_NEAR(camera.m_vDirection.y, 0.0f, 1e-6);
    EXPECT_NEAR(camera.m_vDirection.z, 1.0f, 1e-6);
    // The result is -sin(30) = -0.5, as a positive pitch looks down.
    camera.Orbit(-30.0f, 0.0f, nullptr);  // pitch 30
    EXPECT_NEAR(camera.m_vDirection.y, -0.5f, 1e-6);
    CCamera turned;
    // A delta of -90 makes the yaw +90, which turns the view from +z to -x.
    turned.Orbit(0.0f, -90.0f, nullptr);  // yaw 90
    EXPECT_NEAR(turned.m_vDirection.x, -1.0f, 1e-6);
    EXPECT_NEAR(turned.m_vDirection.z, 0.0f, 1e-6);
}

TEST(Camera, FreeFlightAcceleratesCapsAndSlowsDown) {
    CCamera camera;
    camera.m_fMoveSpeed = 100.0f;
    camera.SetDirection(0.0f, 0.5f, 1.0f);  // the vertical part never moves the camera

    // With no key held and no velocity these calls move nothing. They show that a value out of
    // range is corrected in the field itself, up to 0.05 or down to 1.
    camera.m_fAccelerationTime = 5.0f;
    EXPECT_EQ(camera.MoveFreeFly(false, false, false, false, false, false, 0.1f), 0);
    EXPECT_EQ(camera.m_fAccelerationTime, 1.0f);
    camera.m_fAccelerationTime = 0.01f;
    camera.MoveFreeFly(false, false, false, false, false, false, 0.1f);
    EXPECT_EQ(camera.m_fAccelerationTime, 0.05f);
    camera.m_fAccelerationTime = 0.25f;

    camera.MoveFreeFly(true, false, false, false, false, false, 0.05f);  // +100 * 2 * 0.2 = 40
    EXPECT_NEAR(camera.m_vVelocity.z, 40.0f, 1e-4);
    EXPECT_EQ(camera.m_vVelocity.y, 0.0f);
    EXPECT_NEAR(camera.m_vPosition.z, 0.05f * 40.0f, 1e-4);
    // The second step brings 80, and the third would bring 120 but is scaled back to 100, where
    // the speed stays.
    for (int i = 0; i < 10; ++i) camera.MoveFreeFly(true, false, false, false, false, false, 0.05f);
    EXPECT_NEAR(camera.m_vVelocity.z, 100.0f, 1e-3) << "capped at the wanted speed";

    camera.MoveFreeFly(false, false, false, false, false, false, 0.1f);  // 100 * 0.1 / 0.25 = 40 less
    EXPECT_NEAR(camera.m_vVelocity.z, 60.0f, 1e-3);
    // Forward and back cancel to a wanted velocity of zero, so this takes the braking branch: 60 -
    // 40 = 20.
    camera.MoveFreeFly(true, true, false, false, false, false, 0.1f);  // opposite keys: also slows
    EXPECT_NEAR(camera.m_vVelocity.z, 20.0f, 1e-3);
    // Braking would take off 40, but only 20 is left, so the speed is held at exactly 0.
    camera.MoveFreeFly(false, false, false, false, false, false, 0.1f);
    EXPECT_EQ(camera.m_vVelocity.z, 0.0f) << "never below 0";

    CCamera strafe;
    strafe.SetDirection(0.0f, 0.0f, 1.0f);
    strafe.m_fAccelerationTime = 1.0f;
    // Looking along +z, left is -x: a wanted -100 times 2 * 0.1 gives a velocity of -20.
    strafe.MoveFreeFly(false, false, true, false, false, false, 0.1f);
    EXPECT_LT(strafe.m_vVelocity.x, 0.0f);
    CCamera rise;
    rise.m_fAccelerationTime = 1.0f;
    // The up key follows m_vUp, not the view direction, so the default up vector gives a rise of
    // 20.
    rise.MoveFreeFly(false, false, false, false, true, false, 0.1f);
    EXPECT_GT(rise.m_vVelocity.y, 0.0f);
}

}  // namespace
