#include "game/loading/LoadingThread.h"

#include "engine/console/ConsoleCore.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/session/ClientSession.h"

#include <kv/win32/Handle.h>
#include <kv/win32/Message.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Thread.h>

#include <cstdio>

char g_szMapName[kMapNameSize] = {};
std::atomic<std::uint8_t> g_bLoadingDone{1};
HANDLE g_hLoadingThread = nullptr;
unsigned g_nLoadingThreadId = 0;

namespace {

constexpr int kFirstSpectatorSeat = 32;

// What the main thread knows of the loader it started. s_nLoadResult is written by the loader
// before its release store of g_bLoadingDone and read by the main thread after the acquire load.
struct LoaderState {
    bool bMapJob = false;
    std::atomic<bool> bStopRequested{false};
    std::atomic<std::int16_t> nLoadResult{1};
    std::atomic<bool> bEngineDataFailed{false};  // the last engine-data job returned a failure
    bool bMapQueued = false;
    char szQueuedMap[kMapNameSize] = {};
};
LoaderState s_loader;

uintptr_t StartWithRuntime(unsigned (*fn)(void*), void* arg, unsigned* pId) {
    return _beginthreadex(nullptr, 0, fn, arg, 0, pId);
}
void ExitRoomOfSession() {
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.ExitRoom();
}
void ReenterRoomOfSession(int nRoomNumber) {
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.SendRoomEntry(0, nRoomNumber, nullptr);
}
LoadingThreadHooks s_hooks = DefaultLoadingThreadHooks();

// Waits for the known loader to end, running what it sends to this thread, then forgets it.
void CollectLoader() {
    HANDLE hThread = g_hLoadingThread;
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, 0);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) break;  // ended, or a handle that is no thread
    }
    (void)CloseHandle(hThread);
    g_szStatusText[0] = '\0';
    g_hLoadingThread = nullptr;
    g_nLoadingThreadId = 0;
    g_bLoadingDone.store(1, std::memory_order_release);
}

void ShowLoadFailure() {
    (void)MessageBoxA(g_hMainWnd, GetScriptString("m409").c_str(), GetScriptString("m2").c_str(),
                      MB_OK | MB_ICONWARNING);
    if (g_pClientSession == nullptr) return;
    if (g_pClientSession->ownSlot.slotIndex < kFirstSpectatorSeat)
        s_hooks.exitRoom();
    else
        s_hooks.reenterRoom(g_pClientSession->ownSlot.roomNumber);
}

}  // namespace

LoadingThreadHooks DefaultLoadingThreadHooks() {
    return LoadingThreadHooks{&StartWithRuntime, &LoadEngineData, &ReadLevelData, &ExitRoomOfSession,
                              &ReenterRoomOfSession};
}

LoadingThreadHooks& GetLoadingThreadHooks() {
    return s_hooks;
}

unsigned LoadingThreadProc(void*) {
    std::int16_t nResult = 1;
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0)
        s_loader.bEngineDataFailed.store(s_hooks.loadEngineData() < 0, std::memory_order_relaxed);
    else
        nResult = s_hooks.readLevelData(g_szMapName);
    // A failed map is only recorded: boxes and requests belong to the main thread.
    s_loader.nLoadResult.store(nResult, std::memory_order_relaxed);
    g_bLoadingDone.store(1, std::memory_order_release);
    _endthreadex(0);
    return 0;
}

void StartLoadingThread(void*) {
    if (g_hLoadingThread != nullptr) {
        CollectLoader();  // only an ended loader is still known here
        return;
    }
    s_loader.bMapJob = g_bEngineDataLoaded.load(std::memory_order_acquire) != 0;
    if (!s_loader.bMapJob) s_loader.bEngineDataFailed.store(false);
    s_loader.bStopRequested.store(false);
    s_loader.nLoadResult.store(1);
    g_bLoadingDone.store(0, std::memory_order_release);  // before the thread can end
    unsigned nId = 0;
    const uintptr_t hThread = s_hooks.startThread(&LoadingThreadProc, nullptr, &nId);
    if (hThread == 0) {
        g_bLoadingDone.store(1, std::memory_order_release);
        return;
    }
    g_hLoadingThread = reinterpret_cast<HANDLE>(hThread);
    g_nLoadingThreadId = nId;
    (void)SetThreadPriority(g_hLoadingThread, THREAD_PRIORITY_TIME_CRITICAL);
}

bool QueueMapLoad(const char* szName) {
    if (g_hLoadingThread == nullptr) return false;
    std::snprintf(s_loader.szQueuedMap, sizeof s_loader.szQueuedMap, "%s", szName != nullptr ? szName : "");
    s_loader.bMapQueued = true;
    if (s_loader.bMapJob) s_loader.bStopRequested.store(true);
    return true;
}

bool IsLoadStopRequested() {
    return s_loader.bStopRequested.load();
}

void ProcessLoadingThread() {
    if (g_hLoadingThread == nullptr || g_bLoadingDone.load(std::memory_order_acquire) == 0) return;
    const bool bFailed =
        s_loader.bMapJob && s_loader.nLoadResult.load() < 0 && !s_loader.bStopRequested.load();
    const bool bLoaded =
        s_loader.bMapJob && s_loader.nLoadResult.load() > 0 && !s_loader.bStopRequested.load();
    const bool bEngineData = !s_loader.bMapJob && !s_loader.bEngineDataFailed.load();
    CollectLoader();
    s_loader.bStopRequested.store(false);
    if (bFailed) ShowLoadFailure();
    if (bLoaded) HandOverLevel();
    // Device objects the main thread uses are made on the main thread.
    if (bEngineData) HandOverEngineData();
    if (s_loader.bMapQueued) {
        s_loader.bMapQueued = false;
        char szName[kMapNameSize];
        std::snprintf(szName, sizeof szName, "%s", s_loader.szQueuedMap);
        CConsoleCore::LoadMap(szName);
    }
}

bool HasEngineDataLoadFailed() {
    return g_bLoadingDone.load(std::memory_order_acquire) != 0 && s_loader.bEngineDataFailed.load();
}

void StopLoadingThread() {
    s_loader.bMapQueued = false;
    if (g_hLoadingThread == nullptr) return;
    if (s_loader.bMapJob) s_loader.bStopRequested.store(true);
    CollectLoader();
    s_loader.bStopRequested.store(false);
}
