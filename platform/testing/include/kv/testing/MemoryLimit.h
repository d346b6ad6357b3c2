#pragma once
// Lets a test run out of memory on purpose: inside a child process (a death test), the address
// space is capped a little above what the process already uses, so the next large allocation
// fails with std::bad_alloc instead of the machine swapping.
#include <cstddef>

namespace platform::testing {

// False in sanitizer builds, whose shadow memory cannot live under such a cap; the test skips.
[[nodiscard]] bool CanLimitAddressSpace();
// Caps the calling process's address space at its present size plus nExtraBytes. For a child
// process only: nothing lifts the cap again. False when the cap could not be set.
[[nodiscard]] bool LimitAddressSpace(std::size_t nExtraBytes);

}  // namespace platform::testing
