// The four mount lists read from generated ".phy" blocks: every field of every record kind lands
// where the writer put it, and damaged lists are refused with their field and leave the block as
// constructed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "physics/records/tests/PhyTestFiles.h"

namespace {

using formats::PhyInfoRecord;

// A version-nVersion block with two records of each kind, every field distinct.
PhyInfoRecord MountInfo(int nVersion) {
    // SampleInfo leaves the four mount lists empty, so this loop gives exactly two records of each
    // kind. The cut and count tests below work out their list sizes from that.
    PhyInfoRecord info = phytest::SampleInfo(nVersion);
    for (int i = 0; i < 2; ++i) {
        // Adding the index makes record 1 differ from record 0, for example radius 0.5 and 1.5. A
        // reader that repeats a record or steps by the wrong size then gets a wrong value instead
        // of a lucky match.
        const float f = static_cast<float>(i);
        formats::PhySphereRecord sphere;
        sphere.strBody = "SphereBody" + std::to_string(i);
        sphere.strNode = "SphereNode" + std::to_string(i);
        sphere.fRadius = 0.5f + f;
        sphere.fDrag = 0.25f + f;
        sphere.fDensity = 1.5f + f;
        info.spheres.push_back(sphere);
        formats::PhyWingRecord wing;
        // Where a vector changes between the records, a single component carries the index: min is
        // {-1, -2, -3} in record 0 and {-2, -2, -3} in record 1.
        wing.controller.min = {-1 - f, -2, -3};
        wing.controller.max = {1 + f, 2, 3};
        wing.controller.rate = {4, 5 + f, 6};
        wing.controller.rate2 = {7, 8, 9 + f};
        wing.controller.maxVelocity = {10, 11, 12};
        wing.controller.nKind = 3 + i;
        wing.controller.nVelocityMode = 1;
        wing.controller.nUseRate2 = 0;
        wing.controller.nFree = 1;
        // A value other than 0 or 1 shows whether the byte is kept as stored; the round-trip test
        // expects 7 back, not a flag reduced to 1.
        wing.controller.nFourth = 7;
        wing.strBody = "WingBody" + std::to_string(i);
        wing.strNode = "WingNode" + std::to_string(i);
        wing.fArea = 2.5f + f;
        wing.fFlapArea = 0.5f + f;
        wing.fSpare = -1.0f - f;
        info.wings.push_back(wing);
        formats::PhyNodeAnimatorRecord animator;
        animator.controller.rate = {0, 0, 30 + f};
        animator.controller.nKind = 2;
        animator.controller.nUseRate2 = 1;
        animator.strSeat = "Seat" + std::to_string(i);
        animator.strPart = "Part" + std::to_string(i);
        animator.strNode = "Node" + std::to_string(i);
        animator.strFourth = "Fourth" + std::to_string(i);
        info.animators.push_back(animator);
        formats::PhyThrusterRecord thruster;
        thruster.strBody = "ThrusterBody" + std::to_string(i);
        thruster.strNode = "ThrusterNode" + std::to_string(i);
        thruster.fMin = -3.0f - f;
        thruster.fMax = 4.0f + f;
        thruster.fRise = 5.5f;
        thruster.fFall = 6.5f;
        // Record 0 gets 0 and record 1 gets 1, so both states of the flag are covered.
        thruster.nUnderwaterOnly = static_cast<std::uint8_t>(i);
        thruster.nKind = 5 + i;
        info.thrusters.push_back(thruster);
    }
    return info;
}

// The block is written alone, with no part set in front, so its first byte is at stream position
// 0.
std::vector<std::uint8_t> InfoBytes(const PhyInfoRecord& info) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyInfo(out, info);
    return out;
}

// The stream is closed on return, so this suits tests that need only the result and the reason.
// Tests that also check the stream position keep their own CMemoryStream.
bool ReadInfo(const std::vector<std::uint8_t>& bytes, CPhysicInfo& info, std::string& strReason) {
    phytest::CMemoryStream stream(bytes);
    return info.Read(stream.Get(), strReason);
}

