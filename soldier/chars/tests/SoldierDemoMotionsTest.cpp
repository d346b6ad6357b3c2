// The demo character files against the motion tables: every motion a table names exists on both
// demo meshes, the fire and reload motions carry events for the upper body (on both), and the
// body's moves and dodges that the lower-body choosers pick carry events for the legs.
#include "soldier/chars/CharAnimation.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/chars/tests/SoldierTestSupport.h"

namespace {

using MotionRow = WeaponMotion::Row;

class DemoMotionsTest : public soldier_test::SoldierFixture {
protected:
    // Whether motion number nNumber (motion + 1) of the mesh exists and has events; number 0 names
    // no motion and passes.
    static ::testing::AssertionResult HasEvents(const formats::CharMeshDesc& mesh, int nNumber) {
        if (nNumber == 0) return ::testing::AssertionSuccess();
        if (nNumber < 0 || static_cast<std::size_t>(nNumber) > mesh.motions.size())
            return ::testing::AssertionFailure() << "no motion " << nNumber;
        if (mesh.motions[static_cast<std::size_t>(nNumber - 1)].values.empty())
            return ::testing::AssertionFailure()
                   << mesh.motions[static_cast<std::size_t>(nNumber - 1)].name << " has no events";
        return ::testing::AssertionSuccess();
    }
    static int Third(std::int32_t nId) { return static_cast<int>(nId & 0xFFFF); }
    static int First(std::int32_t nId) {
        return static_cast<int>((static_cast<std::uint32_t>(nId) >> 16) & 0xFFFF);
    }

