#pragma once
// Top-level windows of the layer, with the Windows names and numbers. A window belongs to the
// thread that created it, which must be the program's main thread: windows live on SDL, and SDL
// is driven from that thread only. Every message to a window runs its class's WndProc, from the
// WM_NCCREATE that CreateWindowExA sends on.
#include <kv/base/Win32Types.h>

struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;  // a small token, so it also survives GetClassLongA's 32-bit result
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;  // a second click arrives as WM_xBUTTONDBLCLK
constexpr UINT CS_OWNDC = 0x0020;
// This layer's own class style: top-level windows of the class paint in software on a back surface
// (kv/gdi/Paint.h) and carry no OpenGL; windows without it keep OpenGL for the Direct3D device.
constexpr UINT CS_KV_SOFTWARE = 0x40000000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;  // borderless
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
// A child with this style is passed over when the mouse is hit-tested: its messages go to what lies
// beneath (a dialog's static pictures, which answer HTTRANSPARENT on Windows).
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Window and class longs.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_STYLE = -26;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// Returns the class atom, or 0 when the name is taken, empty or the WndProc is missing.
[[nodiscard]] ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
// FALSE while a window of the class still exists or when the class is unknown.
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);

// Main thread only (NULL with ERROR_ACCESS_DENIED elsewhere). The SDL window carries OpenGL,
// because the device is created on it later, unless the class has CS_KV_SOFTWARE. WM_NCCREATE
// and WM_CREATE reach the WndProc before it returns; FALSE from WM_NCCREATE or -1 from WM_CREATE
// destroys the window and gives NULL. A WS_CHILD window is a rectangle inside its parent, painted
// on its top-level window's surface. NULL when SDL cannot open a window.
[[nodiscard]] HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                                   int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                   HINSTANCE hInstance, LPVOID lpParam);
// Sends WM_DESTROY and WM_NCDESTROY, closes the SDL window, drops the window's queued messages
// and releases every thread blocked sending to it (with result 0). Owner thread only.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Sends a pending WM_PAINT at once, to the window and then to its children that wait for one.
BOOL UpdateWindow(HWND hWnd);
// HWND_TOPMOST keeps the window above others, HWND_NOTOPMOST releases it.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// GWL_STYLE, GWL_EXSTYLE and GWL_USERDATA; 0 with ERROR_INVALID_PARAMETER for other indexes.
LONG GetWindowLongA(HWND hWnd, int nIndex);
// Returns the previous value. Setting or clearing WS_POPUP in GWL_STYLE removes or adds the border.
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
// Menus do not exist here; accepted for a valid window.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
// GCL_HCURSOR (the cursor token) and GCL_STYLE.
DWORD GetClassLongA(HWND hWnd, int nIndex);
// (0, 0, client width, client height).
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
// Screen rectangle of the client area (the windows have no frame of their own).
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
// The rectangle is left as it is: the window's size is its client area's size.
BOOL AdjustWindowRect(RECT* lpRect, DWORD dwStyle, BOOL bMenu);
BOOL AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);

// Child windows: the id is the hMenu a WS_CHILD window was created with. GetDlgCtrlID gives 0 for a
// top-level window, GetDlgItem the first child of that id (NULL when none).
int GetDlgCtrlID(HWND hWnd);
[[nodiscard]] HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
[[nodiscard]] HWND GetParent(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
// TRUE while the window is minimised (ShowWindow's minimising commands, or the desktop's).
BOOL IsIconic(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
// The title of a top-level window (shown by the desktop) or the text of a child.
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
// Mouse capture: while a window holds it, every mouse message of its top-level window goes to it,
// in its client coordinates, wherever the cursor is (a pressed button follows the mouse out).
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
[[nodiscard]] HWND GetCapture();

// Single instance across processes. The first process to register a class holds its lock in the
// runtime folder and listens on a socket beside it. FindWindowA finds a window of this process by
// class (and title, when given), or else returns a proxy for the holder of another process, NULL
// when there is none. ShowWindow, SetWindowPos and SetForegroundWindow on a proxy ask that
// process to raise its window.
[[nodiscard]] HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
BOOL SetForegroundWindow(HWND hWnd);

namespace platform {
// Called on the main thread with each window a raise request from another process raised
// (nullptr: none). The client logs it.
void SetRaiseObserver(void (*pfnObserver)(HWND));
// Asks the window layer, before its first window, to turn SIGINT and SIGTERM into WM_CLOSE for
// the main window, so a program ended from a terminal or by its supervisor shuts down in order.
// Without it those signals keep their ordinary meaning (the default for tools and tests).
void QuitOnTerminateSignals();
}  // namespace platform
