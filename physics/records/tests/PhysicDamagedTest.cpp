// Damaged ".phy" files: each is refused with a reason and leaves the records as they were.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "physics/records/tests/PhyTestFiles.h"

namespace {

using formats::PhyInfoRecord;
using formats::PhyPartSetRecord;

// Reads both blocks; true when both read. The reason of the failing block is returned.
bool ReadBoth(const std::vector<std::uint8_t>& bytes, CPhysicPartSet& set, CPhysicInfo& info,
              std::string& strReason) {
    phytest::CMemoryStream stream(bytes);
    // One stream serves both reads, so the info block is read from where the part set ended. If
    // the set is refused, the info read is never tried and the info stays as constructed.
    if (!set.Read(stream.Get(), strReason)) return false;
    return info.Read(stream.Get(), strReason);
}

// The counts are stored apart from the vectors, so both are checked; a refused read must not leave
// one set and the other empty.
bool IsUntouched(const CPhysicPartSet& set) {
    return set.m_nMeshCount == 0 && set.m_nPartCount == 0 && set.m_nJointCount == 0 && set.m_meshes.empty() &&
           set.m_parts.empty() && set.m_joints.empty();
}

bool IsUntouched(const CPhysicInfo& info) {
    // Scalar defaults need not be 0, so they are compared with a new block instead of with
    // literals.
    const CPhysicInfo fresh;
    return info.m_nVersion == 0 && info.m_fSuspensionSpring == fresh.m_fSuspensionSpring &&
           info.m_fAirDrag == fresh.m_fAirDrag && info.m_fKindScalar5 == fresh.m_fKindScalar5 &&
           info.m_bodies.empty() && info.m_seats.empty() && info.m_links.empty() &&
           info.m_pFloaterList->Count() == 0;
}

// Versions 1 to 4 are each cut at every length from 0 to one byte short of the whole. Length 0 is
// an empty stream, which CMemoryStream can open thanks to its spare byte.
TEST(PhysicDamaged, EveryCutIsRefusedAndLeavesTheRecordsAsConstructed) {
    for (int nVersion = 1; nVersion <= 4; ++nVersion) {
        // The size of the part set alone marks where the info block begins in the combined bytes.
        const auto setBytes = phytest::Bytes(phytest::SamplePartSet());
        const auto bytes = phytest::Bytes(phytest::SamplePartSet(), phytest::SampleInfo(nVersion));
        for (std::size_t nCut = 0; nCut < bytes.size(); ++nCut) {
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(nCut));
            CPhysicPartSet set;
            CPhysicInfo info;
            std::string strReason;
            // The message gives the cut length, and the assert stops at the first one that reads
            // when it should not.
            ASSERT_FALSE(ReadBoth(cut, set, info, strReason)) << "cut at " << nCut;
            ASSERT_NE(strReason.find("at byte"), std::string::npos) << strReason;
            // Below this length the part set itself is cut and must stay empty. From this length
            // on it is whole and reads normally, so only the info block is damaged; at exactly
            // this length the info block has no bytes at all.
            if (nCut < setBytes.size()) {
                ASSERT_TRUE(IsUntouched(set)) << "cut at " << nCut;
            }
            ASSERT_TRUE(IsUntouched(info)) << "cut at " << nCut;
        }
    }
}

