#pragma once
// The loading thread: one job per start, the common game data at program start or the level of
// the map "/map" named, while the main thread draws the loading screen and pumps the network.
// The main thread owns the one loader: it starts it, queues a "/map" that comes while it runs,
// asks a running map load to stop, waits for it (running the log lines it sends meanwhile) and
// collects it once it has ended. The declarations the console uses are in
// engine/services/LoadingThread.h.
#include "engine/services/LoadingThread.h"
#include "game/loading/EngineData.h"

#include <kv/base/Win32Types.h>

#include <atomic>
#include <cstdint>

// 0 while a loader runs, 1 when none does. Stored with release order by the loader at its end,
// so a main thread that reads 1 (acquire) sees everything the job did.
extern std::atomic<std::uint8_t> g_bLoadingDone;
// The loader's handle and thread id: null and 0 when no loader is known. Main thread only.
extern HANDLE g_hLoadingThread;
extern unsigned g_nLoadingThreadId;

// The level loader's job, defined with the map readers. Loading thread.
int16_t ReadLevelData(const char* szMapName);
// The main thread's share of a map the loader has just loaded (the render states the readers left
// due), defined with the map readers. Called by ProcessLoadingThread. Main thread.
void HandOverLevel();

// The thread function: runs the job g_bEngineDataLoaded chooses (0: LoadEngineData), keeps a map load's
// result for the main thread and sets g_bLoadingDone. Returns 0.
unsigned LoadingThreadProc(void* pUnused);

// True once the main thread has asked the running map load to stop. The level loader checks it
// between its steps and while it sleeps, and then returns -1. Any thread.
[[nodiscard]] bool IsLoadStopRequested();

// Main loop, every pass: once the loader has ended it is collected (handle closed, status text
// emptied, handle and id forgotten). A map load that failed on its own shows the warning
// "m409" / "m2" and leaves the room (seat below 32: ExitRoom; a spectator re-enters the room);
// a stopped one shows nothing. A map that loaded is handed over (HandOverLevel), the engine data
// likewise (HandOverEngineData). Then a queued map is loaded in full (CConsoleCore::LoadMap).
void ProcessLoadingThread();

// Asks a running map load to stop (the engine-data load always runs to its end), waits for the
// loader while running the messages it sends to this thread, collects it and forgets a queued
// map. Nothing when no loader is known. For ClearGameData and the shut-down. Main thread.
void StopLoadingThread();

// True when the last engine-data job ended in a failure (a character file it could not read: the
// loader showed that box and posted the main window's close). False while a loader runs. Main
// thread.
[[nodiscard]] bool HasEngineDataLoadFailed();

// How the loader's thread is started, its two jobs, and how a failed map load leaves the room;
// tests replace them. Set on the main thread while no loader runs.
struct LoadingThreadHooks {
    // Starts fn(arg) on a new thread, stores its id and returns its handle, or 0 on failure.
    uintptr_t (*startThread)(unsigned (*fn)(void*), void* arg, unsigned* pId);
    int16_t (*loadEngineData)();
    int16_t (*readLevelData)(const char* szMapName);
    void (*exitRoom)();
    void (*reenterRoom)(int nRoomNumber);
};
// The hooks in use; DefaultLoadingThreadHooks() gives _beginthreadex, LoadEngineData,
// ReadLevelData and the session's requests.
LoadingThreadHooks& GetLoadingThreadHooks();
[[nodiscard]] LoadingThreadHooks DefaultLoadingThreadHooks();
