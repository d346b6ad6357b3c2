#pragma once
// The message queue, with the Windows message numbers. Each thread that owns a window or reads
// messages has its own queue; every call here is thread-safe.
//
// PeekMessageA and GetMessageA take, in order: messages sent from other threads (their WndProc
// runs right there), then the SDL events of the main thread translated into messages, then what
// the registered pollers post (the sockets), then the oldest posted message, then WM_QUIT, then
// WM_PAINT.
#include <kv/base/Win32Types.h>

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr UINT WM_IME_CONTROL = 0x0283;
constexpr UINT WM_IME_COMPOSITIONFULL = 0x0284;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SYSCOMMAND wParam (the low four bits are the system's own).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_NCHITTEST results.
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// WM_SETICON wParam.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// WM_POWERBROADCAST wParam.
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;

// lParam of WM_GETMINMAXINFO.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Mouse message wParam flags.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr int WHEEL_DELTA = 120;  // one notch; positive away from the user
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) {
    return static_cast<short>(HIWORD(wp));
}

// PeekMessageA flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// TRUE with a message in *lpMsg, FALSE when none matches. hWnd NULL takes every message of the
// thread; a window takes only its own. wMsgFilterMin = wMsgFilterMax = 0 takes every number.
BOOL PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits for a message. 0 for WM_QUIT, -1 for an invalid window, else non-zero.
BOOL GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// For WM_KEYDOWN of Backspace, Tab, Enter and Esc, and of Ctrl+letter, posts the WM_CHAR that
// SDL's text input does not deliver (8, 9, 13, 27, 1..26) in front of the queue. TRUE for key
// messages.
BOOL TranslateMessage(const MSG* lpMsg);
// Runs the window's WndProc; 0 for messages without a window.
LRESULT DispatchMessageA(const MSG* lpMsg);
// On the owner's thread the WndProc runs at once. From another thread the call waits until the
// owner has run it, so a pointer in wParam/lParam only has to stay valid until the call returns.
// 0 at once for a null or destroyed window; 0 as well when the window is destroyed or its owner
// thread ends while the caller waits. While waiting, the caller runs messages sent to itself.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's owner thread and wakes it. hWnd NULL posts to the calling
// thread's own queue. FALSE for a destroyed window.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// WM_QUIT with this exit code arrives once the thread's posted messages are read.
void PostQuitMessage(int nExitCode);
// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE and SC_MINIMIZE minimises;
// WM_SETCURSOR of a child asks its parent first (TRUE from the parent ends it), then sets the
// class cursor; WM_NCLBUTTONDOWN with HTCAPTION moves the top-level window with the mouse until
// the left button is released; WM_SETICON shows the icon on the desktop; WM_NCCREATE gives TRUE;
// WM_PAINT validates the window (erasing it when asked); WM_ERASEBKGND fills the client area with
// the class brush and gives TRUE when the class has one; everything else 0.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// MsgWaitForMultipleObjects wake masks: which queued input ends the wait.
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Waits for the handles (kv/win32/Handle.h: one of them signalled, or all when fWaitAll) or for
// input of dwWakeMask in the calling thread's queue, at most dwMilliseconds (INFINITE: no
// limit). WAIT_OBJECT_0 + i for the first signalled handle i (WAIT_OBJECT_0 when all are, with
// fWaitAll), WAIT_OBJECT_0 + nCount when a posted message matching the mask is queued (posted
// messages count for QS_POSTMESSAGE and for the key and mouse bits of their own kind, WM_QUIT and
// WM_PAINT for QS_POSTMESSAGE and QS_PAINT), WAIT_TIMEOUT, or WAIT_FAILED with
// ERROR_INVALID_HANDLE (a handle that is not live) or ERROR_INVALID_PARAMETER (nCount above
// MAXIMUM_WAIT_OBJECTS, or handles null with nCount above 0). Messages other threads send to this
// thread are run while it waits, whatever the mask, so a thread waiting for a worker that is
// itself blocked in SendMessageA to this thread never deadlocks; QS_SENDMESSAGE alone therefore
// never ends the wait. The SDL events of the main thread are not read here.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);

namespace platform {
// A poller runs inside PeekMessageA and GetMessageA of every thread, after the SDL events and
// before the posted messages are read; it may post messages (the socket notifications). It must
// not block. Adding the same function twice keeps one entry. Any thread may add or remove.
using MessagePoller = void (*)();
void AddMessagePoller(MessagePoller fn);
void RemoveMessagePoller(MessagePoller fn);
}  // namespace platform
