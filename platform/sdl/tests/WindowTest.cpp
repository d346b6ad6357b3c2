// Windows of registered classes, the cursor, display modes and sticky keys.
#include "TestWindow.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Display.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::SeenMessage;
using kvtest::TestWindow;

// The class name is copied into a string because the CREATESTRUCTA is only lent for the duration
// of the message. For WM_DESTROY and WM_SIZE the name is empty and the sizes are 0.
struct CreateSeen {
    UINT msg;
    std::string className;
    int cx;
    int cy;
};
std::vector<CreateSeen> s_create;

LRESULT CreateProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE || m == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(l);
        s_create.push_back({m, cs->lpszClass, cs->cx, cs->cy});
    } else if (m == WM_DESTROY || m == WM_SIZE) {
        s_create.push_back({m, "", 0, 0});
    }
    return DefWindowProcA(h, m, w, l);
}

LRESULT RefuseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Answering WM_CREATE with -1 makes CreateWindowExA destroy the window and return null.
    if (m == WM_CREATE) return -1;
    return DefWindowProcA(h, m, w, l);
}

TEST(WindowClasses, WindowOfARegisteredClassSeesItsCreationMessages) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CreateProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "KvCreate";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0) << "a class name is taken once";
    wc.lpszClassName = "kvcreate";
    EXPECT_EQ(RegisterClassA(&wc), 0) << "class names ignore case";
    s_create.clear();
    HWND h = CreateWindowExA(0, "KvCreate", "Korvane", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400,
                             300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // At least two, because a WM_SIZE may be recorded as well; only the first two places are
    // fixed.
    ASSERT_GE(s_create.size(), 2u);
    EXPECT_EQ(s_create[0].msg, WM_NCCREATE);
    EXPECT_EQ(s_create[1].msg, WM_CREATE);
    EXPECT_EQ(s_create[1].className, "KvCreate");
    EXPECT_EQ(s_create[1].cx, 400);
    EXPECT_EQ(s_create[1].cy, 300);
    EXPECT_NE(platform::sdl::GetWindowId(h), 0u);

    RECT rc{};
    ASSERT_TRUE(GetClientRect(h, &rc));
    EXPECT_EQ(rc.right, 400);
    EXPECT_EQ(rc.bottom, 300);
    // A WS_POPUP window has no border or caption, so the client rectangle needs no enlarging and
    // comes back as it went in.
    RECT adjusted{0, 0, 1024, 768};
    EXPECT_TRUE(AdjustWindowRect(&adjusted, WS_POPUP, FALSE));
    EXPECT_EQ(adjusted.right, 1024);
    EXPECT_EQ(adjusted.bottom, 768);

    // Reads back the handle that LoadCursorA gave for IDC_ARROW at registration, here expected to
    // be a fixed number.
    EXPECT_EQ(GetClassLongA(h, GCL_HCURSOR), 32512u);
    EXPECT_EQ(GetClassLongA(h, GCL_STYLE), CS_DBLCLKS);
    const DWORD fullScreen = 0x90080000;  // WS_POPUP | WS_VISIBLE | WS_SYSMENU
    // The call returns the style it replaces, which must be exactly the one given to
    // CreateWindowExA.
    const LONG old = SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(fullScreen));
    EXPECT_EQ(static_cast<DWORD>(old), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), fullScreen);
    EXPECT_TRUE(SetMenu(h, nullptr));

    EXPECT_TRUE(SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Emptied so that the WM_SIZE looked for below can only come from the resize that follows.
    s_create.clear();
    EXPECT_TRUE(SetWindowPos(h, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetClientRect(h, &rc));
    EXPECT_EQ(rc.right, 640);
    ASSERT_FALSE(s_create.empty());
    EXPECT_EQ(s_create.back().msg, WM_SIZE);

    // Tried while the window lives; the same call succeeds after DestroyWindow, and fails once
    // more when the name is no longer registered.
    EXPECT_FALSE(UnregisterClassA("KvCreate", nullptr)) << "a window of the class still exists";
    s_create.clear();
    EXPECT_TRUE(DestroyWindow(h));
    ASSERT_FALSE(s_create.empty());
    EXPECT_EQ(s_create[0].msg, WM_DESTROY);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(GetClientRect(h, &rc));
    EXPECT_TRUE(UnregisterClassA("KvCreate", nullptr));
    EXPECT_FALSE(UnregisterClassA("KvCreate", nullptr));
}

TEST(WindowClasses, RefusedCreationAndUnknownClassGiveNull) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &RefuseProc;
    wc.lpszClassName = "KvRefuse";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "KvRefuse", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // A class with a living window cannot be unregistered, so success here shows that the failed
    // creation left none behind.
    EXPECT_TRUE(UnregisterClassA("KvRefuse", nullptr)) << "the refused window is gone";
    EXPECT_EQ(
        CreateWindowExA(0, "KvNoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // Has a name but no window procedure, which is enough for registration to fail.
    WNDCLASSA noProc{};
    noProc.lpszClassName = "KvNoProc";
    EXPECT_EQ(RegisterClassA(&noProc), 0);
}

TEST(WindowCursor, ShowCursorCountsAndTurnsRelativeModeOnBelowZero) {
    TestWindow window;
    // The display count outlives each window, so this relies on earlier tests having balanced
    // their calls. The assertion stops the test because the numbers below follow from 0: -1, -2,
    // -1, then 0 again.
    const int start = platform::sdl::GetCursorDisplayCount();
    ASSERT_EQ(start, 0);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(platform::sdl::GetCursorDisplayCount(), -1);
    // The count is -1 here, so one hide is still outstanding although a show came after it.
    // Relative mode ends only when the count is back at 0.
    EXPECT_TRUE(platform::sdl::IsRelativeMouseModeRequested());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_FALSE(platform::sdl::IsRelativeMouseModeRequested());
}

TEST(WindowCursor, CursorPositionFollowsTheMouseAndConvertsToClient) {
    TestWindow window;
    // Moves the window off the origin; at (0, 0) screen and client coordinates would be equal and
    // the conversion would prove nothing.
    EXPECT_TRUE(SetWindowPos(window.Handle(), nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    platform::testing::SdlEventInjector in(window.Handle());
    in.MouseMove(30, 40, 1, 1);
    // The injected move has to be taken in before GetCursorPos can report it.
    window.Pump();
    POINT pt{};
    ASSERT_TRUE(GetCursorPos(&pt));
    RECT wr{};
    ASSERT_TRUE(GetWindowRect(window.Handle(), &wr));
    // Measured from the window's actual rectangle, not from the 100 and 50 asked for. A popup has
    // no frame, so its corner is also the client origin: at (100, 50) the cursor would be at (130,
    // 90).
    EXPECT_EQ(pt.x, wr.left + 30);
    EXPECT_EQ(pt.y, wr.top + 40);
    ASSERT_TRUE(ScreenToClient(window.Handle(), &pt));
    EXPECT_EQ(pt.x, 30);
    EXPECT_EQ(pt.y, 40);
    EXPECT_FALSE(ScreenToClient(nullptr, &pt));
    EXPECT_TRUE(ClipCursor(&wr));
    // A null rectangle lifts the confinement, so later tests have the cursor free.
    EXPECT_TRUE(ClipCursor(nullptr));
    // SetCursor returns the cursor it replaces: first the arrow, then the null just set. The
    // second call also puts the arrow back.
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_ARROW)), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t{12345})), nullptr);
}

