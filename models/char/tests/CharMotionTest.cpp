// Motion channels: starting motions with and without fades, advancing with wrap, hold and event
// bits per channel, and the poses they evaluate to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"

namespace {

using namespace char_test;

// Bone "A" on channel 0, bone "B" on channel 1. Motion m moves both bones' x from m.start to
// m.start + 10 over its length; its single event time is m.event.
struct MotionSpec {
    const char* name;
    int playMode;
    float start;
    float event;
};
constexpr MotionSpec kMotions[] = {{"loop95", 0, 0.0f, 0.95f},
                                   {"loop05", 0, 0.0f, 0.05f},
                                   {"loop50", 0, 0.0f, 0.5f},
                                   {"once", 1, 100.0f, 0.5f}};

formats::CharMeshDesc TwoChannels() {
    formats::CharMeshDesc desc;
    desc.channelCount = 1;
    desc.bones = {Bone("A", "", 0, {0, 0, 0}, {0, 0, 0}), Bone("B", "", 1, {0, 0, 0}, {0, 0, 0})};
    for (const MotionSpec& entry : kMotions) {
        formats::MotionRecordDesc motion;
        motion.name = entry.name;
        motion.playMode = entry.playMode;
        motion.length = 1.0f;
        motion.values = {entry.event};
        for (const char* bone : {"A", "B"}) {
            formats::ControllerRecordDesc controller;
            controller.name = bone;
            controller.length = 1.0f;
            controller.positions = {{{entry.start, 0, 0}, 0.0f}, {{entry.start + 10.0f, 0, 0}, 1.0f}};
            motion.controllers.push_back(controller);
        }
        desc.motions.push_back(motion);
    }
    return desc;
}

class CharMotion : public ::testing::Test {
protected:
    void SetUp() override {
        m_pMesh = MeshOf(TwoChannels());
        m_pModel = std::make_unique<CCharModelBase>(m_pMesh.get(), nullptr, nullptr, 16, 16);
    }
    int Advance(float fElapsed) {
        int nFlags = -1;
        EXPECT_EQ(m_pModel->AdvanceMotions(fElapsed, &nFlags), 0);
        return nFlags;
    }
    // Bone A's evaluated x after this frame's update.
    float PoseX() {
        EXPECT_EQ(m_pModel->Update(), 1);
        return m_pModel->m_BoneMatrices[0].m[3][0];
    }
    MotionChannel& Channel(int c) { return *m_pModel->m_Channels[static_cast<std::size_t>(c)]; }

