// Key tracks: searches and sampling, stored controllers and motions, building from export nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "models/anim/MeshBone.h"
#include "models/anim/NodeAnimation.h"
#include "models/anim/NodeController.h"
#include "models/anim/tests/RecordStream.h"
#include "models/ase/AseModel.h"
#include "models/ase/tests/AseTestSupport.h"
#include "tools/kvcontent/formats/AnimWriter.h"
#include "tools/kvcontent/formats/AseWriter.h"

using anim_test::CRecordStream;

namespace {

// Keys at times 0, 1 and 2 with position x and scale y both at ten times the time, so the expected
// sample inside the track is 10 * t. The rotation track stays empty, which the searches expecting
// -1 rely on.
CNodeController ThreeKeys() {
    CNodeController controller;
    for (int i = 0; i < 3; ++i) {
        const float t = static_cast<float>(i);
        controller.m_PositionKeys.push_back({10.0f * t, 0, 0, t});
        controller.m_ScaleKeys.push_back({1, 10.0f * t, 1, t});
    }
    return controller;
}

TEST(NodeController, SamplesLinearlyAndClampsAtTheEnds) {
    const CNodeController controller = ThreeKeys();
    const struct {
        float t, x;
    } rows[] = {{-1.0f, 0.0f}, {0.0f, 0.0f},  {0.5f, 5.0f}, {1.0f, 10.0f},
                {1.5f, 15.0f}, {2.0f, 20.0f}, {5.0f, 20.0f}};
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(controller.GetPosition(row.t).x, row.x) << row.t;
        EXPECT_FLOAT_EQ(controller.GetScale(row.t).y, row.x) << row.t;
    }
    // Both searches return key 1 at time 1, so the stored value comes back without arithmetic and
    // can be compared exactly.
    EXPECT_EQ(controller.GetPosition(1.0f).x, 10.0f);  // an inner key exactly
    // Before the first key and after the last, both searches name the same end key, which is what
    // makes sampling clamp; at 0.5 they name the two keys to blend.
    EXPECT_EQ(controller.FindPrevPositionKey(-1.0f), 0);
    EXPECT_EQ(controller.FindNextPositionKey(-1.0f), 0);
    EXPECT_EQ(controller.FindPrevPositionKey(0.5f), 0);
    EXPECT_EQ(controller.FindNextPositionKey(0.5f), 1);
    EXPECT_EQ(controller.FindPrevPositionKey(5.0f), 2);
    EXPECT_EQ(controller.FindNextPositionKey(5.0f), 2);
    EXPECT_EQ(controller.FindPrevRotationKey(0.0f), -1);
    EXPECT_EQ(controller.FindNextRotationKey(0.0f), -1);
}

TEST(NodeController, OneKeyEqualTimesAndSlerp) {
    CNodeController controller;
    controller.m_PositionKeys = {{7, 8, 9, 0.3f}};
    for (float t : {-5.0f, 0.3f, 100.0f}) EXPECT_EQ(controller.GetPosition(t).y, 8.0f);
    // Two keys at one time: key p (the later) wins, never 0 / 0.
    controller.m_PositionKeys = {{0, 0, 0, 0.0f}, {1, 0, 0, 1.0f}, {2, 0, 0, 1.0f}, {3, 0, 0, 2.0f}};
    // The previous-key search stops at key 3, the first one later than 1, and gives 2. The
    // next-key search comes from the end, finds key 0 earlier than 1 and gives 1. The zero span
    // then selects key 2, whose x is 2.
    const CVector3 v = controller.GetPosition(1.0f);
    EXPECT_FALSE(std::isnan(v.x));
    EXPECT_EQ(v.x, 2.0f);
    // The pair is now the whole track: no key is later than 1, so p is 1, and none is earlier, so
    // n is 0.
    controller.m_PositionKeys = {{1, 0, 0, 1.0f}, {2, 0, 0, 1.0f}};
    EXPECT_EQ(controller.GetPosition(1.0f).x, 2.0f);
    // 0 and 90 degrees about y: 45 at half time.
    CQuaternion quarter;
    quarter.SetRotationAxis(CVector3(0, 1, 0), 1.5707964f);
    controller.m_RotationKeys = {{0, 0, 0, 1, 0.0f}, {quarter.x, quarter.y, quarter.z, quarter.w, 1.0f}};
    const CQuaternion half = controller.GetRotation(0.5f);
    // A 45 degree turn has a half angle of 22.5 degrees, 0.3926991 radians, whose sine and cosine
    // are the quaternion's y and w.
    EXPECT_NEAR(half.y, std::sin(0.3926991f), 1e-5f);
    EXPECT_NEAR(half.w, std::cos(0.3926991f), 1e-5f);
    // A second key at time 1 gives p = 2 and n = 1 there, so the rotation path must also return a
    // key rather than divide by the zero span.
    controller.m_RotationKeys.push_back({quarter.x, quarter.y, quarter.z, quarter.w, 1.0f});
    EXPECT_FALSE(std::isnan(controller.GetRotation(1.0f).w));
}