// The scalar is compared with a newly constructed block, so the check follows the constructor if
// its default changes. The list pointers are dereferenced without a test: a refused read must
// leave them non-null and their lists empty.
bool IsAsConstructed(const CPhysicInfo& info) {
    const CPhysicInfo fresh;
    return info.m_nVersion == 0 && info.m_fKindScalar5 == fresh.m_fKindScalar5 && info.m_bodies.empty() &&
           info.m_seats.empty() && info.m_links.empty() && info.m_pFloaterList->Count() == 0 &&
           info.m_pActuatorList->Count() == 0 && info.m_pSeatMountList->Count() == 0 &&
           info.m_pEngineList->Count() == 0;
}

// The literal sizes pin the file layout, and the class constants must agree with them. With
// 256-byte names, a sphere is 2*256 + 3*4 = 524 bytes, a wing 68 + 2*256 + 3*4 = 592, a node
// animator 68 + 4*256 = 1092 and a thruster 2*256 + 4*4 + 1 + 4 = 533. The 68 is the controller
// block.
TEST(MountRecordsRead, TheWriterSizesMatchTheRecordSizes) {
    std::vector<std::uint8_t> out;
    // A default record still takes its full size, because names fill fixed-width fields however
    // short they are.
    formats::AppendPhySphere(out, {});
    EXPECT_EQ(out.size(), 524u);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(CBuoyancySphere::kRecordBytes));
    // The append functions add to the end, so the buffer is emptied to measure one record at a
    // time.
    out.clear();
    formats::AppendPhyWing(out, {});
    EXPECT_EQ(out.size(), 592u);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(CUnitWing::kRecordBytes));
    out.clear();
    formats::AppendPhyNodeAnimator(out, {});
    EXPECT_EQ(out.size(), 1092u);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(CUnitNodeAnimator::kRecordBytes));
    out.clear();
    formats::AppendPhyThruster(out, {});
    EXPECT_EQ(out.size(), 533u);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(CUnitThruster::kRecordBytes));
    // The controller block's flags follow the kind in the file's order.
    out.clear();
    formats::PhyControllerBlock block;
    // Four different bytes make the byte order visible: 0x01020304 must be stored low byte first,
    // as 4, 3, 2, 1.
    block.nKind = 0x01020304;
    block.nVelocityMode = 11;
    block.nUseRate2 = 22;
    block.nFree = 33;
    block.nFourth = 44;
    formats::AppendPhyControllerBlock(out, block);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(CUnitController::kBlockBytes));
    // The first 60 bytes are the five vectors of three 4-byte floats. The last 8 are the kind in
    // four bytes and then one byte for each flag.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 60, out.end()),
              (std::vector<std::uint8_t>{4, 3, 2, 1, 11, 22, 33, 44}));
}

