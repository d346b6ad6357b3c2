// The per-thread queues: posting, cross-thread sending and the PeekMessageA order.
#include "InputState.h"
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Input.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace platform::wm {
namespace {

// Ends with its thread: later sends to the thread's windows return 0 instead of waiting.
struct QueueHolder {
    // Shared, so windows that still hold the queue after the thread has ended can read alive ==
    // false.
    std::shared_ptr<Queue> q;
    ~QueueHolder() {
        if (!q) return;
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        // Both steps happen under one lock: a sender either finds the queue dead or is already in
        // its list and gets released here.
        q->alive = false;
        ReleaseSendersLocked(*q, nullptr);
    }
};
thread_local QueueHolder t_queue;

// Upper bound of one sleep. GetMessageA then polls again, and SendAndWaitLocked tests its message
// again.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);
#if defined(KV_VALIDATE)
constexpr auto kSendWatchdog = std::chrono::seconds(5);
#endif

// Pollers are few (the socket layer); a fixed table keeps PeekMessageA free of allocations.
constexpr std::size_t kMaxPollers = 8;
std::mutex s_pollerLock;
// Changed under s_pollerLock but read without it by RunPollers, so each slot is atomic.
std::array<std::atomic<MessagePoller>, kMaxPollers> s_pollers{};

void RunPollers() {
    for (auto& slot : s_pollers)
        if (MessagePoller fn = slot.load(std::memory_order_acquire)) fn();
}

bool MatchesFilter(const MSG& m, HWND hWnd, UINT lo, UINT hi) {
    // The handle value -1 asks for thread messages, those without a window. A null filter takes
    // both kinds.
    if (hWnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (m.hwnd) return false;
    } else if (hWnd && m.hwnd != hWnd) {
        return false;
    }
    return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

void SetKey(BYTE* state, int vk, bool down) {
    // Only the pressed bit 0x80 is kept; the toggle bit is not tracked here.
    state[vk & 0xFF] = down ? 0x80 : 0;
}

// Keeps the thread's key state in step with the key messages it reads, so TranslateMessage
// sees Ctrl as it was when the key went down.
void TrackKeyState(Queue& q, const MSG& m) {
    const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (!down && !up) return;
    SetKey(q.keyState, static_cast<int>(m.wParam), down);
}

// A WM_PAINT is due to the window from this queue: a hidden window is never painted (showing it
// again invalidates it whole).
bool PaintDueLocked(const Window& w, const Queue& q) {
    return w.queue.get() == &q && w.paintPending && w.visible && !w.destroying;
}

// The order of the three searches is the priority: posted messages, then WM_QUIT, then WM_PAINT,
// which is made on demand from a flag. Call it with the lock held. Without remove, the queue, the
// flags and the key state stay as they are.
bool TakeLocked(Queue& q, MSG* out, HWND hWnd, UINT lo, UINT hi, bool remove) {
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!MatchesFilter(it->msg, hWnd, lo, hi)) continue;
        *out = it->msg;
        if (remove) {
            if (it->ime) {  // the window now reads the strings of this very message
                WindowSystem& sys = WindowSystem::Get();
                sys.m_imeComposition = std::move(it->composition);
                sys.m_imeResult = std::move(it->result);
            }
            q.posted.erase(it);
            // The key state moves on when a message is removed, not when it is peeked, so it
            // matches what the thread has really read.
            TrackKeyState(q, *out);
        }
        return true;
    }
    // WM_QUIT belongs to the thread, so a look limited to one real window does not find it.
    const bool threadFilter = !hWnd || hWnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    if (q.quitPosted && threadFilter && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, MessageTime(), {}};
        if (remove) {
            // The thread leaves its message loop: whoever waits on it, or sends to it before it
            // pumps again, gets 0 rather than waiting for a loop that may never come back.
            q.quitPosted = false;
            q.leftLoop = true;
            ReleaseSendersLocked(q, nullptr);
        }
        return true;
    }
    if ((lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
        for (auto& [id, w] : WindowSystem::Get().m_windows) {
            if (!PaintDueLocked(*w, q) || (hWnd && hWnd != w->hwnd)) continue;
            *out = MSG{w->hwnd, WM_PAINT, 0, 0, MessageTime(), {}};
            if (remove) w->paintPending = false;  // one WM_PAINT per exposure, validated or not
            return true;
        }
    }
    return false;
}

bool IsBadFilterWindow(HWND hWnd) {
    // Null and -1 are filter values, not windows, and need no lookup.
    if (!hWnd || hWnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return false;
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    return sys.FindLocked(hWnd) == nullptr;
}

}  // namespace

// Makes the calling thread's queue on first use. Call it before taking m_lock: the first call on
// the main thread takes that lock itself, and a std::mutex cannot be locked twice by one thread.
std::shared_ptr<Queue> CurrentQueue() {
    if (!t_queue.q) {
        auto q = std::make_shared<Queue>();
        q->owner = std::this_thread::get_id();
        t_queue.q = q;
        if (sdl::IsMainThread()) {
            WindowSystem& sys = WindowSystem::Get();
            std::lock_guard<std::mutex> lock(sys.m_lock);
            // Published so that RunOnMainThread can reach the main queue from other threads.
            sys.m_mainQueue = std::move(q);
        }
    }
    return t_queue.q;
}

// The caller holds the lock. The notify wakes a thread sleeping in GetMessageA or
// MsgWaitForMultipleObjects.
void PostLocked(Queue& q, const MSG& msg) {
    q.posted.push_back(QueuedMessage{msg, false, {}, {}});
    q.cv.notify_all();
}

// The strings travel with their message and reach the window system when TakeLocked removes it, so
// a message read earlier does not see the text of a later one.
void PostImeLocked(Queue& q, const MSG& msg, std::u16string composition, std::u16string result) {
    q.posted.push_back(QueuedMessage{msg, true, std::move(composition), std::move(result)});
    q.cv.notify_all();
}

// Runs what other threads have sent to this queue. The lock is held on entry and on return but
// released around each call, because the called code may take it. The list may change meanwhile,
// so the loop looks at it afresh each time.
void RunSentLocked(Queue& q, std::unique_lock<std::mutex>& lock) {
    WindowSystem& sys = WindowSystem::Get();
    while (!q.sent.empty()) {
        SentMessage* sm = q.sent.front();
        // Taken off the list before the lock is released; otherwise a nested run during the call
        // would find the same message and run it twice.
        q.sent.pop_front();
        const Window* w = sys.FindLocked(sm->hwnd);
        // The window may have gone since the send. Then no procedure is called and the sender gets
        // 0.
        const WNDPROC proc = w && !w->destroying ? w->proc : nullptr;
        void (*fn)(void*) = sm->fn;
        lock.unlock();
        LRESULT r = 0;
        if (fn) {
            fn(sm->ctx);
            r = 1;  // tells RunOnMainThread that it ran
        } else if (proc)
            r = proc(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
        lock.lock();
        sm->result = r;
        // The message lives on the sender's stack. The sender cannot go on until this thread gives
        // up the lock, so sm->from is still valid on the next line.
        sm->done = true;
        sm->from->cv.notify_all();
    }
}

// Answers waiting senders with 0: all of them for a null hWnd, otherwise those of one window. A
// message that RunSentLocked has already taken off the list is not touched and completes there.
// Lock held.
void ReleaseSendersLocked(Queue& q, HWND hWnd) {
    for (auto it = q.sent.begin(); it != q.sent.end();) {
        SentMessage* sm = *it;
        if (hWnd && sm->hwnd != hWnd) {
            ++it;
            continue;
        }
        sm->result = 0;
        sm->done = true;
        sm->from->cv.notify_all();
        it = q.sent.erase(it);
    }
}

// Copies the procedure under the lock and calls it without, since window procedures call back into
// functions that lock. Unlike RunSentLocked, it still calls a window that is being destroyed.
LRESULT CallWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem& sys = WindowSystem::Get();
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        const Window* w = sys.FindLocked(hWnd);
        if (w) proc = w->proc;
    }
    return proc ? proc(hWnd, msg, wParam, lParam) : 0;
}

