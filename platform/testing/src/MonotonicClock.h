#pragma once
// The system's monotonic clock in milliseconds, for the bounded waits of the test helpers (the
// program's own clock may be a test's fake).
#include <time.h>

#include <cstdint>

namespace platform::testing {

inline int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace platform::testing
