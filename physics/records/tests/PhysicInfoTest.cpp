// The info block of every version: values at their offsets, defaults of the groups a version
// leaves out, the records and where the stream is left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "physics/records/tests/PhyTestFiles.h"

namespace {

// Field pointers in the order of a version 4 block, to compare with the writer's values.
std::vector<const float*> ValuesInFileOrder(const CPhysicInfo& info) {
    // Addresses, not copies: the pointers stay valid only as long as `info` lives, and they show
    // whatever it holds when they are read. The position in this list is the index i that the
    // tests use, so a field added to the block or moved in it has to move here too. There are 38
    // entries, with each vector giving three, so m_fMassScale is index 10.
    return {&info.m_fSuspensionSpring, &info.m_fSuspensionDamping, &info.m_fContactMu,
            &info.m_fContactMu2, &info.m_fContactSlip1, &info.m_fContactSlip2, &info.m_fContactSpring,
            &info.m_fContactDamping, &info.m_fContactBounce, &info.m_fContactBounceVelocity,
            &info.m_fMassScale, &info.m_vCenterOfMassOffset[0], &info.m_vCenterOfMassOffset[1],
            &info.m_vCenterOfMassOffset[2], &info.m_fAirDrag, &info.m_fWaterDrag, &info.m_fMaxThrottle,
            &info.m_fMaxReverse, &info.m_fThrottleRate, &info.m_fThrottleReturn, &info.m_fSteerRate,
            &info.m_fSteerReturn, &info.m_fExtraScalar1, &info.m_fExtraScalar2, &info.m_vExtraVector1[0],
            &info.m_vExtraVector1[1], &info.m_vExtraVector1[2], &info.m_fExtraScalar3,
            &info.m_fExtraScalar4, &info.m_fExtraScalar5, &info.m_vExtraVector2[0],
            &info.m_vExtraVector2[1], &info.m_vExtraVector2[2], &info.m_fKindScalar1,
            &info.m_fKindScalar2, &info.m_fKindScalar3, &info.m_fKindScalar4, &info.m_fKindScalar5};
}

// Writes the same sample once per version text, reads it back and compares each float by index:
// with the written value if the version stores its group, with the default if not.
TEST(PhysicInfo, EveryVersionReadsItsValuesAndKeepsTheDefaultsOfGroupsItLeavesOut) {
    // A block that never sees Read, so its values are the constructor's.
    const CPhysicInfo defaults;
    const std::vector<const float*> defaultValues = ValuesInFileOrder(defaults);
    // Has to stop the test on failure, because the loop below indexes both pointer lists up to
    // kPhyValueCount.
    ASSERT_EQ(defaultValues.size(), static_cast<std::size_t>(formats::kPhyValueCount));
    // The defaults a fresh block holds.
    EXPECT_FLOAT_EQ(defaults.m_fSuspensionSpring, 30.0f);
    EXPECT_FLOAT_EQ(defaults.m_fMassScale, 68.0f);
    EXPECT_FLOAT_EQ(defaults.m_vExtraVector1[1], 300.0f);
    EXPECT_FLOAT_EQ(defaults.m_vExtraVector2[0], 60.0f);
    EXPECT_FLOAT_EQ(defaults.m_fKindScalar5, -0.125f);

    // The flags say which groups the version stores; nBodyCountOffset counts from the start of the
    // info block, not of the file.
    struct Case {
        const char* szVersion;
        bool bDrag;
        bool bExtra2;
        bool bMounts;
        std::size_t nBodyCountOffset;
    };
    // The full offset is 8 bytes of version text plus 38 floats of 4 bytes: 8 + 152 = 160. Without
    // the two drag floats it drops by 8 to 152, and without the six floats of the second extra
    // group by another 24 to 128.
    const Case cases[] = {
        {"PHYV0001", false, false, false, 160 - 8 - 24}, {"PHYV0002", false, true, false, 160 - 8},
        {"PHYV0003", false, true, true, 160 - 8},          {"PHYV0004", true, true, true, 160},
        {"PHYVxxxx", false, false, false, 160 - 8 - 24},  // no digits: version 0, loaded like 1
        {"PHYV0009", true, true, true, 160},               // above 4: loaded like 4
    };
    // The part set alone. Its length is the offset of the info block in the longer buffers below.
    const auto setBytes = phytest::Bytes(phytest::SamplePartSet());
    std::size_t nRecordsBytes = 0;  // from the body count to the end, without mount lists
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szVersion);
        // The record is filled as version 4 each time and only its text is changed, so the text
        // alone decides what ends up in the block.
        formats::PhyInfoRecord record = phytest::SampleInfo(4);
        record.strVersionText = c.szVersion;
        auto bytes = phytest::Bytes(phytest::SamplePartSet(), record);
        // Measured before the extra byte is appended further down, which would otherwise count as
        // part of the block.
        const std::size_t nBlockSize = bytes.size() - setBytes.size();
        // Taken from the first case, which has to be one without mount lists. With a version 3 or
        // 4 case in front, the 16 bytes of their counts would be included and the comparison below
        // would fail.
        if (nRecordsBytes == 0) nRecordsBytes = nBlockSize - c.nBodyCountOffset;
        // Versions 3 and later end with the four mount-list counts.
        EXPECT_EQ(nBlockSize - c.nBodyCountOffset, nRecordsBytes + (c.bMounts ? 16 : 0));
        // The body count sits where the version's layout puts it.
        std::int32_t nBodyCount = 0;
        // Copied out with memcpy because nothing guarantees that this offset in the byte buffer is
        // aligned for a 32-bit integer.
        std::memcpy(&nBodyCount, &bytes[setBytes.size() + c.nBodyCountOffset], 4);
        EXPECT_EQ(nBodyCount, 2);
        bytes.push_back(0xAB);  // a byte after the block must stay unread
        phytest::CMemoryStream stream(bytes);
        // Read starts at the stream's current position, so the part set is skipped first.
        ASSERT_EQ(std::fseek(stream.Get(), static_cast<long>(setBytes.size()), SEEK_SET), 0);
        // A new object per version: a reused one would still hold the previous version's values
        // where defaults are expected.
        CPhysicInfo info;
        std::string strReason;
        ASSERT_TRUE(info.Read(stream.Get(), strReason)) << strReason;
        // One byte short of the end of the buffer, since the appended 0xAB is not part of the
        // block.
        EXPECT_EQ(stream.Position(), static_cast<long>(setBytes.size() + nBlockSize));

