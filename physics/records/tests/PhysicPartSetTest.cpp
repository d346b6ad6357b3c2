// The part set read back from a file the writer made: counts, names, the pointers between
// records, the axes, and where the stream is left.
#include <gtest/gtest.h>
#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>
#include <string>

#include "physics/records/PhysicPartSet.h"
#include "physics/records/tests/PhyTestFiles.h"

namespace {

// Reads part sets produced by the record writer and checks what the reader builds from them. The
// first test goes through a real file and follows the links between meshes, parts and joints,
// which are stored as addresses inside the set's own arrays. The other two read from memory and
// cover the lookups by name, suffix and address. Names and numbers in the sample differ from
// record to record, so values that land in the wrong place are noticed.
TEST(PhysicPartSet, RoundTripThroughAFile) {
    platform::testing::TempInstallTree tree;
    const auto setBytes = phytest::Bytes(phytest::SamplePartSet());
    const auto allBytes = phytest::Bytes(phytest::SamplePartSet(), phytest::SampleInfo(4));
    // The string is built from a range, so zero bytes inside the data do not cut it short.
    ASSERT_TRUE(tree.WriteFile("Data/Tank.phy", std::string(allBytes.begin(), allBytes.end())));
    // Binary mode matters: in text mode Windows would translate line-end bytes and the offsets
    // would no longer match.
    FILE* pFile = kv_fopen((tree.WindowsRoot() + "\\Data\\Tank.phy").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    CPhysicPartSet set;
    std::string strReason;
    ASSERT_TRUE(set.Read(pFile, strReason)) << strReason;
    // The info block starts right where the part set ends.
    EXPECT_EQ(std::ftell(pFile), static_cast<long>(setBytes.size()));
    // Closed before the checks, which use only what the set holds in memory.
    std::fclose(pFile);

    // The three counts are asserted because the code below indexes these arrays directly.
    ASSERT_EQ(set.m_nMeshCount, 1);
    ASSERT_EQ(set.m_nPartCount, 3);
    ASSERT_EQ(set.m_nJointCount, 2);
    const CPhysicMeshInfo& mesh = set.m_meshes[0];
    EXPECT_STREQ(mesh.m_szName, "Hull_Mesh");
    ASSERT_EQ(mesh.m_nGeomCount, 2);
    // The name is written before the kind: a swapped read would give a garbage kind.
    EXPECT_STREQ(mesh.m_geoms[0].m_szName, "Hull_Sphere");
    EXPECT_EQ(mesh.m_geoms[0].m_nKind, 1);
    EXPECT_FLOAT_EQ(mesh.m_geoms[0].m_fRadius, 0.5f);
    EXPECT_FLOAT_EQ(mesh.m_geoms[0].m_fSize[2], 3.0f);
    EXPECT_STREQ(mesh.m_geoms[1].m_szName, "Hull_Capsule");
    EXPECT_EQ(mesh.m_geoms[1].m_nKind, 2);
    EXPECT_FLOAT_EQ(mesh.m_geoms[1].m_fLength, 3.5f);
    EXPECT_FLOAT_EQ(mesh.m_geoms[1].m_fMatrix[12], 7.0f);
    EXPECT_FLOAT_EQ(mesh.m_geoms[1].m_fMatrix[15], 1.0f);

    // The pointers compared below are addresses into m_parts, m_meshes and m_joints. They hold
    // only while those arrays are not resized or reallocated after the links are set.
    const CPhysicPartInfo* parts = set.m_parts.data();
    EXPECT_STREQ(parts[0].m_szName, "Tank_A");
    EXPECT_STREQ(parts[2].m_szName2, "Second_2");
    EXPECT_EQ(parts[1].m_nValue, 11);
    EXPECT_EQ(parts[1].m_nValue2, 21);
    EXPECT_FLOAT_EQ(parts[1].m_fB[1], 5.0f);
    EXPECT_FLOAT_EQ(parts[2].m_fC[2], 18.0f);
    EXPECT_FLOAT_EQ(parts[2].m_fMatrix[12], 102.0f);
    EXPECT_EQ(parts[0].m_pMesh, &set.m_meshes[0]);
    // A part without a mesh gets a null pointer, so users of m_pMesh have to check it.
    EXPECT_EQ(parts[2].m_pMesh, nullptr);
    ASSERT_EQ(parts[0].m_noCollision.size(), 1u);
    EXPECT_EQ(parts[0].m_noCollision[0], &parts[2]);
    EXPECT_TRUE(parts[1].m_noCollision.empty());
    // The unit code fills these later; they start as identity.
    for (const auto& matrix : parts[1].m_fUnitMatrix) {
        // Of the 16 entries, 0, 5, 10 and 15 form the diagonal of the 4x4 matrix.
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    }

    // Joint 0 joins 0 and 1, joint 1 has part 1 first and no second part.
    const CPhysicJointInfo& joint0 = set.m_joints[0];
    const CPhysicJointInfo& joint1 = set.m_joints[1];
    EXPECT_EQ(joint0.m_nWord[0], 4u);
    EXPECT_EQ(joint0.m_nWord[1], 1u);
    EXPECT_EQ(joint0.m_nWord[7], 7u);
    EXPECT_FLOAT_EQ(joint0.m_fPoint2[2], 6.0f);
    EXPECT_EQ(joint0.m_pPart1, &parts[0]);
    EXPECT_EQ(joint0.m_pPart2, &parts[1]);
    EXPECT_EQ(joint1.m_pPart1, &parts[1]);
    EXPECT_EQ(joint1.m_pPart2, nullptr);
    EXPECT_EQ(parts[0].m_pJoint, &joint0);
    EXPECT_EQ(parts[0].m_pJointPart, &parts[1]);
    // Part 1 is second in joint 0 and first in joint 1, and its pointer goes to joint 1: the link
    // belongs to the joint's first part. m_pJointPart is that joint's second part, here null
    // although m_pJoint is set.
    EXPECT_EQ(parts[1].m_pJoint, &joint1);
    EXPECT_EQ(parts[1].m_pJointPart, nullptr);
    EXPECT_EQ(parts[2].m_pJoint, nullptr);

    struct AxisCase {
        int nAxis;
        float x, y, z;
    };
    // The axes come back with length 1, for example 0.6 and 0.8 with 0.36 + 0.64 = 1. The very
    // short one is the exception, as scaling it would turn it into 1, 0, 0.
    const AxisCase axes[] = {{0, 0.6f, 0.0f, 0.8f}, {1, 0.0f, 1.0f, 0.0f}, {2, 0.0f, 0.0f, -1.0f},
                             {3, 1e-7f, 0.0f, 0.0f},  // shorter than 1e-6: kept as read
                             {4, 1.0f / std::sqrt(2.0f), 1.0f / std::sqrt(2.0f), 0.0f}};
    for (const AxisCase& c : axes) {
        SCOPED_TRACE(c.nAxis);
        EXPECT_NEAR(joint0.m_fAxis[c.nAxis][0], c.x, 1e-6f);
        EXPECT_NEAR(joint0.m_fAxis[c.nAxis][1], c.y, 1e-6f);
        EXPECT_NEAR(joint0.m_fAxis[c.nAxis][2], c.z, 1e-6f);
    }
    // Needed besides the loop, whose tolerance of 1e-6 would accept 0 in place of 1e-7.
    EXPECT_FLOAT_EQ(joint0.m_fAxis[3][0], 1e-7f);
}

TEST(PhysicPartSet, LookupsByNameSuffixAndAddress) {
    const auto bytes = phytest::Bytes(phytest::SamplePartSet());
    phytest::CMemoryStream stream(bytes);
    CPhysicPartSet set;
    ASSERT_TRUE(set.Read(stream.Get()));
    struct Case {
        const char* szName;
        int nFind;
        int nSuffix;
    };
    // FindPart compares the whole name, while the suffix search looks for the text after the
    // underscore inside the part names. "Other_A" therefore fails the first and succeeds in the
    // second, and a name without an underscore gives -1 in the suffix search.
    const Case cases[] = {
        {"Tank_B", 1, 1},   {"tank_b", 1, -1},  // FindPart ignores case; the suffix search does not
        {"TANK_C", 2, 2},  {"Other_A", -1, 0},  // "A" is first contained in Tank_A
        {"Tank_X", -1, -1}, {"NoUnderscore", -1, -1}, {"Tank", -1, -1},
        {"_", -1, 0},  // an empty suffix is contained in every name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(set.FindPart(c.szName), c.nFind);
        EXPECT_EQ(set.FindPartBySuffix(c.szName), c.nSuffix);
    }
    EXPECT_EQ(set.IndexOfPart(&set.m_parts[2]), 2);
    // Same content at another address: IndexOfPart goes by where the part lies, not by what it
    // holds.
    const CPhysicPartInfo foreign = set.m_parts[2];
    EXPECT_EQ(set.IndexOfPart(&foreign), -1);
    EXPECT_EQ(set.IndexOfPart(nullptr), -1);
}

TEST(PhysicPartSet, FindPartBySuffixTakesTheFirstPartContainingTheSuffix) {
    formats::PhyPartSetRecord record;
    // Two names contain "X", at index 1 and 2, so the result shows that the search runs from the
    // front and stops at the first hit.
    for (const char* szName : {"Body", "Track_Left_X", "Gun_X"}) {
        formats::PhyPartRecord part;
        part.strName = szName;
        record.parts.push_back(part);
    }
    const auto bytes = phytest::Bytes(record);
    phytest::CMemoryStream stream(bytes);
    CPhysicPartSet set;
    ASSERT_TRUE(set.Read(stream.Get()));
    EXPECT_EQ(set.FindPartBySuffix("Tank_X"), 1);
    EXPECT_EQ(set.FindPartBySuffix("Tank"), -1);
}

}  // namespace