    std::unique_ptr<CCharMesh> m_pMesh;
    std::unique_ptr<CCharModelBase> m_pModel;
};

TEST_F(CharMotion, InvalidIndicesChangeNothing) {
    EXPECT_EQ(m_pModel->m_Channels.size(), 2u);
    EXPECT_EQ(m_pModel->SetMotion(4, 0.0f, 0), -1);
    EXPECT_EQ(m_pModel->SetMotion(-1, 0.0f, 0), -1);
    EXPECT_EQ(m_pModel->SetMotion(0, 0.0f, 2), -1);
    EXPECT_EQ(Channel(0).current, nullptr);
    EXPECT_EQ(m_pModel->FindMotion("ONCE"), 3);
    EXPECT_EQ(m_pModel->FindMotion("walk"), -1);
}

TEST_F(CharMotion, BlendZeroSwitchesAtOnce) {
    ASSERT_EQ(m_pModel->SetMotion(0, 0.0f, -1), 1);
    (void)Advance(0.5f);
    EXPECT_NEAR(PoseX(), 5.0f, 1e-4f);
    ASSERT_EQ(m_pModel->SetMotion(3, 0.0f, 0), 1);
    EXPECT_EQ(Channel(0).next, nullptr);
    EXPECT_NEAR(PoseX(), 100.0f, 1e-4f);                            // the new motion at its time 0
    EXPECT_NEAR(m_pModel->m_BoneMatrices[1].m[3][0], 5.0f, 1e-4f);  // channel 1 kept its motion
}

TEST_F(CharMotion, PlayingMotionIsNotRestarted) {
    ASSERT_EQ(m_pModel->SetMotion(0, 0.0f, 0), 1);
    (void)Advance(0.3f);
    ASSERT_EQ(m_pModel->SetMotion(0, 0.25f, 0), 1);
    EXPECT_NEAR(Channel(0).time, 0.3f, 1e-6f);
    EXPECT_EQ(Channel(0).next, nullptr);

    ASSERT_EQ(m_pModel->SetMotion(3, 0.0f, 0), 1);
    (void)Advance(0.5f);
    ASSERT_EQ(m_pModel->SetMotion(3, 0.25f, 0), 1);  // not yet at its end
    EXPECT_NEAR(Channel(0).time, 0.5f, 1e-6f);
    EXPECT_EQ(Advance(0.6f), kMotionEndBit | kMotionEventBit);  // its event at 0.5 lies on the way
    EXPECT_EQ(Channel(0).time, 1.0f);                           // held on its last frame
    EXPECT_EQ(Advance(0.2f), 0);                                // the end is reported once
    ASSERT_EQ(m_pModel->SetMotion(3, 0.25f, 0), 1);             // past its end: restarts
    EXPECT_EQ(Channel(0).time, 0.0f);
    EXPECT_EQ(Channel(0).next, nullptr);
    EXPECT_EQ(Advance(1.1f), kMotionEndBit | kMotionEventBit);
    // Started again at once after its end, it reports its end and its event again.
    EXPECT_EQ(Advance(0.2f), 0);
    ASSERT_EQ(m_pModel->SetMotion(3, 0.0f, 0), 1);
    EXPECT_EQ(m_pModel->m_nEventCounts[0], 0);
    EXPECT_EQ(Advance(1.1f), kMotionEndBit | kMotionEventBit);
}

TEST_F(CharMotion, FadeLastsItsDurationThenStartsTheIncomingMotion) {
    ASSERT_EQ(m_pModel->SetMotion(0, 0.0f, 0), 1);
    (void)Advance(0.4f);
    EXPECT_NEAR(PoseX(), 4.0f, 1e-4f);
    ASSERT_EQ(m_pModel->SetMotion(3, 0.25f, 0), 1);
    ASSERT_EQ(m_pModel->SetMotion(3, 0.25f, 0), 1);  // already fading in: nothing changes
    const struct {
        float elapsed;
        bool fading;
        float x;
    } frames[] = {{0.1f, true, 4.0f * 0.6f + 100.0f * 0.4f},
                  {0.1f, true, 4.0f * 0.2f + 100.0f * 0.8f},
                  {0.1f, false, 100.0f}};
    for (const auto& frame : frames) {
        EXPECT_EQ(Advance(frame.elapsed), 0);
        EXPECT_EQ(Channel(0).next != nullptr, frame.fading);
        EXPECT_NEAR(PoseX(), frame.x, 1e-3f);
    }
    EXPECT_EQ(Channel(0).time, 0.0f);
    EXPECT_EQ(Channel(0).current, m_pModel->m_Motions[3].get());
}

TEST_F(CharMotion, FadeInterruptingAFadeStartsFromTheBlendedPose) {
    ASSERT_EQ(m_pModel->SetMotion(0, 0.0f, 0), 1);
    (void)Advance(0.4f);
    (void)PoseX();
    ASSERT_EQ(m_pModel->SetMotion(3, 0.25f, 0), 1);
    (void)Advance(0.1f);
    const float fBlended = PoseX();
    EXPECT_NEAR(fBlended, 42.4f, 1e-3f);
    ASSERT_EQ(m_pModel->SetMotion(1, 0.25f, 0), 1);
    (void)Advance(0.125f);
    EXPECT_NEAR(PoseX(), fBlended * 0.5f, 1e-3f);  // half way to loop05 at its time 0
}

TEST_F(CharMotion, WrapAndEventBitsPerChannel) {
    const struct {
        int motion0, motion1;
        int flags;
    } rows[] = {
        {0, 2, (kMotionEndBit | kMotionEventBit) | (kMotionEndBit << 1)},                      // 0.95 fires
        {1, 0, (kMotionEndBit | kMotionEventBit) | ((kMotionEndBit | kMotionEventBit) << 1)},  // 0.05 too
        {2, 1, kMotionEndBit | ((kMotionEndBit | kMotionEventBit) << 1)},                      // 0.5 does not
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.motion0 * 10 + row.motion1);
        SetUp();
        ASSERT_EQ(m_pModel->SetMotion(row.motion0, 0.0f, 0), 1);
        ASSERT_EQ(m_pModel->SetMotion(row.motion1, 0.0f, 1), 1);
        (void)Advance(0.9f);
        EXPECT_EQ(Advance(0.2f), row.flags);
        EXPECT_NEAR(Channel(0).time, 0.1f, 1e-5f);
        EXPECT_NEAR(Channel(1).time, 0.1f, 1e-5f);
        EXPECT_EQ(Advance(0.0f), 0);  // no time passes: no event
    }
}

// A derived model that turns bone A's local matrix before composition and sees the result.
class CTurningModel : public CCharModelBase {
public:
    using CCharModelBase::CCharModelBase;
    void AdjustPose() override { m_pMesh->m_Bones[0]->m_Matrix.m[3][1] += 7.0f; }
    void OnBonesUpdated() override { m_fSeenY = m_BoneMatrices[0].m[3][1]; }
    float m_fSeenY = 0.0f;
};

