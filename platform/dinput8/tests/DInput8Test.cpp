// The DirectInput mouse over injected SDL input.
#include "platform/sdl/tests/TestWindow.h"

#include <kv/dinput8/DInput8.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

namespace {

using platform::testing::SdlEventInjector;

// Releases from the destructor, so the objects are freed even when a failed ASSERT leaves the test
// early. The tests declare it after the window, which makes it go first.
struct DeviceSet {
    IDirectInput8* di = nullptr;
    IDirectInputDevice8* mouse = nullptr;
    ~DeviceSet() {
        if (mouse) mouse->Release();
        if (di) di->Release();
    }
};

// A failed ASSERT leaves only this function, so a caller that must stop as well wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void OpenMouse(HWND h, DeviceSet& set, DWORD dwLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
    ASSERT_EQ(
        DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, reinterpret_cast<void**>(&set.di), nullptr),
        DI_OK);
    ASSERT_EQ(set.di->CreateDevice(GUID_SysMouse, &set.mouse, nullptr), DI_OK);
    ASSERT_EQ(set.mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(set.mouse->SetCooperativeLevel(h, dwLevel), DI_OK);
    // The header describes the whole structure and addresses the device itself with object 0; the
    // 8 is the buffer size being set.
    DIPROPDWORD dipdw{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
    ASSERT_EQ(set.mouse->SetProperty(DIPROP_BUFFERSIZE, &dipdw.diph), DI_OK);
}

// Gives the window the focus, then opens its mouse as a foreground device and acquires it.
void OpenFocusedMouse(kvtest::TestWindow& window, SdlEventInjector& in, DeviceSet& set) {
    in.Focus(true);
    // Pumping delivers the injected focus event. Without it Acquire would answer
    // DIERR_OTHERAPPHASPRIO for this foreground device.
    window.Pump();
    ASSERT_NO_FATAL_FAILURE(OpenMouse(window.Handle(), set));
    ASSERT_EQ(set.mouse->Acquire(), DI_OK);
}

TEST(DirectInputMouse, DeltasSumTheMotionAndResetAtEachRead) {
    kvtest::TestWindow window;
    SdlEventInjector in(window.Handle());
    DeviceSet set;
    ASSERT_NO_FATAL_FAILURE(OpenFocusedMouse(window, in, set));
    // A second Acquire leaves the baseline alone, so it cannot swallow motion.
    EXPECT_EQ(set.mouse->Acquire(), DI_NOEFFECT);

    // The last two arguments are the relative motion: 3 + 5 gives lX 8 and 4 - 1 gives lY 3. The
    // wheel turns 2 - 3 = -1 notch, which is -120.
    in.MouseMove(10, 10, 3, 4);
    in.MouseMove(15, 9, 5, -1);
    in.Wheel(2);
    in.Wheel(-3);
    in.MouseButton(0, true);
    window.Pump();
    DIMOUSESTATE s{};
    ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 8);
    EXPECT_EQ(s.lY, 3);
    EXPECT_EQ(s.lZ, -120);
    EXPECT_EQ(s.rgbButtons[0], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0);

    in.Wheel(1);
    window.Pump();
    ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
    // Nothing moved since the last read, so the sums are back at 0 and only the new wheel notch
    // counts. Buttons are a state and not a sum, so the held one still shows.
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.lY, 0);
    EXPECT_EQ(s.lZ, 120);
    EXPECT_EQ(s.rgbButtons[0], 0x80) << "still held";

    in.MouseButton(0, false);
    window.Pump();
    ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.rgbButtons[0], 0);
    // The size must match exactly: 8 is refused because the mouse format has 16 bytes.
    EXPECT_EQ(set.mouse->GetDeviceState(8, &s), DIERR_INVALIDPARAM);
}

// A click pressed and released between two frames' reads still shows in the next read, once; a
// button held across reads shows in each and its release in the read after it.
TEST(DirectInputMouse, AClickBetweenTwoReadsIsSeenByTheNextRead) {
    kvtest::TestWindow window;
    SdlEventInjector in(window.Handle());
    DeviceSet set;
    ASSERT_NO_FATAL_FAILURE(OpenFocusedMouse(window, in, set));
    DIMOUSESTATE s{};
    for (int nButton : {0, 1, 2}) {
        in.MouseButton(nButton, true);
        in.MouseButton(nButton, false);
        window.Pump();  // the loop reads its queue dry, then its frame reads the device
        ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
        EXPECT_EQ(s.rgbButtons[nButton], 0x80) << "button " << nButton;
        // No new event is injected here, so this pump alone must end the click that the read
        // before it reported.
        window.Pump();
        ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
        EXPECT_EQ(s.rgbButtons[nButton], 0) << "button " << nButton << ", one frame later";
    }
}

