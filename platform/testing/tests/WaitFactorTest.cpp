#include <kv/testing/WaitFactor.h>

#include <gtest/gtest.h>

#include <chrono>

using platform::testing::Scaled;
using platform::testing::WaitFactor;

// The factor the build gives this tree: a sanitizer tree that kept the plain limits would fail its
// long play cases for slowness alone, and a plain tree that grew them would hide a real slowdown.
TEST(WaitFactor, GrowsTheLimitsInSanitizerTreesOnly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_GE(WaitFactor(), 3);
#else
    EXPECT_EQ(WaitFactor(), 1);
#endif
    EXPECT_EQ(Scaled(std::chrono::seconds(20)), std::chrono::seconds(20) * WaitFactor());
    EXPECT_EQ(Scaled(std::chrono::milliseconds(1500)), std::chrono::milliseconds(1500 * WaitFactor()));
}
