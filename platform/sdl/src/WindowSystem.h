#pragma once
// Private state of the window layer: window classes, windows and the per-thread queues, all
// guarded by one lock. A WndProc never runs while the lock is held.
#include <kv/gdi/Gdi.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::wm {

struct Queue;

// A posted message as it waits in its queue. The input method's messages carry the strings that
// were current when the event came, so each one reads its own text however many wait behind it.
struct QueuedMessage {
    MSG msg{};
    bool ime = false;  // a message of the input method: taking it makes the strings below current
    std::u16string composition;
    std::u16string result;
};

// A message sent from another thread; it lives on the sender's stack until done is set.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    Queue* from = nullptr;
    void (*fn)(void*) = nullptr;  // set: run fn(ctx) on the owner thread instead of a WndProc
    void* ctx = nullptr;
};

struct Queue {
    std::thread::id owner;
    bool alive = true;      // false once the owner thread has ended
    bool leftLoop = false;  // WM_QUIT was read and the thread has not pumped since
    std::deque<QueuedMessage> posted;
    std::deque<SentMessage*> sent;
    std::condition_variable cv;  // posts, sends and replies for this thread
    bool quitPosted = false;
    int quitCode = 0;
    BYTE keyState[256] = {};  // keys as of the last key message read (owner only)
};

// A connection to a class's raise socket whose request has not all arrived yet: kept from one
// frame to the next, read without waiting.
struct RaisePeer {
    int fd = -1;
    std::string className;
    char bytes[8] = {};  // "raise" and one byte more, which makes the request wrong
    std::size_t nRead = 0;
    std::chrono::steady_clock::time_point started;
};

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA wc{};
    int nWindows = 0;
    int instanceLock = -1;    // the single-instance lock file of this class, held (or -1)
    int instanceListen = -1;  // the socket later instances send "raise" to (or -1)
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<Queue> queue;
    WNDPROC proc = nullptr;
    std::string className;
    std::string title;  // as created (FindWindowA compares it)
    UINT classStyle = 0;
    HCURSOR cursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG userData = 0;
    HWND parent = nullptr;
    int id = 0;              // a child's control id (hMenu)
    bool minimized = false;  // IsIconic
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    RECT rect{};  // client area in screen coordinates (in the parent's client area for children)
    bool visible = false;
    bool paintPending = false;  // a WM_PAINT is due; handed out once, validated or not
    bool destroying = false;
    HBRUSH background = nullptr;  // the class brush WM_ERASEBKGND fills with
    // Software painting (top-level windows of a CS_KV_SOFTWARE class): the back surface, 0x00RRGGBB
    // words, surfaceW x surfaceH. Child windows draw into their top-level window's surface.
    bool software = false;
    std::shared_ptr<std::vector<uint32_t>> surface;
    int surfaceW = 0;
    int surfaceH = 0;
    RECT update{};             // what waits for painting, client coordinates; empty when nothing
    bool updateErase = false;  // WM_ERASEBKGND is due at the next BeginPaint
};

class WindowSystem {
public:
    static WindowSystem& Get();

    std::mutex m_lock;
    std::map<uintptr_t, std::unique_ptr<Window>> m_windows;
    std::vector<WindowClass> m_classes;
    uintptr_t m_nNextHandle = 0x10;
    ATOM m_nNextAtom = 0xC000;
    HWND m_focus = nullptr;
    std::shared_ptr<Queue> m_mainQueue;  // the queue of the thread that drives SDL
    HWND m_capture = nullptr;            // SetCapture
    // A move by the mouse (WM_NCLBUTTONDOWN with HTCAPTION): the window, where the cursor and the
    // window were when it began, and the place the last motion asks for (applied after the pump).
    struct Drag {
        HWND hwnd = nullptr;
        POINT cursorStart{};
        POINT windowStart{};
        POINT target{};
        bool movePending = false;
    } m_drag;
    // The button-up of a press released before the loop drew its next frame, sent by the pump after
    // that frame (or before the same button's next press): the window it goes to, where (client
    // coordinates), when. A null window: the release ends the move by the mouse. Main thread, lock held.
    struct HeldRelease {
        bool held = false;
        HWND hwnd = nullptr;
        UINT msg = 0;
        LPARAM lp = 0;
        DWORD time = 0;
    };
    std::array<HeldRelease, 3> m_heldReleases;  // left, right, middle

