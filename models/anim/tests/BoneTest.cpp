// Bones and links: stored records round-trip, the inverse bind pose, copies and export nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "models/anim/MeshBone.h"
#include "models/anim/tests/RecordStream.h"
#include "models/mesh/AseRecords.h"
#include "tools/kvcontent/formats/AnimWriter.h"

using anim_test::CRecordStream;

namespace {

// The matrix lists rows with the translation in the last one, so elements 12 to 14 hold 5, 6, 7.
// Position, rotation and scale describe the same pose: half of the quarter turn is 45 degrees,
// whose sine and cosine are both about 0.70710677.
formats::BoneRecordDesc SampleBone() {
    formats::BoneRecordDesc bone;
    bone.channel = 3;
    bone.name = "Bip01 Spine";
    bone.parentName = "Bip01 Pelvis";
    // A quarter turn about z, scaled by 2, moved to (5, 6, 7).
    bone.bindMatrix = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    bone.matrix = bone.bindMatrix;
    bone.bindLocalMatrix = bone.bindMatrix;
    bone.position = {5, 6, 7};
    bone.rotation = {0, 0, 0.70710677f, 0.70710677f};
    bone.scale = {2, 2, 2};
    return bone;
}

void ExpectIdentity(const CMatrix4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
}

TEST(MeshBone, RecordRoundTripsAndInvertsTheBindPose) {
    std::vector<std::uint8_t> bytes;
    formats::AppendBoneRecord(bytes, SampleBone());
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kBoneRecordSize));
    // With a byte left over, the position check below shows that Read stops at the record's end
    // and does not run into the next record.
    bytes.push_back(0xAB);  // the next record's first byte
    CRecordStream in(bytes);
    CMeshBone bone;
    ASSERT_TRUE(bone.Read(in.File()));
    EXPECT_EQ(in.Position(), kBoneRecordSize);
    EXPECT_EQ(bone.m_nChannel, 3);
    EXPECT_STREQ(bone.m_szName, "Bip01 Spine");
    EXPECT_STREQ(bone.m_szParentName, "Bip01 Pelvis");
    EXPECT_EQ(bone.m_BindMatrix.m[3][1], 6.0f);
    EXPECT_EQ(bone.m_qRotation.w, 0.70710677f);
    EXPECT_EQ(bone.m_vScale.z, 2.0f);
    // The bind matrix scales by 2 as well as turning and moving, so a mere transpose with a
    // negated translation would not give the identity here.
    ExpectIdentity(bone.m_InverseBindMatrix.Multiply(bone.m_BindMatrix));
}

TEST(MeshBone, ShortOrDamagedRecordsAreRefused) {
    std::vector<std::uint8_t> good;
    formats::AppendBoneRecord(good, SampleBone());
    // The cuts leave nothing, only the four bytes before the name, the whole name (bytes 4 to 131)
    // with part of what follows, and all but the last byte. The name must stay empty even where
    // its bytes were complete, so Read may not fill the bone as it goes.
    for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{200}, good.size() - 1}) {
        CRecordStream in(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        CMeshBone bone;
        EXPECT_FALSE(bone.Read(in.File())) << cut;
        EXPECT_STREQ(bone.m_szName, "") << cut;
    }
    // The record keeps its full length and its other bytes, so the name alone causes the refusal.
    std::vector<std::uint8_t> unterminated = good;
    std::memset(unterminated.data() + 4, 'x', 128);  // a name of 128 non-zero bytes
    CRecordStream in(unterminated);
    CMeshBone bone;
    EXPECT_FALSE(bone.Read(in.File()));
    EXPECT_FALSE(bone.Read(nullptr));
}

TEST(MeshBone, CopyLeavesTheHitVolumeAlone) {
    CMeshBone source;
    std::strcpy(source.m_szName, "Head");
    source.m_vHitExtents = CVector3(1, 2, 3);
    // The bind matrix is changed directly and the source's inverse is left as it was, so the -4
    // expected in the copy has to come from CopyFrom deriving the inverse itself.
    source.m_BindMatrix.m[3][0] = 4.0f;
    CMeshBone copy;
    ASSERT_TRUE(copy.CopyFrom(&source));
    EXPECT_STREQ(copy.m_szName, "Head");
    EXPECT_EQ(copy.m_vHitExtents.x, 0.0f);  // a new bone has no hit volume and gets none
    EXPECT_NEAR(copy.m_InverseBindMatrix.m[3][0], -4.0f, 1e-6f);
    EXPECT_FALSE(copy.CopyFrom(nullptr));
}

TEST(MeshBone, FromAseTakesTheGeneralInverseAndMendsAZeroAxis) {
    AseNode node;
    AseCopyName(node.m_szName, kAseNameSize, "Turret");
    AseCopyName(node.m_szParentName, kAseNameSize, "Hull");
    node.m_fRotationAngle = 0.5f;  // the axis stays (0, 0, 0): it becomes x
    node.m_vScale = CVector3(1, 1, 1);
    node.m_vPosition = CVector3(1, 2, 3);
    // A world matrix with a projective column: only the general inverse undoes it.
    node.m_WorldMatrix.m[0][3] = 0.25f;
    node.m_WorldMatrix.m[3][0] = 2.0f;
    CMeshBone bone;
    ASSERT_TRUE(bone.FromAse(&node));
    EXPECT_STREQ(bone.m_szParentName, "Hull");
    ExpectIdentity(bone.m_InverseBindMatrix.Multiply(bone.m_BindMatrix));
    // A turn by 0.5 about x has the half angle 0.25, hence x = sin 0.25 and w = cos 0.25.
    EXPECT_NEAR(bone.m_qRotation.x, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(bone.m_qRotation.w, std::cos(0.25f), 1e-6f);
    CMatrix4 turn;
    turn.SetRotationAxis(CVector3(1, 0, 0), 0.5f);
    // With a scale of 1 the upper 3x3 is the bare rotation. The position (1, 2, 3) goes to row 3,
    // so column 2 of that row holds 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(bone.m_BindLocalMatrix.m[r][c], turn.m[r][c], 1e-6f);
    EXPECT_EQ(bone.m_BindLocalMatrix.m[3][2], 3.0f);
    EXPECT_FALSE(bone.FromAse(nullptr));
}

TEST(MeshLink, RecordRoundTripsAndCopies) {
    formats::LinkRecordDesc desc;
    desc.name = "Muzzle";
    desc.parentName = "Gun";
    desc.localMatrix[12] = 9.0f;
    desc.rotation = {0, 1, 0, 0};
    std::vector<std::uint8_t> bytes;
    formats::AppendLinkRecord(bytes, desc);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kLinkRecordSize));
    CRecordStream in(bytes);
    CMeshLink link;
    // Set beforehand so that an index overwritten by Read would show; the copy further down does
    // not take this 4 over either.
    link.m_nBoneIndex = 4;
    ASSERT_TRUE(link.Read(in.File()));
    EXPECT_EQ(link.m_nBoneIndex, 4);  // set by the owner, not stored
    EXPECT_STREQ(link.m_szName, "Muzzle");
    EXPECT_EQ(link.m_LocalMatrix.m[3][0], 9.0f);
    EXPECT_EQ(link.m_qRotation.y, 1.0f);
    CMeshLink copy;
    ASSERT_TRUE(copy.CopyFrom(&link));
    EXPECT_EQ(copy.m_nBoneIndex, -1);
    EXPECT_EQ(copy.m_LocalMatrix.m[3][0], 9.0f);
    CRecordStream shortIn(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
    CMeshLink damaged;
    EXPECT_FALSE(damaged.Read(shortIn.File()));
}

}  // namespace
