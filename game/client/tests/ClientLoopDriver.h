#pragma once
// Drives the client's main loop from a second thread, as outside input reaches it, and never lets
// a run outlive its test. A message poller, which the main thread's PeekMessageA runs at every pass
// of the loop, tells the driver when the loop has drawn a frame and in which window; the driver
// then posts what the test wants. When the frame or the end does not come in time, the driver has
// the poller end the loop (the main thread posts itself the quit), and when even that does not end
// the run, it ends the process rather than hang. Every wait is bounded and waits on an event.
//
// The poller is a plain function, so the state it shares with the driver is one object of this
// file; one driver at a time.
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/leveldata/FrameFlags.h"

#include <kv/testing/WaitFactor.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class CClientLoopDriver {
public:
    // How long a loaded machine may take: for the first frame, for the end after the test's input,
    // and for the end after the driver ended the loop itself. Together below the test timeout; a
    // sanitizer tree grows them and the timeout alike (platform::testing::WaitFactor).
    static constexpr std::chrono::seconds kFirstFrameLimit{120};
    static constexpr std::chrono::seconds kEndLimit{60};
    static constexpr std::chrono::seconds kQuitLimit{30};

    // Made on the thread that then runs WinMain; act runs on the driver's thread with the window
    // once the loop has drawn a frame in it. A test whose run is long gives a longer end limit (the
    // three limits stay below the test timeout).
    explicit CClientLoopDriver(std::function<void(HWND)> act, std::chrono::seconds endLimit = kEndLimit)
        : m_act(std::move(act)), m_endLimit(endLimit) {
        CShared& s = Shared();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.state = CShared::State{};
            s.state.mainThread = std::this_thread::get_id();
        }
        platform::AddMessagePoller(&Poll);
        m_thread = std::thread([this] { Drive(); });
    }
    // Called on the WinMain thread once WinMain has returned: lets the driver go and joins it.
    void Returned() {
        CShared& s = Shared();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.state.bReturned = true;
        }
        s.cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
        platform::RemoveMessagePoller(&Poll);
    }
    ~CClientLoopDriver() { Returned(); }
    // For the test's act: true once the main thread has seen the engine data loaded, false when
    // that did not happen within the first-frame limit or WinMain returned first.
    static bool WaitForEngineData() {
        bool bLoaded = false;
        (void)WaitFor(kFirstFrameLimit, [&](const CShared::State& st) {
            bLoaded = st.bEngineData;
            return bLoaded || st.bReturned;
        });
        return bLoaded;
    }
    CClientLoopDriver(const CClientLoopDriver&) = delete;
    CClientLoopDriver& operator=(const CClientLoopDriver&) = delete;

private:
    struct CShared {
        struct State {
            std::thread::id mainThread;
            HWND hFrameWindow = nullptr;  // the main window, once the loop has drawn a frame in it
            bool bEnd = false;            // the driver gave up: the main thread posts itself the quit
            bool bQuitPosted = false;
            bool bReturned = false;    // WinMain returned
            bool bEngineData = false;  // the main thread has seen the engine data loaded
        };
        std::mutex mutex;
        std::condition_variable cv;
        State state;
    };
    static CShared& Shared() {
        static CShared s_shared;
        return s_shared;
    }

    // Runs inside PeekMessageA of every thread; acts on the main thread only, where the client's
    // globals are written.
    static void Poll() {
        CShared& s = Shared();
        bool bQuit = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (std::this_thread::get_id() != s.state.mainThread) return;
            if (!s.state.hFrameWindow && g_hMainWnd && g_pGameApp && g_pGameApp->m_fTime > 0.0f) {
                s.state.hFrameWindow = g_hMainWnd;
                s.cv.notify_all();
            }
            if (!s.state.bEngineData && g_bEngineDataLoaded.load(std::memory_order_acquire) != 0) {
                s.state.bEngineData = true;
                s.cv.notify_all();
            }
            // Only while the window is there: the run it belongs to still reads its queue.
            if (s.state.bEnd && !s.state.bQuitPosted && g_hMainWnd) bQuit = s.state.bQuitPosted = true;
        }
        if (bQuit) PostQuitMessage(0);
    }

    // True when pred held within limit (grown by the tree's wait factor).
    template <typename Pred>
    static bool WaitFor(std::chrono::seconds limit, Pred pred) {
        CShared& s = Shared();
        std::unique_lock<std::mutex> lock(s.mutex);
        return s.cv.wait_for(lock, platform::testing::Scaled(limit), [&] { return pred(s.state); });
    }

    void Drive() {
        HWND hWnd = nullptr;
        (void)WaitFor(kFirstFrameLimit, [&](const CShared::State& st) {
            hWnd = st.hFrameWindow;
            return hWnd != nullptr || st.bReturned;
        });
        const auto returned = [](const CShared::State& st) { return st.bReturned; };
        if (hWnd) {
            m_act(hWnd);
            if (WaitFor(m_endLimit, returned)) return;
            ADD_FAILURE() << "the client did not end after the test's input; the driver ends its loop";
        } else if (!WaitFor(std::chrono::seconds(0), returned)) {
            ADD_FAILURE() << "the main loop drew no frame in time; the driver ends it";
        } else {
            return;  // WinMain ended before its first frame: the test sees what it returned
        }
        {
            CShared& s = Shared();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.state.bEnd = true;
        }
        if (WaitFor(kQuitLimit, returned)) return;
        std::fprintf(stderr,
                     "the client's main loop did not end on its quit either; ending the test program\n");
        std::abort();
    }

    std::function<void(HWND)> m_act;
    std::chrono::seconds m_endLimit;
    std::thread m_thread;
};