// Each case damages one number in an otherwise valid pair of blocks, so the reason must name that
// number's field and not a later one.
TEST(PhysicDamaged, BadCountsAndIndicesAreRefusedWithTheirField) {
    struct Case {
        const char* szName;
        // The function receives both records, and most cases leave one of them unnamed because
        // they change only the other.
        std::function<void(PhyPartSetRecord&, PhyInfoRecord&)> damage;
        const char* szField;
        // True when the fault lies in the info block. The part set has then been read successfully
        // and is filled, so it cannot be expected to be empty.
        bool bInInfo;
    };
    // The largest 32-bit count overflows a 32-bit product with any record size above one byte, so
    // a plain multiplication could make it look small.
    const std::int32_t kHuge = INT32_MAX;
    // The index cases sit just outside the legal range. With one mesh, a part may use 0 or -1 for
    // none, so 1 and -2 are refused. With three parts, 3 is refused, and a joint's second part may
    // be -1 but not -2. A no-collision entry has no "none" value, so there even -1 is refused.
    const Case cases[] = {
        {"mesh count -1", [](auto& s, auto&) { s.nMeshCountField = -1; }, "mesh count", false},
        {"mesh count huge", [=](auto& s, auto&) { s.nMeshCountField = kHuge; }, "mesh count", false},
        {"mesh count past the file", [](auto& s, auto&) { s.nMeshCountField = 100; }, "mesh count", false},
        {"part count -1", [](auto& s, auto&) { s.nPartCountField = -1; }, "part count", false},
        {"part count huge", [=](auto& s, auto&) { s.nPartCountField = kHuge; }, "part count", false},
        {"part count past the file", [](auto& s, auto&) { s.nPartCountField = 30; }, "part count", false},
        {"joint count -1", [](auto& s, auto&) { s.nJointCountField = -1; }, "joint count", false},
        {"joint count huge", [=](auto& s, auto&) { s.nJointCountField = kHuge; }, "joint count", false},
        {"joint count past the file", [](auto& s, auto&) { s.nJointCountField = 90; }, "joint count", false},
        {"geom count -1", [](auto& s, auto&) { s.meshes[0].nGeomCountField = -1; }, "geom count", false},
        {"geom count huge", [=](auto& s, auto&) { s.meshes[0].nGeomCountField = kHuge; }, "geom count",
         false},
        {"geom count past the file", [](auto& s, auto&) { s.meshes[0].nGeomCountField = 40; }, "geom count",
         false},
        {"no-collision count -1", [](auto& s, auto&) { s.parts[1].nNoCollisionCountField = -1; },
         "no-collision count", false},
        {"no-collision count huge", [=](auto& s, auto&) { s.parts[1].nNoCollisionCountField = kHuge; },
         "no-collision count", false},
        {"no-collision count past the file", [](auto& s, auto&) { s.parts[2].nNoCollisionCountField = 2000; },
         "no-collision count", false},
        {"mesh index 1 of 1", [](auto& s, auto&) { s.parts[0].nMesh = 1; }, "part mesh index", false},
        {"mesh index -2", [](auto& s, auto&) { s.parts[0].nMesh = -2; }, "part mesh index", false},
        {"joint part 3 of 3", [](auto& s, auto&) { s.joints[0].nPart1 = 3; }, "joint part index", false},
        {"joint second part -2", [](auto& s, auto&) { s.joints[1].nPart2 = -2; }, "joint part index", false},
        {"no-collision index -1", [](auto& s, auto&) { s.parts[0].noCollision = {-1}; }, "no-collision index",
         false},
        {"no-collision index 3 of 3", [](auto& s, auto&) { s.parts[0].noCollision = {3}; },
         "no-collision index", false},
        {"body count -1", [](auto&, auto& i) { i.nBodyCountField = -1; }, "body count", true},
        {"body count huge", [=](auto&, auto& i) { i.nBodyCountField = kHuge; }, "body count", true},
        {"body count past the file", [](auto&, auto& i) { i.nBodyCountField = 40; }, "body count", true},
        {"seat count -1", [](auto&, auto& i) { i.nSeatCountField = -1; }, "seat count", true},
        {"seat count huge", [=](auto&, auto& i) { i.nSeatCountField = kHuge; }, "seat count", true},
        {"seat count past the file", [](auto&, auto& i) { i.nSeatCountField = 30; }, "seat count", true},
        {"link count -1", [](auto&, auto& i) { i.nLinkCountField = -1; }, "link count", true},
        {"link count huge", [=](auto&, auto& i) { i.nLinkCountField = kHuge; }, "link count", true},
        {"link count past the file", [](auto&, auto& i) { i.nLinkCountField = 2; }, "link count", true},
        {"muzzle count -1", [](auto&, auto& i) { i.bodies[0].weapons[1].nMuzzleCountField = -1; },
         "muzzle count", true},
        {"muzzle count huge", [=](auto&, auto& i) { i.bodies[0].weapons[0].nMuzzleCountField = kHuge; },
         "muzzle count", true},
        {"muzzle count past the file", [](auto&, auto& i) { i.bodies[1].weapons[0].nMuzzleCountField = 40; },
         "muzzle count", true},
        {"axis joint count -1", [](auto&, auto& i) { i.bodies[0].axes[0].nJointCountField = -1; },
         "axis joint count", true},
        {"axis joint count huge", [=](auto&, auto& i) { i.bodies[0].axes[1].nJointCountField = kHuge; },
         "axis joint count", true},
        {"axis joint count past the file",
         [](auto&, auto& i) { i.bodies[1].axes[1].nJointCountField = 2000; }, "axis joint count", true},
        {"version 3 with a floater",
         [](auto&, auto& i) {
             // The other cases use the version 4 sample; this one changes the text so that the
             // list check is also run for version 3.
             i.strVersionText = "PHYV0003";
             // One floater is claimed but none is written. Only the three later counts follow, 12
             // bytes, far less than the 524 a sphere needs.
             i.mountCountFields[0] = 1;
         },
         "FloaterList", true},
        {"version 4 with an engine", [](auto&, auto& i) { i.mountCountFields[3] = 1; }, "EngineList", true},
        {"version 4 with a seat mount -1", [](auto&, auto& i) { i.mountCountFields[2] = -1; },
         "SeatMountList", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // New samples for each case keep the damage from adding up across the table.
        PhyPartSetRecord setRecord = phytest::SamplePartSet();
        PhyInfoRecord infoRecord = phytest::SampleInfo(4);
        // The change is made before the bytes are built, so the writer puts the bad number at its
        // proper place in the file.
        c.damage(setRecord, infoRecord);
        CPhysicPartSet set;
        CPhysicInfo info;
        std::string strReason;
        EXPECT_FALSE(ReadBoth(phytest::Bytes(setRecord, infoRecord), set, info, strReason));
        // Only the field name is matched, which leaves the rest of the wording free to change.
        EXPECT_NE(strReason.find(c.szField), std::string::npos) << strReason;
        EXPECT_NE(strReason.find("at byte"), std::string::npos) << strReason;
        if (!c.bInInfo) {
            EXPECT_TRUE(IsUntouched(set));
        }
        // This holds for both groups: the info read was either never reached or was itself
        // refused.
        EXPECT_TRUE(IsUntouched(info));
    }
}

// Here the records are already filled when the bad read comes, so a reader that clears or
// overwrites its members before it has checked the whole block would fail.
TEST(PhysicDamaged, AFailedReadLeavesEarlierRecordsAsTheyWere) {
    CPhysicPartSet set;
    CPhysicInfo info;
    std::string strReason;
    ASSERT_TRUE(
        ReadBoth(phytest::Bytes(phytest::SamplePartSet(), phytest::SampleInfo(4)), set, info, strReason));
    PhyPartSetRecord badSet = phytest::SamplePartSet();
    // Only parts 0 to 2 exist, so 9 cannot be resolved to a part.
    badSet.joints[0].nPart2 = 9;
    PhyInfoRecord badInfo = phytest::SampleInfo(4);
    badInfo.nLinkCountField = -1;
    const auto setBytes = phytest::Bytes(badSet);
    phytest::CMemoryStream setStream(setBytes);
    // The reason argument is left out here, so the one-argument form of Read is used as well.
    EXPECT_FALSE(set.Read(setStream.Get()));
    EXPECT_EQ(set.m_nPartCount, 3);
    // Comparing addresses shows more than a count does: the joint must still point into this set's
    // own part storage, so the parts were neither replaced nor moved by the refused read.
    EXPECT_EQ(set.m_joints[0].m_pPart2, &set.m_parts[1]);
    // An empty part set is written as its three counts alone, 3 * 4 = 12 bytes, and the info block
    // follows.
    const auto infoBytes = phytest::Bytes(PhyPartSetRecord{}, badInfo);
    phytest::CMemoryStream infoStream(infoBytes);
    // Skipping those 12 bytes puts the stream at the start of the info block, since no part set is
    // read from it here.
    ASSERT_EQ(std::fseek(infoStream.Get(), 12, SEEK_SET), 0);
    EXPECT_FALSE(info.Read(infoStream.Get()));
    // The two bodies and one link come from the first, good read; the refused block had a link
    // count of -1.
    EXPECT_EQ(info.m_bodies.size(), 2u);
    EXPECT_EQ(info.m_links.size(), 1u);
}

// Two field widths are covered: 128 bytes for the names in the part set and for muzzles, and 256
// bytes for the other info names changed here. Each name fills its field, so the reader must keep
// one character less and add the zero byte itself.
TEST(PhysicDamaged, NamesWithoutAZeroByteAreCutInsideTheirField) {
    PhyPartSetRecord setRecord = phytest::SamplePartSet();
    // With 128 characters the field holds no zero byte, so a plain string copy would run on into
    // the bytes of the next field.
    setRecord.meshes[0].strName = std::string(128, 'M');
    setRecord.meshes[0].geoms[0].strName = std::string(128, 'G');
    setRecord.parts[0].strName = std::string(128, 'P');
    setRecord.parts[0].strName2 = std::string(128, 'Q');
    PhyInfoRecord infoRecord = phytest::SampleInfo(4);
    // The same step for the wider fields: 256 characters go in and 255 are expected back.
    infoRecord.bodies[0].strName = std::string(256, 'B');
    infoRecord.bodies[0].weapons[0].muzzles[0] = std::string(128, 'U');
    infoRecord.bodies[0].weapons[0].strRecoilNode = std::string(256, 'R');
    infoRecord.seats[1].seatNode = std::string(256, 'S');
    infoRecord.seats[1].strName = std::string(256, 'T');
    infoRecord.links[0].strNodeB = std::string(256, 'L');
    CPhysicPartSet set;
    CPhysicInfo info;
    std::string strReason;
    // A name without a terminator is not treated as damage, so both blocks must read; the checks
    // below depend on that and would otherwise index empty vectors.
    ASSERT_TRUE(ReadBoth(phytest::Bytes(setRecord, infoRecord), set, info, strReason)) << strReason;
    EXPECT_EQ(std::string(set.m_meshes[0].m_szName), std::string(127, 'M'));
    EXPECT_EQ(std::string(set.m_meshes[0].m_geoms[0].m_szName), std::string(127, 'G'));
    EXPECT_EQ(std::string(set.m_parts[0].m_szName), std::string(127, 'P'));
    EXPECT_EQ(std::string(set.m_parts[0].m_szName2), std::string(127, 'Q'));
    EXPECT_EQ(std::string(info.m_bodies[0]->m_szName), std::string(255, 'B'));
    // The muzzle name is held through a pointer rather than in a fixed array, so its own storage
    // also needs room for the added zero byte.
    EXPECT_EQ(std::string(info.m_bodies[0]->m_weapon[0].m_muzzleNodes[0].get()), std::string(127, 'U'));
    EXPECT_EQ(std::string(info.m_bodies[0]->m_weapon[0].m_szRecoilNode), std::string(255, 'R'));
    EXPECT_EQ(std::string(info.m_seats[1]->m_szSeatNode), std::string(255, 'S'));
    EXPECT_EQ(std::string(info.m_seats[1]->m_szName), std::string(255, 'T'));
    EXPECT_EQ(std::string(info.m_links[0]->m_szNodeB), std::string(255, 'L'));
    // The fields after the long names are still read from their offsets.
    EXPECT_EQ(set.m_parts[0].m_nValue2, 20);
    EXPECT_EQ(info.m_links[0]->m_nLinkFlag, 7);
}

}  // namespace
