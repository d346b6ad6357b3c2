#pragma once
// How much longer a test waits for the program under test in this build. The sanitizer builds run
// our code several times slower than a plain one (the thread checker most), so a case that waits
// for a frame, a server's state or a process's end grows its time limits by this factor while what
// it looks for stays the same. The build sets it for each tree (KV_TEST_WAIT_FACTOR, 1 in a plain
// tree); the ctest timeouts grow by the same factor.
#include <chrono>

namespace platform::testing {

// 1 in a plain build, more in a sanitizer build.
[[nodiscard]] int WaitFactor();

// limit grown by WaitFactor(): for time limits only, never for the pace a test acts at.
template <typename Rep, typename Period>
[[nodiscard]] std::chrono::duration<Rep, Period> Scaled(std::chrono::duration<Rep, Period> limit) {
    return limit * WaitFactor();
}

}  // namespace platform::testing
