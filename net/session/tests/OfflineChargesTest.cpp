// The training room's answers to charge requests and its bomb clock: what a server would say to
// each request, and the countdown, blast and removal of a bomb planted at a site.
#include "net/session/OfflineCharges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kOwn = 0;
constexpr int kSites = 2;

BombEventRecord Request(int nOwner, int nAction, int nKind, int nTargetOrSerial, int nWeapon) {
    BombEventRecord r;
    r.ownerSlot = nOwner;
    r.action = nAction;
    r.explosiveKind = nKind;
    r.weaponSlot = nTargetOrSerial;
    r.number = nWeapon;
    r.position[0] = 512.5f;
    r.position[1] = 30.0f;
    r.position[2] = -600.25f;
    r.further[0] = 0.0f;
    r.further[1] = -90.0f;
    r.further[2] = 300.0f;
    return r;
}

std::string Line(const BombAnswer& a) {
    char sz[256];
    return FormatBombAnswer(a, sz, sizeof sz) < 0 ? std::string("(too long)") : std::string(sz);
}

struct AnswerCase {
    const char* szWhat;
    bool bArmFirst;  // a bomb is planted at site 1 before the request
    BombEventRecord request;
    const char* szAnswer;  // nullptr: no answer
};

TEST(OfflineChargesTest, AnswersEachRequestAsTheServerWould) {
    const AnswerCase cases[] = {
        {"bomb planted at site 1", false, Request(kOwn, 0, 0, 1, 13),
         "0 0 0 0 1 13 512.5000 30.0000 -600.2500 0.0000 -90.0000 300.0000 "},
        {"bomb at a site the level lacks", false, Request(kOwn, 0, 0, 2, 13), nullptr},
        {"bomb at site -1", false, Request(kOwn, 0, 0, -1, 13), nullptr},
        {"second bomb while one is armed", true, Request(kOwn, 0, 0, 0, 13), nullptr},
        {"defuse of the armed bomb", true, Request(kOwn, 2, 0, 1, 0),
         "0 0 2 0 1 0 512.5000 30.0000 -600.2500 0.0000 -90.0000 300.0000 "},
        {"defuse at another site", true, Request(kOwn, 2, 0, 0, 0), nullptr},
        {"defuse with no bomb", false, Request(kOwn, 2, 0, 1, 0), nullptr},
        {"mine laid", false, Request(kOwn, 0, 2, 0, 9),
         "0 0 0 2 1 9 512.5000 30.0000 -600.2500 0.0000 -90.0000 300.0000 "},
        {"mine's final event", false, Request(kOwn, 2, 2, 7, 9),
         "0 0 1 2 7 9 512.5000 30.0000 -600.2500 0.0000 -90.0000 300.0000 "},
        {"mine touched: its final event follows", false, Request(kOwn, 1, 2, 7, 9), nullptr},
        {"another slot's request", false, Request(3, 0, 0, 1, 13), nullptr},
        {"unknown kind", false, Request(kOwn, 0, 5, 1, 13), nullptr},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        COfflineCharges charges;
        BombAnswer answer;
        if (c.bArmFirst) {
            ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 0, 1, 13), kOwn, kSites, 100, &answer));
        }
        const bool bAnswered = charges.Answer(c.request, kOwn, kSites, 101, &answer);
        ASSERT_EQ(bAnswered, c.szAnswer != nullptr);
        if (bAnswered) {
            EXPECT_EQ(Line(answer), c.szAnswer);
        }
    }
}

TEST(OfflineChargesTest, MinesTakeNewSerials) {
    COfflineCharges charges;
    BombAnswer a, b;
    ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 2, 0, 9), kOwn, kSites, 5, &a));
    ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 2, 0, 9), kOwn, kSites, 5, &b));
    EXPECT_NE(a.serial, b.serial);
    charges.Clear();
    BombAnswer c;
    ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 2, 0, 9), kOwn, kSites, 5, &c));
    EXPECT_EQ(c.serial, a.serial);  // a new room numbers from the start
}

// The bomb times a clock announces from the plant at second 1000 on, one tick a second from the
// given seconds; -1 marks the removal.
std::vector<int> RunClock(const std::vector<unsigned>& seconds) {
    COfflineCharges charges;
    BombAnswer planted;
    EXPECT_TRUE(charges.Answer(Request(kOwn, 0, 0, 1, 13), kOwn, kSites, 1000, &planted));
    std::vector<int> out;
    for (unsigned n : seconds) {
        BombClockTick tick;
        if (!charges.Tick(n, &tick)) {
            out.push_back(0);
            continue;
        }
        out.push_back(tick.bRemove ? -1 : tick.bombTimeMs);
        if (tick.bRemove) {
            EXPECT_EQ(Line(tick.removal), "0 0 2 0 1 13 512.5000 30.0000 -600.2500 0.0000 0.0000 0.0000 ");
            EXPECT_EQ(tick.bombTimeMs, kTrainingBombResetMs);  // the ticking stops
        }
    }
    return out;
}

TEST(OfflineChargesTest, PlantedBombCountsDownGoesOffAndIsTakenAway) {
    // Every second: ten seconds down to the blast at 1, a quiet second, the removal, then nothing.
    EXPECT_EQ(RunClock({1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013}),
              (std::vector<int>{9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 0, -1, 0, 0}));
    // A slow frame skips the last seconds: the blast is still announced, once.
    EXPECT_EQ(RunClock({1005, 1012, 1013, 1014}), (std::vector<int>{5000, 1000, 0, -1}));
    // The seconds counter wraps during the fuse.
    COfflineCharges charges;
    BombAnswer planted;
    ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 0, 0, 13), kOwn, kSites, 0xFFFFFFFEu, &planted));
    BombClockTick tick;
    ASSERT_TRUE(charges.Tick(2u, &tick));
    EXPECT_EQ(tick.bombTimeMs, 6000);
}

TEST(OfflineChargesTest, DefusedBombStopsTheClockAndAGoneOffBombCannotBeDefused) {
    COfflineCharges charges;
    BombAnswer a;
    ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 0, 1, 13), kOwn, kSites, 10, &a));
    ASSERT_TRUE(charges.Answer(Request(kOwn, 2, 0, 1, 0), kOwn, kSites, 12, &a));
    BombClockTick tick;
    EXPECT_FALSE(charges.Tick(13, &tick));
    // Planted again, it goes off; a defuse after the blast gets no answer and the removal follows.
    ASSERT_TRUE(charges.Answer(Request(kOwn, 0, 0, 1, 13), kOwn, kSites, 20, &a));
    ASSERT_TRUE(charges.Tick(30, &tick));
    EXPECT_EQ(tick.bombTimeMs, 1000);
    EXPECT_FALSE(charges.Answer(Request(kOwn, 2, 0, 1, 0), kOwn, kSites, 31, &a));
    ASSERT_TRUE(charges.Tick(32, &tick));
    EXPECT_TRUE(tick.bRemove);
}

TEST(OfflineChargesTest, AnswerThatDoesNotFitIsRefused) {
    BombAnswer a;
    a.position[0] = 3.0e38f;  // 39 digits before the point
    char sz[48];
    EXPECT_EQ(FormatBombAnswer(a, sz, sizeof sz), -1);
    EXPECT_STREQ(sz, "");
    char szWide[512];
    EXPECT_GT(FormatBombAnswer(a, szWide, sizeof szWide), 0);
}

}  // namespace
