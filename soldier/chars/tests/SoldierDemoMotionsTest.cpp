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
            return ::testing::AssertionFailure() << mesh.motions[static_cast<std::size_t>(nNumber - 1)].name
                                                 << " has no events";
        return ::testing::AssertionSuccess();
    }
    static int Third(std::int32_t nId) { return static_cast<int>(nId & 0xFFFF); }
    static int First(std::int32_t nId) { return static_cast<int>((static_cast<std::uint32_t>(nId) >> 16) & 0xFFFF); }

    const formats::CharMeshDesc m_third = formats::MakeThirdPersonSoldier();
    const formats::CharMeshDesc m_first = formats::MakeFirstPersonSoldier();
};

TEST_F(DemoMotionsTest, EveryTableMotionExistsAndFireAndReloadCarryEvents) {
    const std::size_t nThird = m_third.motions.size(), nFirst = m_first.motions.size();
    for (int nWeapon = 0; nWeapon < WeaponMotion::kWeapons; ++nWeapon) {
        for (int nStance = 0; nStance < WeaponMotion::kStances; ++nStance) {
            for (int nRow = 0; nRow < WeaponMotion::kRows; ++nRow) {
                const std::int32_t nId = WeaponMotion::Get(static_cast<MotionRow>(nRow), nStance, nWeapon);
                EXPECT_LE(static_cast<std::size_t>(Third(nId)), nThird) << nWeapon << " " << nStance << " " << nRow;
                EXPECT_LE(static_cast<std::size_t>(First(nId)), nFirst) << nWeapon << " " << nStance << " " << nRow;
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

}  // namespace