    const formats::CharMeshDesc m_third = formats::MakeThirdPersonSoldier();
    const formats::CharMeshDesc m_first = formats::MakeFirstPersonSoldier();
};

TEST_F(DemoMotionsTest, EveryTableMotionExistsAndFireAndReloadCarryEvents) {
    const std::size_t nThird = m_third.motions.size(), nFirst = m_first.motions.size();
    for (int nWeapon = 0; nWeapon < WeaponMotion::kWeapons; ++nWeapon) {
        for (int nStance = 0; nStance < WeaponMotion::kStances; ++nStance) {
            for (int nRow = 0; nRow < WeaponMotion::kRows; ++nRow) {
                const std::int32_t nId = WeaponMotion::Get(static_cast<MotionRow>(nRow), nStance, nWeapon);
                EXPECT_LE(static_cast<std::size_t>(Third(nId)), nThird)
                    << nWeapon << " " << nStance << " " << nRow;
                EXPECT_LE(static_cast<std::size_t>(First(nId)), nFirst)
                    << nWeapon << " " << nStance << " " << nRow;
            }
            for (MotionRow row : {MotionRow::Fire0, MotionRow::Fire1, MotionRow::Fire2, MotionRow::Reload}) {
                const std::int32_t nId = WeaponMotion::Get(row, nStance, nWeapon);
                EXPECT_TRUE(HasEvents(m_third, Third(nId))) << nWeapon << " " << nStance;
                EXPECT_TRUE(HasEvents(m_first, First(nId))) << nWeapon << " " << nStance;
            }
        }
        EXPECT_LE(static_cast<std::size_t>(Third(WeaponMotion::GetSprint(nWeapon))), nThird);
    }
    for (int nStance = 0; nStance < WeaponMotion::kStances; ++nStance)
        for (WeaponMotion::Lower situation : {WeaponMotion::Lower::Forward, WeaponMotion::Lower::Backward,
                                              WeaponMotion::Lower::Left, WeaponMotion::Lower::Right})
            EXPECT_TRUE(HasEvents(m_third, Third(WeaponMotion::GetLower(situation, nStance)))) << nStance;
    EXPECT_TRUE(HasEvents(m_third, WeaponMotion::kLowerSprintForward));
}

TEST_F(DemoMotionsTest, TheDodgesTheChooserPlaysCarryLegEvents) {
    int nChosen = 0;
    for (std::int16_t nStance : {CChar::kStanceStand, CChar::kStanceCrouch, CChar::kStanceProne}) {
        for (std::int16_t nDir = 0; nDir < 4; ++nDir) {
            CChar& s = Build();
            s.m_nStance = nStance;
            s.m_nMove = CChar::kMoveDodge;
            s.m_nDodgeDir = nDir;
            ASSERT_EQ(ChooseCharAnimation(&s), 1);
            if (s.m_nLowerMotion == 0) continue;  // prone has no forward or backward dodge
            ++nChosen;
            EXPECT_TRUE(HasEvents(m_third, Third(s.m_nLowerMotion))) << nStance << " " << nDir;
        }
    }
    EXPECT_EQ(nChosen, 10);
}

// The demo arms, advanced as the per-soldier update advances them, give the flags the action
// reactions read on the upper body: a gun's fire motion one shot and its end within 0.1 s (so a held
// trigger fires at that rate), the knife's blow at 0.2 s of half a second, a reload's magazine steps
// and its end after two seconds, and a change's swap and its end.
TEST_F(DemoMotionsTest, TheArmsReportShotsReloadEndsAndChangeEndsOnTheUpperBody) {
    constexpr int kUpperEnd = 0x10, kUpperEvent = 0x400;
    constexpr float kStep = 0.01f;
    constexpr int kRifle = 6, kKnife = 0, kGrenade = 10;  // DF01, DA01, DN01 in the demo item table
    // The knife every branch carries (the training soldier's first slot) strikes as the other one.
    const int nBuiltInKnife = soldier_test::WeaponNumberOf("DA02");
    const struct Case {
        const char* szName;
        MotionRow row;
        int nWeapon;
        std::vector<float> events;  // the times the events come at
        float fEnd;
    } cases[] = {
        {"rifle shot", MotionRow::Fire0, kRifle, {0.015f}, 0.1f},
        {"grenade throw", MotionRow::Fire0, kGrenade, {0.015f}, 0.1f},
        {"knife blow", MotionRow::Fire0, kKnife, {0.205f}, 0.5f},
        {"built-in knife blow", MotionRow::Fire0, nBuiltInKnife, {0.205f}, 0.5f},
        {"built-in knife's second blow", MotionRow::Fire1, nBuiltInKnife, {0.205f}, 0.5f},
        {"rifle reload", MotionRow::Reload, kRifle, {0.505f, 1.205f, 1.705f}, 2.0f},
        {"rifle change", MotionRow::WeaponChange, kRifle, {0.305f}, 0.6f},
        {"knife change", MotionRow::WeaponChange, kKnife, {0.305f}, 0.6f},
    };
    for (const Case& c : cases) {
        CChar& s = Build();
        ASSERT_EQ(s.PlayAnimation(WeaponMotion::Get(c.row, CChar::kStanceStand, c.nWeapon), 0.0f,
                                  CChar::kChannelUpper, 0),
                  1);
        std::vector<float> events, ends;
        for (int i = 1; i <= 300; ++i) {
            int nFlags = 0;
            ASSERT_EQ(s.AdvanceAnimation(kStep, &nFlags), 1);
            const float t = static_cast<float>(i) * kStep;
            if ((nFlags & kUpperEvent) != 0) events.push_back(t);
            if ((nFlags & kUpperEnd) != 0) ends.push_back(t);
        }
        ASSERT_EQ(events.size(), c.events.size()) << c.szName;
        for (std::size_t i = 0; i < events.size(); ++i)
            EXPECT_NEAR(events[i], c.events[i], 0.015f) << c.szName;
        ASSERT_EQ(ends.size(), 1u) << c.szName << ": played once, its end comes once";
        EXPECT_NEAR(ends[0], c.fEnd, 0.015f) << c.szName;
    }
}

}  // namespace