TEST(MountRecordsRead, EveryFieldOfEveryKindRoundTripsInVersionsThreeAndFour) {
    for (int nVersion : {3, 4}) {
        SCOPED_TRACE(nVersion);
        const PhyInfoRecord record = MountInfo(nVersion);
        const std::vector<std::uint8_t> bytes = InfoBytes(record);
        // The stream is held here rather than in ReadInfo, because its position is checked after
        // the read.
        phytest::CMemoryStream stream(bytes);
        CPhysicInfo info;
        std::string strReason;
        ASSERT_TRUE(info.Read(stream.Get(), strReason)) << strReason;
        // Ending exactly at the block's size shows that no list was skipped and nothing was read
        // twice or left over.
        EXPECT_EQ(stream.Position(), static_cast<long>(bytes.size()));
        // These counts are asserted rather than expected because the loop dereferences Get(i),
        // which gives null for an index past the end.
        ASSERT_EQ(info.m_pFloaterList->Count(), 2);
        ASSERT_EQ(info.m_pActuatorList->Count(), 2);
        ASSERT_EQ(info.m_pSeatMountList->Count(), 2);
        ASSERT_EQ(info.m_pEngineList->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const float f = static_cast<float>(i);
            const CBuoyancySphere& sphere = *info.m_pFloaterList->Get(i);
            EXPECT_EQ(sphere.m_szBodyName, "SphereBody" + std::to_string(i));
            EXPECT_EQ(sphere.m_szNodeName, "SphereNode" + std::to_string(i));
            EXPECT_EQ(sphere.m_fRadius, 0.5f + f);
            EXPECT_EQ(sphere.m_fDrag, 0.25f + f);
            EXPECT_EQ(sphere.m_fDensity, 1.5f + f);
            // The radius sets the reference volume pi*r^3 and the area pi*r^2.
            EXPECT_FLOAT_EQ(sphere.m_fRefVolume, 3.1415927f * std::pow(0.5f + f, 3.0f));
            // For radius 0.5 this is about 0.785 and the volume above about 0.393; for radius 1.5
            // they are about 7.07 and 10.6. The comparison allows a few units of rounding, since
            // the products may be formed in another order.
            EXPECT_FLOAT_EQ(sphere.m_fArea, 3.1415927f * (0.5f + f) * (0.5f + f));
            // The back pointer must name the list this block holds after the read. A pointer to a
            // temporary list used while reading would fail here.
            EXPECT_EQ(sphere.m_pSet, info.m_pFloaterList.get());
            // Reading brings in only the body's name; the pointer stays null until something binds
            // it.
            EXPECT_EQ(sphere.m_body, nullptr);

            const CUnitWing& wing = *info.m_pActuatorList->Get(i);
            // The checks on the vectors pick different components, so a shifted or swapped vector
            // shows up without comparing all fifteen floats.
            EXPECT_EQ(wing.m_min[0], -1 - f);
            EXPECT_EQ(wing.m_max[2], 3.0f);
            EXPECT_EQ(wing.m_rate[1], 5 + f);
            EXPECT_EQ(wing.m_rate2[2], 9 + f);
            EXPECT_EQ(wing.m_maxVelocity[0], 10.0f);
            EXPECT_EQ(wing.m_kind, 3 + i);
            EXPECT_EQ(wing.m_bVelocityMode, 1);
            EXPECT_EQ(wing.m_bUseRate2, 0);
            EXPECT_EQ(wing.m_bFree, 1);
            EXPECT_EQ(wing.m_bFlag4, 7);
            EXPECT_EQ(wing.m_szBodyName, "WingBody" + std::to_string(i));
            EXPECT_EQ(wing.m_szNodeName, "WingNode" + std::to_string(i));
            EXPECT_EQ(wing.m_fArea, 2.5f + f);
            EXPECT_EQ(wing.m_fFlapArea, 0.5f + f);
            EXPECT_EQ(wing.m_fSpare, -1.0f - f);
            EXPECT_EQ(wing.m_localFrame[0], 1.0f);  // identity until bound
            // Elements 0 and 15 are the first and last on the diagonal of the 4x4 matrix.
            EXPECT_EQ(wing.m_localFrame[15], 1.0f);

            const CUnitNodeAnimator& animator = *info.m_pSeatMountList->Get(i);
            EXPECT_EQ(animator.m_rate[2], 30 + f);
            EXPECT_EQ(animator.m_kind, 2);
            EXPECT_EQ(animator.m_bUseRate2, 1);
            EXPECT_EQ(animator.m_szSeatName, "Seat" + std::to_string(i));
            EXPECT_EQ(animator.m_szPartName, "Part" + std::to_string(i));
            EXPECT_EQ(animator.m_szNodeName, "Node" + std::to_string(i));
            EXPECT_EQ(animator.m_szSpareName, "Fourth" + std::to_string(i));
            // The record holds names, not indices. Both indices must still be -1 after the read,
            // which keeps an unresolved one apart from a valid index 0.
            EXPECT_EQ(animator.m_nSeat, -1);
            EXPECT_EQ(animator.m_nThirdPersonNode, -1);

            const CUnitThruster& thruster = *info.m_pEngineList->Get(i);
            EXPECT_EQ(thruster.m_szBodyName, "ThrusterBody" + std::to_string(i));
            EXPECT_EQ(thruster.m_szNodeName, "ThrusterNode" + std::to_string(i));
            EXPECT_EQ(thruster.m_min, -3.0f - f);
            EXPECT_EQ(thruster.m_max, 4.0f + f);
            EXPECT_EQ(thruster.m_rise, 5.5f);
            EXPECT_EQ(thruster.m_fall, 6.5f);
            EXPECT_EQ(thruster.m_bUnderwaterOnly, i);
            EXPECT_EQ(thruster.m_kind, 5 + i);
            // This value does not come from the record and must start at 0.
            EXPECT_EQ(thruster.m_value, 0.0f);
        }
        // Both ends are tried: 2 is the first index past a list of two, and -1 lies before it.
        // Each gives null instead of an out-of-range access.
        EXPECT_EQ(info.m_pFloaterList->Get(2), nullptr);
        EXPECT_EQ(info.m_pEngineList->Get(-1), nullptr);
    }
}