        const std::vector<const float*> values = ValuesInFileOrder(info);
        for (int i = 0; i < formats::kPhyValueCount; ++i) {
            const bool bDragValue = i == formats::kPhyDragIndex || i == formats::kPhyDragIndex + 1;
            const bool bExtra2Value = i >= formats::kPhyExtra2Index && i < formats::kPhyExtra2Index + 6;
            const bool bAbsent = (bDragValue && !c.bDrag) || (bExtra2Value && !c.bExtra2);
            // Stored value i is 1000 + i, so m_fMassScale at index 10 has to read 1010, not its
            // default of 68. A read that slips by one float shows up as a value that is off by
            // one.
            const float fExpected = bAbsent ? *defaultValues[static_cast<std::size_t>(i)] : 1000.0f + i;
            EXPECT_FLOAT_EQ(*values[static_cast<std::size_t>(i)], fExpected) << "value " << i;
        }
        ASSERT_EQ(info.m_bodies.size(), 2u);
        ASSERT_EQ(info.m_seats.size(), 3u);
        ASSERT_EQ(info.m_links.size(), 1u);
        // Empty in every version: either the block has no mount lists, or it ends with four counts
        // and no entries after them. The list objects exist in both cases.
        EXPECT_EQ(info.m_pFloaterList->Count(), 0);
        EXPECT_EQ(info.m_pEngineList->Count(), 0);
    }
}

