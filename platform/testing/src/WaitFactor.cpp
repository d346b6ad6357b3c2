/*
 * Gives tests the factor for their waiting times, 1 unless the build defines a larger one.
 */
#include <kv/testing/WaitFactor.h>

#ifndef KV_TEST_WAIT_FACTOR
#define KV_TEST_WAIT_FACTOR 1
#endif

static_assert(KV_TEST_WAIT_FACTOR >= 1, "a test never waits less than in a plain build");

namespace platform::testing {

int WaitFactor() {
    return KV_TEST_WAIT_FACTOR;
}

}  // namespace platform::testing