// Queues sm and returns once it is done, with the lock held again; sm.from must be the calling
// thread's queue. While waiting it serves its own senders. If A sends to B and B's procedure sends
// back to A, A wakes, runs that message and so lets B finish; without this both would wait for
// ever.
void SendAndWaitLocked(Queue& target, SentMessage& sm, std::unique_lock<std::mutex>& lock) {
    Queue& me = *sm.from;
    target.sent.push_back(&sm);
    target.cv.notify_all();
#if defined(KV_VALIDATE)
    const auto start = std::chrono::steady_clock::now();
    bool reported = false;
#endif
    while (!sm.done) {
        if (!me.sent.empty()) {
            RunSentLocked(me, lock);  // a reply may need us: run what is sent to this thread
            continue;
        }
        // Both a finished reply and a new send notify this queue. An early wake does no harm,
        // because the loop tests sm.done again.
        me.cv.wait_for(lock, kWaitSlice);
#if defined(KV_VALIDATE)
        if (!reported && !sm.done && std::chrono::steady_clock::now() - start > kSendWatchdog) {
            // Reported once for each send; the wait itself goes on.
            reported = true;
            std::fprintf(stderr, "SendMessageA: message 0x%X to window %p blocked for more than 5 s\n",
                         sm.msg, static_cast<void*>(sm.hwnd));
        }
#endif
    }
}

