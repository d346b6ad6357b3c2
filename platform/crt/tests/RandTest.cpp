/*
 * Checks the generator's fixed sequence, its range and the separation of its state between
 * threads. Expected values come from a known list or from drawing again with the same seed, so the
 * outcome does not vary between runs.
 */
#include <kv/crt/Rand.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Reseeds the calling thread and leaves its sequence nCount steps further on.
std::vector<int> Draw(unsigned int seed, int nCount) {
    kv_srand(seed);
    std::vector<int> values;
    for (int i = 0; i < nCount; ++i) values.push_back(kv_rand());
    return values;
}

TEST(PlatformRand, SeedOneGivesTheKnownSequence) {
    // The first step from seed 1 gives 214013 + 2531011 = 2745024, and shifting that right by 16
    // leaves 41.
    EXPECT_EQ(Draw(1, 5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    // A thread that never seeds draws as if seeded with 1.
    std::vector<int> unseeded;
    // A new thread is needed because Draw has already seeded this one.
    std::thread([&] {
        for (int i = 0; i < 5; ++i) unseeded.push_back(kv_rand());
    }).join();
    EXPECT_EQ(unseeded, Draw(1, 5));
}

TEST(PlatformRand, ValuesStayInRangeAndReachBothEnds) {
    kv_srand(12345);
    // Both start at the opposite end of the range, so the final values must come from real draws.
    int nMin = KV_RAND_MAX;
    int nMax = 0;
    for (int i = 0; i < 200000; ++i) {
        const int n = kv_rand();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, KV_RAND_MAX);
        nMin = std::min(nMin, n);
        nMax = std::max(nMax, n);
    }
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, KV_RAND_MAX);
}

TEST(PlatformRand, ThreadsDoNotDisturbEachOther) {
    const std::vector<int> expectedA = Draw(7, 1000);
    const std::vector<int> expectedB = Draw(99, 1000);
    std::vector<int> gotA;
    std::vector<int> gotB;
    std::thread a([&] { gotA = Draw(7, 1000); });
    std::thread b([&] { gotB = Draw(99, 1000); });
    a.join();
    b.join();
    EXPECT_EQ(gotA, expectedA);
    EXPECT_EQ(gotB, expectedB);
    // The test thread's own sequence continues where it was.
    kv_srand(5);
    const int nFirst = kv_rand();
    // This runs between the two draws on purpose: with shared state, nSecond would be 18467, the
    // second value for seed 1.
    std::thread([] {
        kv_srand(1);
        kv_rand();
    }).join();
    const int nSecond = kv_rand();
    EXPECT_EQ((std::vector<int>{nFirst, nSecond}), Draw(5, 2));
}

}  // namespace