TEST(WindowDisplay, KnownModesSizeTheWindowAndUnknownOnesAreBadModes) {
    TestWindow window;
    struct Case {
        DWORD cx, cy, bits;
        LONG expect;
    };
    // The first bad mode fails on its size, the second on its depth alone, the third on being
    // zero. They come after 800×600, so each must leave the window at that size and not at its
    // original 320×240.
    const Case cases[] = {
        {1024, 768, 32, DISP_CHANGE_SUCCESSFUL}, {800, 600, 16, DISP_CHANGE_SUCCESSFUL},
        {1000, 700, 32, DISP_CHANGE_BADMODE},    {1024, 768, 24, DISP_CHANGE_BADMODE},
        {0, 0, 32, DISP_CHANGE_BADMODE},
    };
    for (const Case& c : cases) {
        DEVMODEA dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        dm.dmPelsWidth = c.cx;
        dm.dmPelsHeight = c.cy;
        dm.dmBitsPerPel = c.bits;
        RECT before{};
        // Read anew for each case, since the window keeps the size of the last mode that was
        // accepted.
        GetClientRect(window.Handle(), &before);
        EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), c.expect)
            << c.cx << "x" << c.cy << "x" << c.bits;
        RECT after{};
        GetClientRect(window.Handle(), &after);
        if (c.expect == DISP_CHANGE_SUCCESSFUL) {
            EXPECT_EQ(after.right, static_cast<LONG>(c.cx));
            EXPECT_EQ(after.bottom, static_cast<LONG>(c.cy));
        } else {
            EXPECT_EQ(after.right, before.right);
            EXPECT_EQ(after.bottom, before.bottom);
        }
    }
    // A null mode gives up the changed one and returns to the display's default settings.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

