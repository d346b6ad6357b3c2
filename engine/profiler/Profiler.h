#pragma once
// The hierarchical frame profiler. Code brackets a section with Begin(name) and End() (or a
// CProfilerScope); the profiler keeps a tree of sections by call nesting below the root "Root",
// with each section's calls and seconds since the last Reset. The profile report walks the tree
// with CProfilerIterator.
//
// Main thread only: the physics, update and render passes all run there. Validating builds
// report a Begin or End from any other thread (KV_ASSERT_THREAD).
//
// Ticks and frequency come from the same monotonic clock (platform::ReadProfilerTicks and
// QueryPerformanceFrequency), so every time here is in true seconds; reading the clock is the
// only cost besides pointer comparisons.
#include <cstdint>

class CProfilerNode;

class CProfiler {
public:
    // Opens a section. szName must be a string constant that outlives the profiler: it is
    // compared by pointer, never by text. A Begin of the section already current stays on it.
    static void Begin(const char* szName);
    // Closes the innermost section. Begin and End must balance: a stray End at the root leaves
    // the current section at the root, and validating builds report it.
    static void End();
    // True on the thread the profiler belongs to (the main thread). Code that other threads may
    // also run (the scene queries the level loader makes) opens its sections only there.
    [[nodiscard]] static bool IsProfilerThread();
    // Calls and times of every node to 0, the frame count to 0, the reset tick to now. The tree
    // keeps its shape.
    static void Reset();
    static void CountFrame();
    static int GetFrameCount();
    // Seconds since the last Reset (or since the program started).
    static float GetTimeSinceReset();

    static CProfilerNode* GetRoot();
    // The innermost open section; the root when none is open. Never null.
    static CProfilerNode* GetCurrent();
    // Ticks per second, read from the performance counter on first use and kept.
    static float GetFrequency();

    // Called in validating builds for a stray End at the root. The default prints to stderr and
    // aborts (a programmer error); tests install a recorder. nullptr restores the default.
    using StrayEndHandler = void (*)();
    static void SetStrayEndHandlerForTests(StrayEndHandler handler);
};