// The source record carries two mounts of each kind even here, so the empty lists come from the
// version rather than from an empty sample.
TEST(MountRecordsRead, VersionsBeforeThreeHaveNoMountLists) {
    PhyInfoRecord record = MountInfo(2);
    CPhysicInfo info;
    std::string strReason;
    const std::vector<std::uint8_t> bytes = InfoBytes(record);
    phytest::CMemoryStream stream(bytes);
    ASSERT_TRUE(info.Read(stream.Get(), strReason)) << strReason;
    EXPECT_EQ(info.m_pFloaterList->Count() + info.m_pActuatorList->Count() + info.m_pSeatMountList->Count() +
                  info.m_pEngineList->Count(),
              0);
}

// The cuts start where the mount lists do, so this test is about the lists alone. They take 16 + 2
// * (524 + 592 + 1092 + 533) = 5498 bytes, which gives 5498 cuts for each version.
TEST(MountRecordsRead, EveryCutOfTheListsIsRefusedAndLeavesTheBlockAsConstructed) {
    for (int nVersion : {3, 4}) {
        const std::vector<std::uint8_t> bytes = InfoBytes(MountInfo(nVersion));
        // A sample without mounts ends in four 4-byte counts, so stepping back 16 bytes from its
        // end gives the offset of the first list count. The offset holds for MountInfo too,
        // because that block is the same up to this point.
        const std::size_t nListsStart = InfoBytes(phytest::SampleInfo(nVersion)).size() - 16;
        // The first cut removes even the first count and the last removes a single byte. The whole
        // block is left out because it reads successfully.
        for (std::size_t nCut = nListsStart; nCut < bytes.size(); ++nCut) {
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(nCut));
            CPhysicInfo info;
            std::string strReason;
            // An assert stops at the first bad cut, which keeps one fault from printing thousands
            // of failures.
            ASSERT_FALSE(ReadInfo(cut, info, strReason)) << nVersion << " cut at " << nCut;
            ASSERT_NE(strReason.find("at byte"), std::string::npos) << strReason;
            // Later cuts fall after whole lists have been read, so this also shows that lists
            // already parsed are not left in the block.
            ASSERT_TRUE(IsAsConstructed(info)) << nVersion << " cut at " << nCut;
        }
    }
}

