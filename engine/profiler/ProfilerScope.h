#pragma once
// Profiles the enclosing block: the section opens with the object and closes when it goes out
// of scope, on every path out of the block.
#include "engine/profiler/Profiler.h"

class CProfilerScope {
public:
    explicit CProfilerScope(const char* szName) { CProfiler::Begin(szName); }
    ~CProfilerScope() { CProfiler::End(); }
    CProfilerScope(const CProfilerScope&) = delete;
    CProfilerScope& operator=(const CProfilerScope&) = delete;
};
