#include "game/client/MainLoop.h"

#include "engine/profiler/ProfilerScope.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/loading/LoadingThread.h"
#include "net/session/ClientSession.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

int16_t g_bQuit = 0;
float g_fTimeScale = 1.0f;

namespace {

void PumpSession() {
    CProfilerScope section("Process Network Packet");
    g_pClientSession->lobby.Poll();
    g_pClientSession->peers.ReceiveAll();
    const float fTime = g_pGameApp ? g_pGameApp->m_fTime : 0.0f;
    (void)g_pClientSession->UpdateTimers(static_cast<DWORD>(fTime));
}

}  // namespace

int16_t MainLoop() {
    CProfilerScope section("MainLoop");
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