    Window* FindLocked(HWND hWnd);
    // The main thread's first top-level window, which takes SDL_QUIT and the display changes.
    Window* MainWindowLocked();
    Window* FindBySdlIdLocked(uint32_t id);
    WindowClass* FindClassLocked(const char* name);
    // Proxies of windows of other processes (FindWindowA): handle -> socket path.
    std::map<uintptr_t, std::string> m_proxies;
    void (*m_pfnRaiseObserver)(HWND) = nullptr;
    // Accepted raise connections still waiting for their request (AnswerRaiseRequests).
    std::vector<RaisePeer> m_raisePeers;
    // When AnswerRaiseRequests last looked at the raise sockets.
    std::chrono::steady_clock::time_point m_lastRaiseLook;
    // The input method (kv/win32/ImeText.h): the composition and the last committed result as of
    // the input-method message the program read last, and whether the desktop's input method has
    // a composition open (as of the last event pumped).
    std::u16string m_imeComposition;
    std::u16string m_imeResult;
    bool m_imeComposing = false;
};

// The calling thread's queue, made on first use.
std::shared_ptr<Queue> CurrentQueue();
// Appends a posted message and wakes the owner. Lock held.
void PostLocked(Queue& q, const MSG& msg);
// Appends an input-method message with the strings it makes current when it is read. Lock held.
void PostImeLocked(Queue& q, const MSG& msg, std::u16string composition, std::u16string result);
// Runs the messages other threads sent to q's thread (which must be the caller). Lock held on
// entry and exit; released around each WndProc.
void RunSentLocked(Queue& q, std::unique_lock<std::mutex>& lock);
// Completes every send to hWnd (or every send of q, hWnd NULL) with 0. Lock held.
void ReleaseSendersLocked(Queue& q, HWND hWnd);
// Queues sm for target's thread and waits until it has run or was released; runs what other
// threads send to the caller meanwhile. Lock held on entry and exit.
void SendAndWaitLocked(Queue& target, SentMessage& sm, std::unique_lock<std::mutex>& lock);
// Runs fn(ctx) on the main thread, waiting for it; false when the main thread has no queue or
// ended. The main thread itself just calls fn.
[[nodiscard]] bool RunOnMainThread(void (*fn)(void*), void* ctx);
// Calls the window's WndProc on the calling thread; 0 for an invalid window.
LRESULT CallWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Painting (Paint.cpp). Adds r (client coordinates of w) to w's update rectangle and to the
// visible children it overlaps, and makes their WM_PAINT due. Lock held.
void InvalidateLocked(WindowSystem& sys, Window& w, const RECT& r, bool erase);
// The whole client area, with erasing (an exposure, a new or resized window). Lock held.
void InvalidateAllLocked(WindowSystem& sys, Window& w);
// Sizes a software window's back surface to its client area, keeping what fits. Lock held.
void SizeSurfaceLocked(Window& w);
// Lets the drawing layer reach window DCs (GetDC/ReleaseDC). Idempotent.
void InstallWindowDcHooks();
// DefWindowProcA's WM_ERASEBKGND and WM_PAINT.
LRESULT EraseBackground(HWND hWnd, HDC hdc);
void DefaultPaint(HWND hWnd);

// Child windows and the mouse (WindowTree.cpp). The window a mouse event at client point pt of the
// top-level window top goes to: the capture window, else the deepest visible child under the
// point; pt becomes that window's client coordinates. Lock held.
Window* MouseTargetLocked(WindowSystem& sys, Window& top, POINT& pt);
// Top-left corner of w's client area on the screen. Lock held.
POINT ScreenOriginLocked(WindowSystem& sys, const Window& w);
// Forgets the capture and a drag that name hWnd (it is being destroyed). Lock held.
void ForgetWindowLocked(WindowSystem& sys, HWND hWnd);
// DefWindowProcA's WM_NCLBUTTONDOWN with HTCAPTION, and its WM_SETICON.
void BeginCaptionDrag(HWND hWnd);
void SetDesktopIcon(HWND hWnd, HICON hIcon);

// SDL side (SdlPump.cpp): drains SDL's events into the queues. Main thread, SDL started.
void PumpSdlEvents();
// Single instance (SingleInstance.cpp). Claim takes the class's lock file and opens its raise
// socket when no other process holds them; Release gives them back. Lock held for both.
void ClaimInstanceLocked(WindowClass& c);
void ReleaseInstanceLocked(WindowClass& c);
// Answers waiting raise requests: peers of the same user that send exactly "raise" and close raise
// the class's windows; anything else is closed. Accepts and reads without waiting, and never reads
// while holding the lock: a request that has not all arrived is kept for a later call, for at most
// a second. Looks at most once every few milliseconds (a raise is a person's request, and a
// PeekMessageA per message would otherwise ask the kernel every time). Main thread, lock not held.
void AnswerRaiseRequests();
// True when hWnd is a proxy (the raise was sent, or the other client has gone).
[[nodiscard]] bool SendRaiseToProxy(HWND hWnd);
// The time stamp for messages made by the layer itself.
DWORD MessageTime();

}  // namespace platform::wm