TEST(NodeController, CopyAppendsAndInitFromAsePinsBothFlags) {
    CNodeController controller = ThreeKeys();
    const CNodeController source = ThreeKeys();
    controller.CopyFrom(&source);
    EXPECT_EQ(controller.m_PositionKeys.size(), 6u);
    controller.CopyFrom(nullptr);

    AseNode node;
    AseCopyName(node.m_szName, kAseNameSize, std::string(100, 'n').c_str());
    node.m_vPosition = CVector3(1, 2, 3);
    node.m_vRotationAxis = CVector3(0, 0, 1);
    node.m_fRotationAngle = 0.5f;
    node.m_vScale = CVector3(2, 2, 2);
    CNodeController plain;
    plain.InitFromAse(&node, 0);
    EXPECT_EQ(std::strlen(plain.m_szName), 63u);
    EXPECT_TRUE(plain.m_PositionKeys.empty());
    EXPECT_TRUE(plain.m_RotationKeys.empty());
    EXPECT_TRUE(plain.m_ScaleKeys.empty());
    CNodeController filled;
    filled.InitFromAse(&node, 1);
    ASSERT_EQ(filled.m_PositionKeys.size(), 1u);
    ASSERT_EQ(filled.m_RotationKeys.size(), 1u);
    ASSERT_EQ(filled.m_ScaleKeys.size(), 1u);
    // A bone built from the same node must agree with the controller's static keys, so the pose is
    // the same whether a track was filled with one key or the bone's stored pose is used for an
    // empty track.
    CMeshBone bone;
    ASSERT_TRUE(bone.FromAse(&node));
    EXPECT_EQ(filled.GetPosition(0).y, bone.m_vPosition.y);
    EXPECT_EQ(filled.GetScale(0).x, bone.m_vScale.x);
    EXPECT_FLOAT_EQ(filled.GetRotation(0).z, bone.m_qRotation.z);
    EXPECT_FLOAT_EQ(filled.GetRotation(0).w, bone.m_qRotation.w);
    EXPECT_EQ(filled.m_fLength, 0.0f);
}

TEST(NodeController, DemoAnimNodeSamplesToItsDescription) {
    const formats::AseSceneDesc scene = formats::MakeDemoAnimNodeAse();
    CAseModel model;
    // The scene is written as text and parsed back, so the test follows the keys from the parser
    // through InitFromAse to the samples.
    ASSERT_EQ(ase_test::LoadText(formats::WriteAse(scene), model), 1);
    ASSERT_EQ(model.m_Nodes.size(), 1u);
    CNodeController controller;
    controller.InitFromAse(model.m_Nodes[0].get(), 0);
    EXPECT_NEAR(controller.m_fLength, 1.0f, 1e-6f);
    const auto& samples = scene.objects[0].positionSamples;
    // Position: the samples at 0, 15 and 30 frames.
    EXPECT_NEAR(controller.GetPosition(0.0f).x, samples.front().value[0], 1e-5f);
    EXPECT_NEAR(controller.GetPosition(0.5f).x, 6.0f, 1e-5f);
    EXPECT_NEAR(controller.GetPosition(1.0f).x, samples.back().value[0], 1e-5f);
    // Rotation: TCB keys of 0, +90 and +90 degrees about z accumulate to 0, 90 and 180.
    const float angles[] = {0.0f, 1.5707964f, 3.1415927f};
    const float times[] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // A quaternion and its negative are the same rotation, so signs are ignored. The half
        // angles are 0, 45 and 90 degrees: z goes from 0 over 0.7071 to 1 while w falls from 1 to
        // 0.
        const CQuaternion q = controller.GetRotation(times[i]);
        EXPECT_NEAR(std::fabs(q.z), std::sin(angles[i] / 2), 1e-5f) << i;
        EXPECT_NEAR(std::fabs(q.w), std::fabs(std::cos(angles[i] / 2)), 1e-5f) << i;
    }
    // Scale: 1 to 2 over the second.
    EXPECT_NEAR(controller.GetScale(0.0f).x, 1.0f, 1e-6f);
    EXPECT_NEAR(controller.GetScale(0.5f).x, 1.5f, 1e-6f);
    EXPECT_NEAR(controller.GetScale(1.0f).x, 2.0f, 1e-6f);
}