TEST(PhysicInfo, RecordsReadAsWritten) {
    // An empty part set keeps the prefix short: three 4-byte counts for meshes, parts and joints,
    // which gives the 12 used below.
    const auto bytes = phytest::Bytes(formats::PhyPartSetRecord{}, phytest::SampleInfo(4));
    phytest::CMemoryStream stream(bytes);
    ASSERT_EQ(std::fseek(stream.Get(), 12, SEEK_SET), 0);  // past the empty part set's counts
    CPhysicInfo info;
    ASSERT_TRUE(info.Read(stream.Get()));

    const CPhysicBodyInfo& turret = *info.m_bodies[0];
    EXPECT_STREQ(turret.m_szName, "Turret");
    // Stops here if the size differs, because the next line indexes the second name.
    ASSERT_EQ(turret.m_weapon[0].m_muzzleNodes.size(), 2u);
    EXPECT_STREQ(turret.m_weapon[0].m_muzzleNodes[1].get(), "Muzzle_R");
    EXPECT_STREQ(turret.m_weapon[0].m_szRecoilNode, "Barrel");
    EXPECT_FLOAT_EQ(turret.m_weapon[0].m_fRecoilForce, 42.5f);
    EXPECT_EQ(turret.m_weapon[0].m_nFireInterval, 250u);
    // The two weapon slots hold different intervals, 250 and 900, so mixing up the slots would be
    // noticed.
    EXPECT_EQ(turret.m_weapon[1].m_nFireInterval, 900u);
    EXPECT_EQ(turret.m_axis[0].m_joints, (std::vector<std::int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(turret.m_axis[1].m_fTurnRate, 0.75f);
    // Read as a signed byte, this value would come out as -1.
    EXPECT_EQ(turret.m_nUnused, 255);
    // No recoil: an empty node name and a force of 0.
    const CPhysicBodyInfo& twin = *info.m_bodies[1];
    EXPECT_STREQ(twin.m_weapon[0].m_szRecoilNode, "");
    EXPECT_FLOAT_EQ(twin.m_weapon[0].m_fRecoilForce, 0.0f);
    EXPECT_EQ(twin.m_weapon[0].m_nFireInterval, 77u);
    // Two bodies named "Turret": the first answers.
    EXPECT_EQ(info.FindBodyInfo("Turret"), &turret);
    // The lookup is case-sensitive, unlike CPhysicPartSet::FindPart.
    EXPECT_EQ(info.FindBodyInfo("turret"), nullptr);
    EXPECT_EQ(info.FindBodyInfo(nullptr), nullptr);

    // "None" empties only the three optional names, and only in that exact case.
    const CRideSeatInfo& driver = *info.m_seats[0];
    EXPECT_EQ(driver.m_nControlsVehicle, 1);
    EXPECT_STREQ(driver.m_szFirstNode, "");
    EXPECT_STREQ(driver.m_szSeatNode, "");
    EXPECT_STREQ(driver.m_szWeaponBody, "");
    const CRideSeatInfo& gunner = *info.m_seats[1];
    // Differs from "None" in case, so it is kept as an ordinary node name.
    EXPECT_STREQ(gunner.m_szFirstNode, "NONE");
    EXPECT_STREQ(gunner.m_szSeatNode, "Gunner_Seat");
    EXPECT_STREQ(gunner.m_szWeaponBody, "Turret");
    EXPECT_STREQ(gunner.m_szName, "None");
    EXPECT_STREQ(info.m_seats[2]->m_szSeatNode, "");
    EXPECT_STREQ(info.m_seats[2]->m_szName, "Rider");

    // The flag is second on disk.
    const CPartLinkInfo& link = *info.m_links[0];
    EXPECT_STREQ(link.m_szLinkName, "Link");
    EXPECT_EQ(link.m_nLinkFlag, 7);
    EXPECT_STREQ(link.m_szPartA, "PartA");
    EXPECT_STREQ(link.m_szNodeA, "NodeA");
    EXPECT_STREQ(link.m_szPartB, "PartB");
    EXPECT_STREQ(link.m_szNodeB, "NodeB");
}

// Every field checked afterwards is first given a non-empty or non-zero value, so the result has
// to come from Clear and not from the constructor. A field added to the weapon needs a line in
// both halves.
TEST(PhysicInfo, WeaponClearEmptiesTheListsAndZeroesEveryValue) {
    CBodyWeaponInfo weapon;
    weapon.m_muzzleNodes.push_back(std::make_unique<char[]>(128));
    std::strcpy(weapon.m_szRecoilNode, "Barrel");
    weapon.m_fRecoilForce = 3.0f;
    weapon.m_nMagazineSize = 30;
    weapon.m_nFireInterval = 100;
    weapon.m_fCoolingRate = 2.0f;
    weapon.m_bTriggerHeld = 1;
    weapon.m_fProgress = 0.5f;
    weapon.m_nMagazinesLeft = 4;
    weapon.Clear();
    EXPECT_TRUE(weapon.m_muzzleNodes.empty());
    EXPECT_STREQ(weapon.m_szRecoilNode, "");
    EXPECT_EQ(weapon.m_fRecoilForce, 0.0f);
    EXPECT_EQ(weapon.m_nMagazineSize, 0);
    EXPECT_EQ(weapon.m_nFireInterval, 0u);
    EXPECT_EQ(weapon.m_fCoolingRate, 0.0f);
    EXPECT_EQ(weapon.m_bTriggerHeld, 0);
    EXPECT_EQ(weapon.m_fProgress, 0.0f);
    EXPECT_EQ(weapon.m_nMagazinesLeft, 0);
}

// Both readers have to return false for a null stream instead of using it, and the overload with a
// reason has to fill it so that the caller has something to report.
TEST(PhysicInfo, NullStreamIsRefused) {
    CPhysicInfo info;
    std::string strReason;
    EXPECT_FALSE(info.Read(nullptr, strReason));
    EXPECT_FALSE(strReason.empty());
    CPhysicPartSet set;
    EXPECT_FALSE(set.Read(nullptr));
}

}  // namespace