// Runs fn directly on the main thread, or sends it to the main queue and waits. The result tells
// whether fn ran: RunSentLocked answers 1 for it, ReleaseSendersLocked answers 0.
bool RunOnMainThread(void (*fn)(void*), void* ctx) {
    if (sdl::IsMainThread()) {
        fn(ctx);
        return true;
    }
    const std::shared_ptr<Queue> me = CurrentQueue();
    WindowSystem& sys = WindowSystem::Get();
    std::unique_lock<std::mutex> lock(sys.m_lock);
    const std::shared_ptr<Queue> target = sys.m_mainQueue;
    // Tested under the same lock that queues the message. The main thread sets leftLoop and
    // releases its senders under that lock too, so no send slips in between unanswered.
    if (!target || !target->alive || target->leftLoop) return false;
    SentMessage sm;
    sm.from = me.get();
    sm.fn = fn;
    sm.ctx = ctx;
    SendAndWaitLocked(*target, sm, lock);
    return sm.result != 0;
}

DWORD MessageTime() {
    // Messages made on other threads, or before SDL is started, carry time 0.
    return sdl::IsMainThread() && SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
}

}  // namespace platform::wm

using namespace platform::wm;

// Works in a fixed order: run sent messages, pump SDL on the main thread, run the pollers, then
// look in the queue. The middle steps run without the lock, and what they post can be found by the
// same call. Sent messages run even when the filter matches nothing or PM_REMOVE is missing.
BOOL PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg || IsBadFilterWindow(hWnd)) return FALSE;
    const std::shared_ptr<Queue> q = CurrentQueue();
    WindowSystem& sys = WindowSystem::Get();
    {
        std::unique_lock<std::mutex> lock(sys.m_lock);
        // A thread that pumps again counts as back in its loop, so senders wait for it once more.
        q->leftLoop = false;
        RunSentLocked(*q, lock);
    }
    if (platform::sdl::IsMainThread() && platform::sdl::EnsureStarted()) PumpSdlEvents();
    RunPollers();
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    std::unique_lock<std::mutex> lock(sys.m_lock);
    if (!TakeLocked(*q, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) {
        // An unfiltered look that finds nothing: the loop goes on to its frame.
        if (hWnd == nullptr && wMsgFilterMin == 0 && wMsgFilterMax == 0 && platform::sdl::IsMainThread())
            NoteLoopIdle();
        return FALSE;
    }
    const bool mouse = lpMsg->message == WM_MOUSEMOVE || lpMsg->message == WM_LBUTTONDOWN ||
                       lpMsg->message == WM_RBUTTONDOWN || lpMsg->message == WM_MBUTTONDOWN;
    // Tied to removal, so peeking at a mouse message and then removing it asks for the cursor
    // once. A captured mouse asks for none.
    if (remove && mouse && lpMsg->hwnd && !sys.m_capture) {
        // As on Windows, the window may set the cursor before it sees the mouse message.
        const MSG m = *lpMsg;
        // CallWindowProc takes the same lock.
        lock.unlock();
        constexpr WORD kHitClient = 1;
        CallWindowProc(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                       MAKELPARAM(kHitClient, static_cast<WORD>(m.message)));
    }
    return TRUE;
}

