#include "game/client/MainLoop.h"

#include "engine/profiler/ProfilerScope.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/loading/LoadingThread.h"
#include "net/session/ClientSession.h"
#include "ui/services/LoopTop.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

int16_t g_bQuit = 0;
float g_fTimeScale = 1.0f;

namespace {

// A handler may end the session it was called for (a box it opened let the player log out, a
// server pick replaced it): each step reads the session anew and the pump stops once it is not the
// one it started with.
void PumpSession() {
    CProfilerScope section("Process Network Packet");
    CClientSession* const pSession = g_pClientSession;
    pSession->lobby.Poll();
    if (g_pClientSession != pSession) return;
    pSession->peers.ReceiveAll();
    if (g_pClientSession != pSession) return;
    const float fTime = g_pGameApp ? g_pGameApp->m_fTime : 0.0f;
    (void)pSession->UpdateTimers(static_cast<DWORD>(fTime));
}

}  // namespace

int16_t MainLoop() {
    CProfilerScope section("MainLoop");
    // Teardown asked for during this pass waits for the top of the loop (RunLoopTopTasks).
    const CLoopPass pass;
    if (g_bQuit) return 1;
    // A loader that has ended is collected here, its failure shown and a queued map started.
    ProcessLoadingThread();
    StepTrainingMap();
    if (g_pClientSession) PumpSession();
    MSG msg{};
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT belongs to no window and so never reaches the window procedure: the loop itself
        // turns it into the quit flag.
        if (msg.message == WM_QUIT) {
            g_bQuit = 1;
            return 0;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        return 0;
    }
    // A minimised window makes the renderer inactive, and a frame of an inactive renderer fails:
    // that is no reason to end the game, so nothing is drawn until the window comes back.
    if (g_pGameApp && g_pGameApp->m_bActive) {
        if (FAILED(g_pGameApp->RunFrame())) (void)SendMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
        g_fFrameTime = g_pGameApp->m_fElapsedTime * g_fTimeScale;
    }
    Sleep(1);
    return 0;
}