TEST_F(CharMotion, DerivedPoseHooks) {
    CTurningModel model(m_pMesh.get(), nullptr, nullptr, 16, 16);
    ASSERT_EQ(model.SetMotion(0, 0.0f, -1), 1);
    ASSERT_EQ(model.Update(), 1);
    EXPECT_EQ(model.m_BoneMatrices[0].m[3][1], 7.0f);
    EXPECT_EQ(model.m_fSeenY, 7.0f);
    EXPECT_EQ(model.m_BoneMatrices[1].m[3][1], 0.0f);
}

TEST(CharPose, TwoBoneChainSkinsLikeARowVectorComputation) {
    const float kAngle = 1.2f;
    const formats::CharMeshDesc desc = formats::MakeTwoBoneArm(kAngle);
    auto mesh = MeshOf(desc);
    CCharModelBase model(mesh.get(), nullptr, nullptr, 64, 256);
    ASSERT_EQ(model.SetNodeVisible(0, 1), 1);
    ASSERT_EQ(model.SetMotion(0, 0.0f, -1), 1);
    int nFlags = 0;
    (void)model.AdvanceMotions(1.0f, &nFlags);
    ASSERT_EQ(model.Update(), 1);
    // "Lower" sits at x = 1 and turns by kAngle; as a row-vector matrix the turn maps (x, y) to
    // (x c + y s, -x s + y c) in this mesh format's rotation sense.
    const float c = std::cos(kAngle), s = std::sin(kAngle);
    auto lower = [&](const formats::Float3& p) {
        return CVector3(p[0] * c + p[1] * s + 1.0f, -p[0] * s + p[1] * c, p[2]);
    };
    const auto& skin = desc.nodes[0].geometry.skin;
    const SkinVertex* pSkin = mesh->m_Nodes[0]->m_pSkin;
    for (std::size_t v = 0; v < skin.size(); ++v) {
        SCOPED_TRACE(v);
        CVector3 want;
        for (const auto& influence : skin[v].influences) {
            const CVector3 p =
                influence.bone == "Lower"
                    ? lower(influence.position)
                    : CVector3(influence.position[0], influence.position[1], influence.position[2]);
            want = skin[v].kind == 0 ? p : want.Add(p.Scale(influence.weight));
        }
        ExpectNear3(CVector3(pSkin[v].position[0], pSkin[v].position[1], pSkin[v].position[2]), want.x,
                    want.y, want.z);
    }
}

TEST(CharPose, LinksAndBoundingBox) {
    auto mesh = MeshOf(formats::MakeThirdPersonChar());
    CCharModelBase model(mesh.get(), nullptr, nullptr, 256, 1024);
    CMatrix4 out;
    for (int nLink : {-1, 2, 100}) {
        out.m[0][1] = 5.0f;
        ASSERT_EQ(model.GetLinkMatrix(&out, nLink), &out);
        const CMatrix4 identity = CMatrix4::Identity();
        EXPECT_EQ(std::memcmp(&out, &identity, sizeof out), 0) << nLink;
    }
    ASSERT_EQ(model.SetMotion(1, 0.0f, -1), 1);
    ASSERT_EQ(model.Update(), 1);
    const int nHand = mesh->FindBone("Bip01_R_Hand");
    (void)model.GetLinkMatrix(&out, 0);
    const CMatrix4 want =
        mesh->m_Links[0]->m_LocalMatrix.Multiply(model.m_BoneMatrices[static_cast<std::size_t>(nHand)]);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.m[r][k], want.m[r][k], 1e-5f);

    // The box holds both corners of every bone's hit volume in world space.
    model.m_WorldMatrix.m[3][0] = 50.0f;
    CBoundBox box;
    ASSERT_EQ(model.CalcBoundingBox(&box), 1);
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(model.m_WorldMatrix);
    for (std::size_t i = 0; i < mesh->m_Bones.size(); ++i) {
        const CMeshBone& bone = *mesh->m_Bones[i];
        const CMatrix4 m = bone.m_HitMatrix.Multiply(model.m_BoneMatrices[i]).Multiply(place);
        for (const CVector3& corner : {bone.m_vHitExtents, bone.m_vHitExtents.Negate()}) {
            const CVector4 p = m.Transform(corner);
            EXPECT_TRUE(box.ContainsPoint(p.x, p.y, p.z)) << bone.m_szName;
        }
    }
    EXPECT_GT(box.min.x, 49.0f);
    CCharModelBase empty(nullptr, nullptr, nullptr, 4, 4);
    EXPECT_EQ(empty.CalcBoundingBox(&box), -1);
}

}  // namespace