// Returns 0 for WM_QUIT, 1 for any other message and -1 for a null pointer or an unknown window.
BOOL GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) return -1;
    // Checked here as well because PeekMessageA answers FALSE both for a bad window and for an
    // empty queue, and this loop would go on waiting.
    if (IsBadFilterWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const std::shared_ptr<Queue> q = CurrentQueue();
    WindowSystem& sys = WindowSystem::Get();
    for (;;) {
        if (PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message == WM_QUIT ? 0 : 1;
        std::unique_lock<std::mutex> lock(sys.m_lock);
        // The slice bounds the wait so SDL's events and the pollers are looked at regularly.
        if (q->sent.empty() && q->posted.empty() && !q->quitPosted) q->cv.wait_for(lock, kWaitSlice);
    }
}

// Makes a WM_CHAR only for Backspace, Tab, Enter, Escape and Ctrl with a letter. Other key
// messages return TRUE without a character being queued here.
BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    const UINT m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
    if (m != WM_KEYDOWN) return TRUE;
    const std::shared_ptr<Queue> q = CurrentQueue();
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const int vk = static_cast<int>(lpMsg->wParam);
    WPARAM ch = 0;
    switch (vk) {
        case VK_BACK:
            ch = 8;
            break;
        case VK_TAB:
            ch = 9;
            break;
        case VK_RETURN:
            ch = 13;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        default:
            // Ctrl+C gives 'C' - 'A' + 1 = 3. With Alt held as well no control character is made.
            // keyState is the thread's own, brought up to date by TrackKeyState when the message
            // was removed.
            if (vk >= 'A' && vk <= 'Z' && (q->keyState[VK_CONTROL] & 0x80) && !(q->keyState[VK_MENU] & 0x80))
                ch = static_cast<WPARAM>(vk - 'A' + 1);
            break;
    }
    if (ch != 0) {
        // In front, so the character comes before any later key message, as on Windows.
        q->posted.push_front(QueuedMessage{
            MSG{lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam, lpMsg->time, lpMsg->pt}, false, {}, {}});
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;
    return CallWindowProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// For a window of the calling thread this is a direct call; for another thread's window the
// message is queued there and this thread waits, serving its own senders meanwhile.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem& sys = WindowSystem::Get();
    const std::shared_ptr<Queue> me = CurrentQueue();
    std::unique_lock<std::mutex> lock(sys.m_lock);
    Window* w = sys.FindLocked(hWnd);
    if (!w || !w->queue || !w->queue->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Comes before the destroying test, so the owning thread can still send to a window it is
    // tearing down.
    if (w->queue == me) {
        const WNDPROC proc = w->proc;
        lock.unlock();
        return proc(hWnd, Msg, wParam, lParam);
    }
    // The window exists but its thread is not reading messages, so the answer is 0 at once and the
    // last error stays as it was.
    if (w->destroying || w->queue->leftLoop) return 0;
    // May live on the stack because SendAndWaitLocked does not return before it is done and off
    // the target's list.
    SentMessage sm;
    sm.hwnd = hWnd;
    sm.msg = Msg;
    sm.wParam = wParam;
    sm.lParam = lParam;
    sm.from = me.get();
    SendAndWaitLocked(*w->queue, sm, lock);
    return sm.result;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem& sys = WindowSystem::Get();
    const MSG msg{hWnd, Msg, wParam, lParam, MessageTime(), {}};
    // Without a window the message goes to the calling thread's own queue. CurrentQueue comes
    // before the lock because it may take it.
    if (!hWnd) {
        const std::shared_ptr<Queue> q = CurrentQueue();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        PostLocked(*q, msg);
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(sys.m_lock);
    Window* w = sys.FindLocked(hWnd);
    if (!w || w->destroying || !w->queue || !w->queue->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostLocked(*w->queue, msg);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    const std::shared_ptr<Queue> q = CurrentQueue();
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    // Quit is a flag, not a queued message: TakeLocked reports it after the matching posted
    // messages, even those posted later. A second call before it is read just replaces the exit
    // code.
    q->quitPosted = true;
    q->quitCode = nExitCode;
    q->cv.notify_all();
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (Msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are for the system's own use and are masked off: 0xF063
            // still means SC_CLOSE (0xF060). WM_CLOSE is sent to the window so that its procedure
            // can decline to close.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
            if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hWnd, SW_MINIMIZE);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (static_cast<LRESULT>(wParam) == HTCAPTION) BeginCaptionDrag(hWnd);
            return 0;
        case WM_SETICON:
            SetDesktopIcon(hWnd, reinterpret_cast<HICON>(lParam));
            return 0;
        case WM_SETCURSOR: {
            constexpr WORD kHitClient = 1;
            WindowSystem& sys = WindowSystem::Get();
            HCURSOR cursor = nullptr;
            HWND parent = nullptr;
            {
                // Both values are copied out, because SendMessageA below takes this lock itself.
                std::lock_guard<std::mutex> lock(sys.m_lock);
                if (Window* w = sys.FindLocked(hWnd)) {
                    cursor = w->cursor;
                    parent = w->parent;
                }
            }
            // As on Windows, the parent decides first and hears which child the cursor is over.
            if (parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            // When a parent answers FALSE here, the child that asked goes on to its own class
            // cursor.
            if (LOWORD(static_cast<uintptr_t>(lParam)) != kHitClient || !cursor) return FALSE;
            SetCursor(cursor);  // the class cursor, as on Windows
            return TRUE;
        }
        case WM_PAINT:
            DefaultPaint(hWnd);  // validates (and erases), as BeginPaint and EndPaint do
            return 0;
        case WM_ERASEBKGND:
            return EraseBackground(hWnd, reinterpret_cast<HDC>(wParam));
        default:
            return 0;
    }
}

namespace {

// The move test must come before the button range. The key range also holds WM_CHAR (0x0102), and
// the wheel counts as a button.
DWORD WakeBitsOf(UINT message) {
    if (message >= WM_KEYDOWN && message <= 0x0109) return QS_KEY;
    if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
    if (message >= WM_LBUTTONDOWN && message <= WM_MOUSEWHEEL) return QS_MOUSEBUTTON;
    if (message == WM_TIMER) return QS_TIMER;
    if (message == WM_PAINT) return QS_PAINT | QS_POSTMESSAGE;
    return QS_POSTMESSAGE;
}

// Looks at what is in the queue now, not at what is new: a message left unread from before ends
// the wait at once.
bool HasWakeInputLocked(const Queue& q, DWORD dwWakeMask) {
    for (const QueuedMessage& m : q.posted)
        if (WakeBitsOf(m.msg.message) & dwWakeMask) return true;
    if (q.quitPosted && (dwWakeMask & QS_POSTMESSAGE)) return true;
    if (dwWakeMask & QS_PAINT)
        for (const auto& [id, w] : WindowSystem::Get().m_windows)
            if (PaintDueLocked(*w, q)) return true;
    return false;
}

// The first signalled handle's result, or WAIT_TIMEOUT when the wait must go on. With bAll the
// handles are tested in order and each test of an object that a wait takes (a mutex) takes it.
DWORD TestHandles(platform::CKernelObject* const* objects, DWORD nCount, bool bAll) {
    // Without this a wait for all of zero handles would count as fulfilled.
    if (nCount == 0) return WAIT_TIMEOUT;
    for (DWORD i = 0; i < nCount; ++i) {
        // A zero timeout makes this a test that does not block.
        const DWORD r = objects[i]->Wait(0);
        if (bAll) {
            if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
            continue;
        }
        if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
        if (r == WAIT_ABANDONED) return WAIT_ABANDONED + i;
    }
    return bAll ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace

// Each round serves sent messages, looks for wake input, tests the handles and then sleeps
// briefly. Queue input is reported as one past the last handle: with 2 handles it is WAIT_OBJECT_0
// + 2. It is looked at before the handles, so it wins when both are ready.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    if (nCount > MAXIMUM_WAIT_OBJECTS || (nCount > 0 && !pHandles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::array<platform::CKernelObject*, MAXIMUM_WAIT_OBJECTS> objects{};
    // The array starts out null, so this also releases just the references taken so far when a
    // later handle proves invalid.
    const auto releaseAll = [&] {
        for (platform::CKernelObject* p : objects)
            if (p) p->Release();
    };
    for (DWORD i = 0; i < nCount; ++i) {
        objects[i] = platform::ReferenceHandle(pHandles[i]);
        if (!objects[i]) {
            releaseAll();
            return WAIT_FAILED;  // ReferenceHandle set ERROR_INVALID_HANDLE
        }
    }
    const std::shared_ptr<Queue> q = CurrentQueue();
    WindowSystem& sys = WindowSystem::Get();
    {
        // Running sent messages is pumping again: a thread that left its loop on WM_QUIT and now
        // waits here (a shut-down waiting for a worker) serves its senders instead of failing them.
        std::lock_guard<std::mutex> lock(sys.m_lock);
        q->leftLoop = false;
    }
    const auto start = std::chrono::steady_clock::now();
    // A thread's end does not wake the queue, so the wait looks at the handles every slice.
    constexpr auto kHandleSlice = std::chrono::milliseconds(1);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(sys.m_lock);
            RunSentLocked(*q, lock);
            if (HasWakeInputLocked(*q, dwWakeMask)) {
                result = WAIT_OBJECT_0 + nCount;
                break;
            }
        }
        result = TestHandles(objects.data(), nCount, fWaitAll != FALSE);
        if (result != WAIT_TIMEOUT) break;
        auto slice = std::chrono::steady_clock::duration(kHandleSlice);
        if (dwMilliseconds != INFINITE) {
            const auto left =
                start + std::chrono::milliseconds(dwMilliseconds) - std::chrono::steady_clock::now();
            // Comes after the tests, so a timeout of 0 still looks at the queue and the handles
            // once.
            if (left <= std::chrono::steady_clock::duration::zero()) break;
            slice = std::min(slice, left);
        }
        std::unique_lock<std::mutex> lock(sys.m_lock);
        // A message sent since RunSentLocked above has already given its notify; sleeping now
        // would leave it lying for the whole slice.
        if (q->sent.empty()) q->cv.wait_for(lock, slice);
    }
    releaseAll();
    return result;
}

void platform::AddMessagePoller(MessagePoller fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(s_pollerLock);
    // Looks through the whole table before filling a gap: after a removal the free slot may lie in
    // front of the one that already holds fn.
    for (auto& slot : s_pollers)
        if (slot.load() == fn) return;
    for (auto& slot : s_pollers) {
        if (!slot.load()) {
            slot.store(fn, std::memory_order_release);
            return;
        }
    }
    std::fprintf(stderr, "AddMessagePoller: more than %zu pollers\n", kMaxPollers);
}

void platform::RemoveMessagePoller(MessagePoller fn) {
    std::lock_guard<std::mutex> lock(s_pollerLock);
    for (auto& slot : s_pollers)
        if (slot.load() == fn) slot.store(nullptr, std::memory_order_release);
}

// Counts the sends that still wait in the list. One that is already running has been taken off it.
int platform::sdl::CountPendingSends(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w || !w->queue) return 0;
    int n = 0;
    for (const SentMessage* sm : w->queue->sent) n += sm->hwnd == hWnd ? 1 : 0;
    return n;
}

bool platform::sdl::RunOnMainThread(void (*fn)(void*), void* ctx) {
    return platform::wm::RunOnMainThread(fn, ctx);
}