// The desktop's usable area bounds the modes: SDL's offscreen desktop is 1024 x 768, so a mode
// larger than that is a bad mode and leaves the window as it is, as on an X server of that size; a
// test's area stands in for the display's own until it is given back.
TEST(WindowDisplay, ModesLargerThanTheDesktopsUsableAreaAreBadModes) {
    TestWindow window;
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right - area.left, 1024);
    EXPECT_EQ(area.bottom - area.top, 768);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
    struct Case {
        int nDesktopWidth, nDesktopHeight;  // 0: the display's own
        DWORD cx, cy;
        LONG expect;
    };
    // Both edges are tried: 1280×720 is too wide only, 1024×768 on 1024×740 is too high only, and
    // 1920×1200 on an area of the same size still fits. Each case sets its own area, so none
    // depends on the one before.
    const Case cases[] = {
        {0, 0, 1024, 768, DISP_CHANGE_SUCCESSFUL},        {0, 0, 1280, 960, DISP_CHANGE_BADMODE},
        {0, 0, 1152, 864, DISP_CHANGE_BADMODE},           {0, 0, 1280, 720, DISP_CHANGE_BADMODE},
        {0, 0, 800, 600, DISP_CHANGE_SUCCESSFUL},         {1920, 1200, 1280, 960, DISP_CHANGE_SUCCESSFUL},
        {1920, 1200, 1920, 1200, DISP_CHANGE_SUCCESSFUL}, {800, 600, 1024, 768, DISP_CHANGE_BADMODE},
        {800, 600, 800, 600, DISP_CHANGE_SUCCESSFUL},     {1024, 740, 1024, 768, DISP_CHANGE_BADMODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nDesktopWidth) + "x" + std::to_string(c.nDesktopHeight) + ": " +
                     std::to_string(c.cx) + "x" + std::to_string(c.cy));
        platform::SetDesktopAreaForTests(c.nDesktopWidth, c.nDesktopHeight);
        // For 0 the display's own area applies, which was checked before the loop.
        if (c.nDesktopWidth > 0) {
            ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
            EXPECT_EQ(area.left, 0);
            EXPECT_EQ(area.top, 0);
            EXPECT_EQ(area.right, c.nDesktopWidth);
            EXPECT_EQ(area.bottom, c.nDesktopHeight);
        }
        DEVMODEA dm{};
        dm.dmSize = sizeof dm;
        // The depth is left out of the fields, so the size alone decides.
        dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        dm.dmPelsWidth = c.cx;
        dm.dmPelsHeight = c.cy;
        // CDS_TEST asks whether the mode would be accepted without switching to it; its answer
        // must agree with the real change below.
        EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), c.expect);
        RECT before{};
        GetClientRect(window.Handle(), &before);
        EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), c.expect);
        RECT after{};
        GetClientRect(window.Handle(), &after);
        if (c.expect == DISP_CHANGE_SUCCESSFUL) {
            EXPECT_EQ(after.right, static_cast<LONG>(c.cx));
            EXPECT_EQ(after.bottom, static_cast<LONG>(c.cy));
        } else {
            EXPECT_EQ(after.right, before.right);
            EXPECT_EQ(after.bottom, before.bottom);
        }
    }
    // The area outlives this test, and the last case leaves 1024×740 in force, which would turn
    // 1024×768 into a bad mode for later tests.
    platform::SetDesktopAreaForTests(0, 0);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right - area.left, 1024);
}

TEST(WindowDisplay, StickyKeysKeepAStoredRecord) {
    // The first field is the record's size, which the caller fills in before the call; the size of
    // 3 tried further down is refused.
    STICKYKEYS sk{sizeof(STICKYKEYS), 0};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof sk, &sk, 0));
    const DWORD original = sk.dwFlags;
    // The flag must be set at the start, or clearing it would show nothing.
    EXPECT_TRUE(original & SKF_HOTKEYACTIVE);
    STICKYKEYS off = sk;
    off.dwFlags &= ~SKF_HOTKEYACTIVE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof off, &off, 0));
    STICKYKEYS read{sizeof(STICKYKEYS), 0};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof read, &read, 0));
    // Compares all the flags, so the other bits must have survived the change too.
    EXPECT_EQ(read.dwFlags, original & ~SKF_HOTKEYACTIVE);
    STICKYKEYS bad{3, 0};
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETSTICKYKEYS, 3, &bad, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &read, 0));
    // Puts the first record back, since the setting outlasts this test.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof sk, &sk, 0));
}

TEST(WindowPaint, ExposureGivesOneWmPaint) {
    TestWindow window;
    platform::testing::SdlEventInjector in(window.Handle());
    // Both exposures arrive before the pump, so they have to merge into a single pending paint.
    in.Expose();
    in.Expose();
    window.Pump();
    int paints = 0;
    // Counted from what the window procedure saw, because WM_PAINT is not input and Pump leaves it
    // out of its result. The paint of the window's creation was already cleared by the
    // constructor.
    for (const SeenMessage& m : window.Seen()) paints += m.msg == WM_PAINT ? 1 : 0;
    EXPECT_EQ(paints, 1);
}

}  // namespace
