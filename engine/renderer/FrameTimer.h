#pragma once
// The framework's process-wide frame clock, on the performance counter when there is one and
// timeGetTime otherwise. Main thread only.

constexpr int FRAMETIMER_RESET = 0;
constexpr int FRAMETIMER_START = 1;
constexpr int FRAMETIMER_STOP = 2;
constexpr int FRAMETIMER_ADVANCE = 3;   // a stopped clock moves on by a tenth of a second
constexpr int FRAMETIMER_ABSOLUTE = 4;  // seconds of the underlying clock
constexpr int FRAMETIMER_APPTIME = 5;   // seconds since reset, minus the stopped spans
constexpr int FRAMETIMER_ELAPSED = 6;   // seconds since the previous ELAPSED

// Returns the command's value in seconds; 0 for the commands that only act; -1 for an unknown one.
double FrameTimer(int nCommand);