TEST(MountRecordsRead, BadCountsAndValuesAreRefusedWithTheirField) {
    // The damage is applied to the record before it is written, and the reason must then contain
    // both the field and the kind of fault.
    struct Case {
        const char* szName;
        std::function<void(PhyInfoRecord&)> damage;
        const char* szField;
        const char* szWhat;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Each list's count one more than the bytes left after it can hold.
    const auto past = [](int nList) {
        // nList is copied into the returned function, which runs only after the call to past has
        // ended.
        return [nList](PhyInfoRecord& i) {
            const std::size_t sizes[4] = {i.spheres.size() * formats::kPhySphereBytes,
                                          i.wings.size() * formats::kPhyWingBytes,
                                          i.animators.size() * formats::kPhyNodeAnimatorBytes,
                                          i.thrusters.size() * formats::kPhyThrusterBytes};
            const std::size_t record[4] = {formats::kPhySphereBytes, formats::kPhyWingBytes,
                                           formats::kPhyNodeAnimatorBytes, formats::kPhyThrusterBytes};
            // After the count of list nList come the counts of the later lists, 4 bytes each, and
            // then the records from nList on are added. For list 0 that is 12 + 5482 = 5494 bytes.
            std::size_t nLeft = 4 * static_cast<std::size_t>(3 - nList);
            for (int k = nList; k < 4; ++k) nLeft += sizes[k];
            // The division rounds down, so adding one gives the smallest count that cannot fit:
            // 5494 / 524 is 10, so 11 spheres are claimed. For the last list, 1066 / 533 is 2, so
            // 3 thrusters are claimed.
            i.mountCountFields[static_cast<std::size_t>(nList)] =
                static_cast<std::int32_t>(nLeft / record[nList] + 1);
        };
    };
    // The order must match mountCountFields and the two size arrays above, since one index selects
    // from all of them.
    const char* lists[4] = {"FloaterList count", "ActuatorList count", "SeatMountList count",
                            "EngineList count"};
    std::vector<Case> cases;
    for (int n = 0; n < 4; ++n) {
        // The lambdas capture this copy by value because they run after the loop has finished.
        const auto index = static_cast<std::size_t>(n);
        cases.push_back(
            {"count -1", [index](auto& i) { i.mountCountFields[index] = -1; }, lists[n], "negative"});
        // INT32_MAX records of this size overflow a 32-bit byte count, so the refusal has to come
        // from a limit that cannot wrap and before storage is reserved for them.
        cases.push_back({"count huge", [index](auto& i) { i.mountCountFields[index] = INT32_MAX; }, lists[n],
                         "bytes left"});
        cases.push_back({"count past the file", past(n), lists[n], ""});
    }
    // Some cases damage record 0 and others record 1, so a fault is also met after a good record
    // of the same kind. A NaN radius must be reported as not finite, although a test for "not
    // above 0" could catch it too, so the finite check has to decide first.
    const Case values[] = {
        {"sphere radius 0", [](auto& i) { i.spheres[1].fRadius = 0.0f; }, "sphere radius", "not above 0"},
        {"sphere radius -1", [](auto& i) { i.spheres[0].fRadius = -1.0f; }, "sphere radius", "not above 0"},
        {"sphere radius NaN", [=](auto& i) { i.spheres[0].fRadius = kNaN; }, "sphere radius", "finite"},
        {"sphere density -0.5", [](auto& i) { i.spheres[0].fDensity = -0.5f; }, "sphere density", "below 0"},
        {"sphere density inf", [=](auto& i) { i.spheres[1].fDensity = kInf; }, "sphere", "finite"},
        {"sphere drag NaN", [=](auto& i) { i.spheres[1].fDrag = kNaN; }, "sphere", "finite"},
        {"wing rate NaN", [=](auto& i) { i.wings[0].controller.rate[1] = kNaN; }, "controller rate",
         "finite"},
        {"wing limit -inf", [=](auto& i) { i.wings[1].controller.min[0] = -kInf; }, "controller min",
         "finite"},
        {"wing max velocity inf", [=](auto& i) { i.wings[1].controller.maxVelocity[2] = kInf; },
         "controller max velocity", "finite"},
        {"wing area NaN", [=](auto& i) { i.wings[0].fArea = kNaN; }, "wing areas", "finite"},
        {"wing flap area inf", [=](auto& i) { i.wings[1].fFlapArea = kInf; }, "wing areas", "finite"},
        {"animator rate2 NaN", [=](auto& i) { i.animators[1].controller.rate2[0] = kNaN; },
         "controller rate2", "finite"},
        {"animator limit inf", [=](auto& i) { i.animators[0].controller.max[2] = kInf; }, "controller max",
         "finite"},
        {"thruster max inf", [=](auto& i) { i.thrusters[0].fMax = kInf; }, "thruster limits", "finite"},
        {"thruster rise NaN", [=](auto& i) { i.thrusters[1].fRise = kNaN; }, "thruster limits", "finite"},
    };
    cases.insert(cases.end(), std::begin(values), std::end(values));
    for (int nVersion : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.szName) + " version " + std::to_string(nVersion));
            // Each case starts from a new record, so damage from one case cannot hide or cause the
            // failure of the next.
            PhyInfoRecord record = MountInfo(nVersion);
            c.damage(record);
            CPhysicInfo info;
            std::string strReason;
            // Expectations rather than asserts let the remaining cases run when one fails.
            EXPECT_FALSE(ReadInfo(InfoBytes(record), info, strReason));
            EXPECT_NE(strReason.find(c.szField), std::string::npos) << strReason;
            EXPECT_NE(strReason.find(c.szWhat), std::string::npos) << strReason;
            EXPECT_NE(strReason.find("at byte"), std::string::npos) << strReason;
            EXPECT_TRUE(IsAsConstructed(info));
        }
    }
}

