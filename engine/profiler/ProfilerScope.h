#pragma once
// Profiles the enclosing block: the section opens with the object and closes when it goes out
// of scope, on every path out of the block. On any thread but the profiler's the block runs
// unprofiled: the section tree belongs to the main thread, and shared code such as the scene
// queries also runs on the level loader's thread.
#include "engine/profiler/Profiler.h"

class CProfilerScope {
public:
    explicit CProfilerScope(const char* szName) : m_bOpen(CProfiler::IsProfilerThread()) {
        if (m_bOpen) CProfiler::Begin(szName);
    }
    ~CProfilerScope() {
        if (m_bOpen) CProfiler::End();
    }
    CProfilerScope(const CProfilerScope&) = delete;
    CProfilerScope& operator=(const CProfilerScope&) = delete;

private:
    bool m_bOpen;
};
