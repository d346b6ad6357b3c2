#include "net/data/IsaacRandom.h"

#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

TEST(IsaacRandom, MatchesThePublishedVectorForAnAllZeroSeed) {
    // The published reference for an all-zero seed lists the block generated after the
    // initialising one, from index 0 up. The generator hands out the initialising block first,
    // and every block from its highest index down, so reference word k is call 512 - k.
    const uint32_t kReference[32] = {
        0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f, 0x433f1afb, 0xedec154a, 0xd8370487, 0x46ca4f9a,
        0x5de3743e, 0x88381097, 0xf1d444eb, 0x823cedb6, 0x6a83e1e0, 0x4a5f6355, 0xc7442433, 0x25890e2e,
        0x7452e319, 0x57161df6, 0x38a824f3, 0x002ed713, 0x29f55449, 0x51c08d83, 0xd78cb99e, 0xa0cc74f3,
        0x8f651659, 0xcbc8b7c2, 0xf5f71c69, 0x12ad6419, 0xe5792e1b, 0x860536b8, 0x09b3ce98, 0xd45d6d81,
    };
    platform::testing::FakeClock clock;  // timeGetTime() is 0: every seed word is 0
    ResetIsaacRandomForTests();
    uint32_t calls[513] = {};
    for (int i = 1; i <= 512; ++i) calls[i] = IsaacRandom();
    for (int k = 0; k < 32; ++k) EXPECT_EQ(calls[512 - k], kReference[k]) << "reference word " << k;
    ResetIsaacRandomForTests();
}

TEST(IsaacRandom, RangesStayInsideAndTheFullRangeDoesNotFault) {
    platform::testing::FakeClock clock;
    clock.SetMs(987654);
    ResetIsaacRandomForTests();
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int n = RandomRange(9, 0);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 9);
        seen.insert(n);
        EXPECT_EQ(RandomRange(5, 5), 5);
        const int m = RandomRange(-3, 2);
        EXPECT_GE(m, -3);
        EXPECT_LE(m, 2);
        const int nWide = RandomRange(-2000000000, 2000000000);
        EXPECT_GE(nWide, -2000000000);
        EXPECT_LE(nWide, 2000000000);
    }
    EXPECT_EQ(seen.size(), 10u) << "every value of 0..9 comes up";
    std::set<int> full;
    for (int i = 0; i < 64; ++i) full.insert(RandomRange(INT32_MIN, INT32_MAX));
    EXPECT_GT(full.size(), 60u) << "the whole range passes the generator's words through";
    ResetIsaacRandomForTests();
}