TEST(DirectInputMouse, FocusLossGivesInputLostOnceAndReacquireFailsWithoutFocus) {
    kvtest::TestWindow window;
    SdlEventInjector in(window.Handle());
    DeviceSet set;
    ASSERT_NO_FATAL_FAILURE(OpenFocusedMouse(window, in, set));

    in.Focus(false);
    in.MouseMove(1, 1, 50, 50);
    window.Pump();
    DIMOUSESTATE s{};
    // This read clears the acquired flag, which is why the same call two lines on gives
    // DIERR_NOTACQUIRED. The failed Acquire between them changes nothing.
    EXPECT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DIERR_INPUTLOST);
    EXPECT_EQ(set.mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);

    in.Focus(true);
    window.Pump();
    ASSERT_EQ(set.mouse->Acquire(), DI_OK);
    ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
    // Acquire took a fresh baseline, so the move of 50 injected without the focus cannot appear.
    EXPECT_EQ(s.lX, 0) << "motion from before the acquire is not reported";

    // A focus lost and regained between two reads still counts as lost.
    in.Focus(false);
    in.Focus(true);
    window.Pump();
    // The window has the focus again by now, so only the changed loss count can reveal the gap.
    // The Acquire after it stores the new count.
    EXPECT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DIERR_INPUTLOST);
    EXPECT_EQ(set.mouse->Acquire(), DI_OK);
}

TEST(DirectInputMouse, BackgroundDeviceIsAcquiredAndReadWithoutTheFocus) {
    kvtest::TestWindow window;
    SdlEventInjector in(window.Handle());
    in.Focus(false);
    window.Pump();
    DeviceSet set;
    // The explicit background level replaces the foreground default of OpenMouse.
    OpenMouse(window.Handle(), set, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_EQ(set.mouse->Acquire(), DI_OK) << "a background device needs no focus";
    DIMOUSESTATE s{};
    ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 0);

    // Focus won and lost between reads: still acquired, and the motion made meanwhile is read.
    in.Focus(true);
    in.MouseMove(10, 10, 7, -2);
    window.Pump();
    in.Focus(false);
    window.Pump();
    // The loss count has changed since Acquire, but a background device skips that test and keeps
    // its baseline, so the 7 and -2 arrive in full.
    ASSERT_EQ(set.mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 7);
    EXPECT_EQ(s.lY, -2);
    // DI_NOEFFECT proves that the device stayed acquired throughout; DI_OK would mean it had been
    // dropped.
    EXPECT_EQ(set.mouse->Acquire(), DI_NOEFFECT);
}

TEST(DirectInputMouse, KeyboardDeviceReportsHeldKeysByScanCode) {
    kvtest::TestWindow window;
    SdlEventInjector in(window.Handle());
    in.Focus(true);
    window.Pump();
    IDirectInput8* di = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, reinterpret_cast<void**>(&di), nullptr),
              DI_OK);
    IDirectInputDevice8* kb = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    // The mouse format's 16 bytes do not match the keyboard's 256. The refusal stores nothing, and
    // the right format is still accepted afterwards.
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    ASSERT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // No cooperative level was set, so this device runs at the default background level.
    ASSERT_EQ(kb->Acquire(), DI_OK);
    in.KeyDown(VK_LSHIFT);
    in.KeyDown(VK_UP);
    window.Pump();
    BYTE keys[256] = {};
    ASSERT_EQ(kb->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[42], 0x80);           // left Shift
    // An extended key sits 0x80 above its plain scan code, so Up is at 0x48 + 0x80 = 0xC8.
    EXPECT_EQ(keys[0x48 | 0x80], 0x80);  // Up, an extended key
    EXPECT_EQ(keys[0x48], 0);            // keypad 8 shares the scan code but is not held
    in.KeyUp(VK_UP);
    in.KeyUp(VK_LSHIFT);
    window.Pump();
    kb->Release();
    di->Release();
}

TEST(DirectInputMouse, CreationRefusesWrongVersionsInterfacesAndDevices) {
    // A made-up non-null value that is never dereferenced; finding null afterwards proves that the
    // failed call cleared it.
    void* out = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, IID_IDirectInput8A, &out, nullptr),
              DIERR_BETADIRECTINPUTVERSION);
    // A well-formed GUID that names a device and not the interface, so only the interface check
    // can refuse it.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, GUID_SysMouse, &out, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
    IDirectInput8* di = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, reinterpret_cast<void**>(&di), nullptr),
              DI_OK);
    // The same non-null marker, now for the output of CreateDevice.
    IDirectInputDevice8* dev = reinterpret_cast<IDirectInputDevice8*>(uintptr_t{1});
    EXPECT_EQ(di->CreateDevice(IID_IDirectInput8A, &dev, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(dev, nullptr);
    ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &dev, nullptr), DI_OK);
    // The format is checked before the focus, so this answer does not depend on any window.
    EXPECT_EQ(dev->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    // One flag of the first pair is present but none of FOREGROUND/BACKGROUND, so the level is
    // incomplete.
    EXPECT_EQ(dev->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    // dwSize says 12, while a DIPROPDWORD is five DWORDs, 20 bytes.
    DIPROPDWORD wrongSize{{12, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
    EXPECT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &wrongSize.diph), DIERR_INVALIDPARAM);
    DIMOUSESTATE s{};
    ASSERT_EQ(dev->SetDataFormat(&c_dfDIMouse), DI_OK);
    // Buffer and format are right by now, so the call gets as far as the acquired check.
    EXPECT_EQ(dev->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);
    dev->Release();
    di->Release();
}

}  // namespace