formats::MotionRecordDesc SampleMotion() {
    formats::MotionRecordDesc motion;
    motion.playMode = 2;
    motion.name = "run";
    motion.length = 1.5f;
    motion.speed = 1.25f;
    formats::ControllerRecordDesc a;
    a.name = "Bip01";
    a.length = 1.5f;
    a.positions = {{{0, 0, 0}, 0.0f}, {{1, 2, 3}, 1.5f}};
    a.rotations = {{{0, 0, 0, 1}, 0.0f}};
    a.scales = {{{1, 1, 1}, 0.0f}};
    formats::ControllerRecordDesc b = a;
    b.name = "Bip01 Spine";
    // The absent entry sits between present ones, so a reader that dropped it instead of keeping a
    // null would shift the last controller to index 2.
    motion.controllers = {a, b, std::nullopt, a};
    motion.values = {0.25f, 0.75f};
    return motion;
}

TEST(NodeAnimation, StoredMotionReadsWithAbsentControllers) {
    std::vector<std::uint8_t> bytes;
    formats::AppendMotionRecord(bytes, SampleMotion());
    CRecordStream in(bytes);
    CNodeAnimation motion;
    ASSERT_TRUE(motion.Read(in.File()));
    EXPECT_EQ(in.Position(), static_cast<long>(bytes.size()));
    EXPECT_EQ(motion.m_nPlayMode, 2);
    EXPECT_STREQ(motion.m_szName, "run");
    EXPECT_EQ(motion.m_fSpeed, 1.25f);
    ASSERT_EQ(motion.m_Controllers.size(), 4u);
    EXPECT_EQ(motion.m_Controllers[2], nullptr);
    ASSERT_NE(motion.m_Controllers[3], nullptr);
    EXPECT_STREQ(motion.m_Controllers[1]->m_szName, "Bip01 Spine");
    EXPECT_EQ(motion.m_Controllers[3]->GetPosition(1.5f).z, 3.0f);
    ASSERT_EQ(motion.m_Values.size(), 2u);
    EXPECT_EQ(motion.m_Values[1], 0.75f);

    CNodeAnimation copy;
    copy.CopyFrom(&motion);
    ASSERT_EQ(copy.m_Controllers.size(), 4u);
    EXPECT_EQ(copy.m_Controllers[2], nullptr);
    EXPECT_NE(copy.m_Controllers[0].get(), motion.m_Controllers[0].get());
    // CNodeController::CopyFrom appends, so 2 keys here show that it started from an empty
    // controller.
    EXPECT_EQ(copy.m_Controllers[0]->m_PositionKeys.size(), 2u);
    EXPECT_EQ(copy.m_Values, motion.m_Values);
}

TEST(NodeAnimation, EveryCutAndBadCountIsRefused) {
    std::vector<std::uint8_t> bytes;
    formats::AppendMotionRecord(bytes, SampleMotion());
    // Each proper prefix is tried, including those that end after complete controllers; the motion
    // must still hold none, because nothing is moved into it before the whole record is read.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CRecordStream in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        CNodeAnimation motion;
        EXPECT_FALSE(motion.Read(in.File())) << cut;
        EXPECT_TRUE(motion.m_Controllers.empty()) << cut;
    }
    // Key counts of -1, 2147483647 and 70000 in a controller's position track.
    for (std::int32_t count : {-1, std::numeric_limits<std::int32_t>::max(), 70000}) {
        // Built by hand as name, length and position count. Of the zero bytes added below, 70000
        // keys take 16 each and the last 8 serve as the rotation and scale counts, both 0, so with
        // a count of 70000 the record is otherwise complete.
        std::vector<std::uint8_t> controller;
        formats::AppendFixedName(controller, "Bone", 64);
        formats::AppendF32(controller, 1.0f);
        formats::AppendI32(controller, count);
        // Enough bytes for 70000 keys, so only the 16-bit limit refuses that one.
        controller.resize(controller.size() + 16u * 70000u + 8u, 0);
        CRecordStream in(controller);
        CNodeController read;
        EXPECT_FALSE(read.Read(in.File())) << count;
    }
    std::vector<std::uint8_t> motion;
    formats::AppendI32(motion, 0);
    formats::AppendFixedName(motion, "m", 128);
    formats::AppendF32(motion, 1.0f);
    formats::AppendF32(motion, 1.0f);
    // No bytes follow this count and each controller needs at least one, so it is refused before
    // the vector is resized to 2147483647 entries.
    formats::AppendI32(motion, std::numeric_limits<std::int32_t>::max());
    CRecordStream in(motion);
    CNodeAnimation read;
    EXPECT_FALSE(read.Read(in.File()));
    EXPECT_FALSE(read.Read(nullptr));
}

}  // namespace
