/*
 * Keeps one stoppable clock in s_clock and answers each command from it. The first call picks the
 * time source for good. Base, stop and last-elapsed times are held in that source's units and
 * divided by fFrequency on the way out.
 */
#include "engine/renderer/FrameTimer.h"

#include <kv/win32/Time.h>

namespace {

// The one frame clock of the process; the main thread is its only user.
struct CFrameClock {
    bool bInitialised = false;
    bool bUsePerfCounter = false;
    double fFrequency = 0.0;
    double fBase = 0.0, fStop = 0.0, fLastElapsed = 0.0;  // counter ticks or seconds
    bool bStopped = true;
};
CFrameClock s_clock;

}  // namespace

double FrameTimer(int nCommand) {
    CFrameClock& c = s_clock;
    if (!c.bInitialised) {
        LARGE_INTEGER f{};
        c.bUsePerfCounter = QueryPerformanceFrequency(&f) && f.QuadPart > 0;
        c.fFrequency = c.bUsePerfCounter ? static_cast<double>(f.QuadPart) : 1.0;
        c.bInitialised = true;
    }
    double t;
    // A non-zero fStop freezes the time for the queries; START and ABSOLUTE still read the running
    // clock.
    if (c.fStop != 0.0 && nCommand != 1 && nCommand != 4) {
        t = c.fStop;
    } else if (c.bUsePerfCounter) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        t = static_cast<double>(now.QuadPart);
    } else {
        t = timeGetTime() * 0.001;
    }
    const double fTenth = c.bUsePerfCounter ? c.fFrequency / 10.0 : 0.1;
    switch (nCommand) {
        case 0:
            c.fBase = t;
            c.fStop = 0.0;
            c.bStopped = false;
            c.fLastElapsed = t;
            return 0.0;
        case 1:
            // The base moves on by the stopped span: base 100, stopped at 130, started at 150
            // gives base 120, so the application time goes on from 30. On a first START it becomes
            // the current time.
            if (c.bStopped) c.fBase += t - c.fStop;
            c.fStop = 0.0;
            c.bStopped = false;
            c.fLastElapsed = t;
            return 0.0;
        case 2:
            c.fStop = t;
            c.fLastElapsed = t;
            c.bStopped = true;
            return 0.0;
        case 3:
            c.fStop += fTenth;
            return 0.0;
        case 4:
            return t / c.fFrequency;
        case 5:
            return (t - c.fBase) / c.fFrequency;
        case 6: {
            const double e = (t - c.fLastElapsed) / c.fFrequency;
            c.fLastElapsed = t;
            return e;
        }
        default:
            return -1.0;
    }
}
