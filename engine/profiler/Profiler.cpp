#include "engine/profiler/Profiler.h"

#include "engine/profiler/ProfilerNode.h"

#include <kv/base/ThreadRole.h>
#include <kv/win32/Time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// The profiler's state lives for the whole program. The root is constructed before main by this
// file's initialiser; nothing opens a section before main.
CProfilerNode s_root("Root", nullptr);
CProfilerNode* s_pCurrent = &s_root;
int s_nFrameCount = 0;
uint64_t s_nResetTick = platform::ReadProfilerTicks();
float s_fFrequency = -1.0f;
// The thread that ran the static initialisers: the main thread.
platform::ThreadRole s_mainThread;
std::atomic<CProfiler::StrayEndHandler> s_strayEndHandler{nullptr};  // seam for tests

void ReportStrayEnd() {
#if defined(KV_VALIDATE) && KV_VALIDATE
    if (const CProfiler::StrayEndHandler handler = s_strayEndHandler.load(std::memory_order_acquire)) {
        handler();
        return;
    }
    std::fputs("CProfiler::End without an open section\n", stderr);
    std::abort();
#endif
}

}  // namespace

void CProfiler::Begin(const char* szName) {
    KV_ASSERT_THREAD(s_mainThread);
    if (szName != s_pCurrent->GetName()) s_pCurrent = s_pCurrent->FindOrAddChild(szName);
    s_pCurrent->Enter();
}

void CProfiler::End() {
    KV_ASSERT_THREAD(s_mainThread);
    if (s_pCurrent == &s_root) {  // the root is never entered, so it is never left
        ReportStrayEnd();
        return;
    }
    if (s_pCurrent->Leave()) s_pCurrent = s_pCurrent->GetParent();
}

bool CProfiler::IsProfilerThread() {
    return s_mainThread.IsCurrentThread();
}

void CProfiler::Reset() {
    KV_ASSERT_THREAD(s_mainThread);
    s_root.ResetTimes();
    s_nFrameCount = 0;
    s_nResetTick = platform::ReadProfilerTicks();
}

void CProfiler::CountFrame() {
    ++s_nFrameCount;
}

int CProfiler::GetFrameCount() {
    return s_nFrameCount;
}

float CProfiler::GetTimeSinceReset() {
    return static_cast<float>(platform::ReadProfilerTicks() - s_nResetTick) / GetFrequency();
}

CProfilerNode* CProfiler::GetRoot() {
    return &s_root;
}

CProfilerNode* CProfiler::GetCurrent() {
    return s_pCurrent;
}

float CProfiler::GetFrequency() {
    if (s_fFrequency < 0.0f) {
        LARGE_INTEGER frequency{};
        (void)QueryPerformanceFrequency(&frequency);
        s_fFrequency = static_cast<float>(frequency.QuadPart);
    }
    return s_fFrequency;
}

void CProfiler::SetStrayEndHandlerForTests(StrayEndHandler handler) {
    s_strayEndHandler.store(handler, std::memory_order_release);
}