// A name that fills its field leaves no room for a zero byte. The reader must keep the first 255
// characters, end them itself and still step over all 256 bytes.
TEST(MountRecordsRead, LongNamesAreCutInsideTheirFieldAndTheFieldsAfterThemStillRead) {
    PhyInfoRecord record = MountInfo(4);
    // 256 characters is the full width of the field, so the text has no terminator in the file.
    record.spheres[0].strNode = std::string(256, 'S');
    record.wings[0].strBody = std::string(256, 'W');
    record.animators[1].strFourth = std::string(256, 'A');
    record.thrusters[1].strNode = std::string(256, 'T');
    CPhysicInfo info;
    std::string strReason;
    ASSERT_TRUE(ReadInfo(InfoBytes(record), info, strReason)) << strReason;
    EXPECT_EQ(std::string(info.m_pFloaterList->Get(0)->m_szNodeName), std::string(255, 'S'));
    // The sphere's radius still reads as 0.5, so cutting the node name did not move the later
    // offsets.
    EXPECT_EQ(info.m_pFloaterList->Get(0)->m_fRadius, 0.5f);
    EXPECT_EQ(std::string(info.m_pActuatorList->Get(0)->m_szBodyName), std::string(255, 'W'));
    // The node name is a separate field; if the long body name ran on into it, this would not be
    // WingNode0.
    EXPECT_EQ(std::string(info.m_pActuatorList->Get(0)->m_szNodeName), "WingNode0");
    EXPECT_EQ(std::string(info.m_pSeatMountList->Get(1)->m_szSpareName), std::string(255, 'A'));
    EXPECT_EQ(std::string(info.m_pEngineList->Get(1)->m_szNodeName), std::string(255, 'T'));
    // Record 1 has a minimum of -3 - 1 = -4 and a kind of 5 + 1 = 6, so both also show that the
    // right record was reached.
    EXPECT_EQ(info.m_pEngineList->Get(1)->m_min, -4.0f);
    EXPECT_EQ(info.m_pEngineList->Get(1)->m_kind, 6);
}

}  // namespace
