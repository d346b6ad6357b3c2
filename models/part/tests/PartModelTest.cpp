// Part models on their own: seat groups, the animation clock going forwards and backwards with its
// end and event flags, bone overrides, levels of detail and node visibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/part/PartModel.h"
#include "models/part/tests/PartTestSupport.h"

namespace {

using namespace part_test;

TEST(PartModel, SeatListsParseOnlyWellFormedNumbers) {
    struct Case {
        const char* szName;
        std::vector<int> seats;
    };
    // A number past the last seat is dropped alone, so 19,20 keeps 19, while a malformed list is
    // refused as a whole: 1,x,25 yields nothing, not even the 1. The prefix must match exactly,
    // case included, and leading zeros are plain decimal, so 007 is 7.
    const Case cases[] = {
        {"Seat[0,1,2,3]_BH_Fprofel_rot01", {0, 1, 2, 3}},
        {"Seat[3]", {3}},
        {"Seat[19,20]_x", {19}},
        {"Seat[25]_Gun", {}},
        {"Seat[", {}},
        {"Seat[]", {}},
        {"Seat[1,]", {}},
        {"Seat[1,x,25]", {}},
        {"Seat[999999999999]", {}},
        {"Seat[1", {}},
        {"Seat[ 1]", {}},
        {"XSeat[1]", {}},
        {"seat[1]", {}},
        {"Seat[007]", {7}},
    };
    for (const Case& c : cases) {
        std::vector<int> seats;
        ParseSeatList(c.szName, seats);
        EXPECT_EQ(seats, c.seats) << c.szName;
    }
    // The list starts with a 5 so that a null name can be seen to leave it as it was, neither
    // cleared nor extended.
    std::vector<int> seats{5};
    ParseSeatList(nullptr, seats);
    EXPECT_EQ(seats, std::vector<int>{5});
}

formats::PartMeshDesc SeatMesh() {
    formats::PartMeshDesc desc;
    desc.name = "Heli";
    desc.nodes = {Box("Seat[0,1,2,3]_BH_Fprofel_rot01", 0),
                  Box("Seat[0,1,2,3]_BH_Fprofel_rot02", 1),
                  Box("Seat[2]_Panel", 2),
                  Box("Seat[0,1,2,3]_Frame", 3),
                  Box("Seat[25]_Far", 4),
                  Box("Plain", 5)};
    return desc;
}

TEST(PartModel, SeatViewShowsTheSeatsNodesButNeverTheRotorBlades) {
    auto mesh = MeshOf(SeatMesh());
    CPartModel model(mesh.get());
    // Both blades and the frame make three entries for seats 0, 1 and 3; the panel adds a fourth
    // for seat 2. The blades are in the groups although ShowSeatNodes keeps them hidden.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(model.m_SeatGroups[s].size(), s == 2 ? 4u : 3u) << s;
    for (int s = 4; s < kPartSeatGroups; ++s) EXPECT_TRUE(model.m_SeatGroups[s].empty()) << s;
    EXPECT_EQ(model.ShowSeatNodes(2), 1);
    const std::vector<int> shown = {0, 0, 1, 1, 1, 1};  // seat 25 and "Plain" are in no group
    for (std::int16_t n = 0; n < 6; ++n) EXPECT_EQ(model.GetNodeVisible(n), shown[n]) << n;
    // Going from seat 2 to seat 0 must hide the panel, which belongs to seat 2 alone, and keep the
    // frame, which both seats share.
    EXPECT_EQ(model.ShowSeatNodes(0), 1);
    EXPECT_EQ(model.GetNodeVisible(2), 0);
    EXPECT_EQ(model.GetNodeVisible(3), 1);
    EXPECT_EQ(model.ShowSeatNodes(-1), 0);
    EXPECT_EQ(model.GetNodeVisible(3), 1);  // a negative seat changes nothing
    EXPECT_EQ(model.ShowSeatNodes(30), 1);  // a seat without group hides every seat node
    EXPECT_EQ(model.GetNodeVisible(3), 0);
    EXPECT_EQ(model.GetNodeVisible(5), 1);
}

// One bone whose x runs from 0 to 2 over 2 seconds, so x equals the time. The default event at
// 1.25 lies between the 0.5 s steps of the clock test, so it is clear which step passes it.
formats::PartMeshDesc ClockMesh(int nPlayMode, std::vector<float> events = {1.25f}) {
    formats::PartMeshDesc desc;
    desc.name = "Clock";
    desc.bones = {formats::BoneRecordDesc{}};
    desc.bones[0].name = "Arm";
    desc.animation.playMode = nPlayMode;
    desc.animation.length = 2.0f;
    desc.animation.values = std::move(events);
    formats::ControllerRecordDesc arm;
    arm.name = "Arm";
    arm.positions = {{{0, 0, 0}, 0.0f}, {{2, 0, 0}, 2.0f}};
    desc.animation.controllers = {arm};
    return desc;
}

// In the flags, 8 reports that an end was crossed and 512 that an event was passed; one advance
// can report both.
TEST(PartModel, AnimationClockFlagsInBothDirections) {
    struct Step {
        float fTime;
        int nFlags;
    };
    struct Case {
        const char* szWhat;
        int nPlayMode;
        std::int16_t nReverse;
        std::vector<Step> steps;  // after each advance of 0.5 s
        std::vector<float> events = {1.25f};
    };
    // An end is reported by the advance that goes beyond it, not by the one that lands on it: 1.5
    // + 0.5 gives 2.0 without a flag, and the next step gives 8. A looping clock carries the
    // remainder over, 2.5 becoming 0.5 and, backwards, -0.5 becoming 1.5. The events at 0.25 and
    // 1.75 lie in that carried part.
    const Case cases[] = {
        {"play-once backwards runs from 2 to 0, reports the end once",
         1,
         1,
         {{1.5f, 0}, {1.0f, 512}, {0.5f, 0}, {0.0f, 0}, {0.0f, 8}, {0.0f, 0}, {0.0f, 0}}},
        {"play-once forwards holds its length",
         1,
         0,
         {{0.5f, 0}, {1.0f, 0}, {1.5f, 512}, {2.0f, 0}, {2.0f, 8}, {2.0f, 0}}},
        {"looping forwards wraps; an event before the wrap point is not passed",
         0,
         0,
         {{0.5f, 0}, {1.0f, 0}, {1.5f, 512}, {2.0f, 0}, {0.5f, 8}}},
        {"looping forwards sees an event just after the wrap",
         0,
         0,
         {{0.5f, 512}, {1.0f, 0}, {1.5f, 0}, {2.0f, 0}, {0.5f, 8 | 512}},
         {0.25f}},
        {"looping backwards wraps at 0", 0, 1, {{1.5f, 0}, {1.0f, 512}, {0.5f, 0}, {0.0f, 0}, {1.5f, 8}}},
        {"looping backwards sees an event just before the wrap point",
         0,
         1,
         {{1.5f, 512}, {1.0f, 0}, {0.5f, 0}, {0.0f, 0}, {1.5f, 8 | 512}},
         {1.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        auto mesh = MeshOf(ClockMesh(c.nPlayMode, c.events));
        CPartModel model(mesh.get());
        EXPECT_EQ(model.PlayAnimation(1, c.nReverse), 1);
        // Backwards play starts at the length; from 0 the first step would already cross the end.
        EXPECT_EQ(model.m_pState->time, c.nReverse ? 2.0f : 0.0f);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Starting from -1 exposes a call that leaves the flags unwritten, since no step
            // expects -1.
            int nFlags = -1;
            EXPECT_EQ(model.AdvanceAnimation(0.5f, &nFlags), 0);
            EXPECT_FLOAT_EQ(model.m_pState->time, c.steps[i].fTime) << "step " << i;
            EXPECT_EQ(nFlags, c.steps[i].nFlags) << "step " << i;
        }
    }
    // Stopping keeps the time; advancing then reports nothing.
    auto mesh = MeshOf(ClockMesh(0));
    CPartModel model(mesh.get());
    (void)model.PlayAnimation(1, 0);
    int nFlags = 0;
    (void)model.AdvanceAnimation(0.75f, &nFlags);
    // A clock still running would go from 0.75 to 1.75 below, pass the event at 1.25 and report
    // 512.
    EXPECT_EQ(model.PlayAnimation(0, 0), 1);
    (void)model.AdvanceAnimation(1.0f, &nFlags);
    EXPECT_EQ(nFlags, 0);
    EXPECT_FLOAT_EQ(model.m_pState->time, 0.75f);
}

TEST(PartModel, OverriddenBoneKeepsItsMatrixWhileTheAnimationRuns) {
    auto mesh = MeshOf(formats::MakeDemoCarBody());
    CPartModel model(mesh.get());
    const std::int16_t nGun = static_cast<std::int16_t>(mesh->FindBone("CAR_Demo_Gun"));
    const std::int16_t nMount = static_cast<std::int16_t>(mesh->FindBone("CAR_Demo_Gun_Mount"));
    CMatrix4 set = CMatrix4::Identity();
    set.m[3][0] = 7.0f;
    EXPECT_EQ(model.SetBoneOverride(nGun, 1), 1);
    EXPECT_EQ(model.SetBoneMatrix(nGun, set), 1);
    (void)model.PlayAnimation(1, 0);
    int nFlags = 0;
    (void)model.AdvanceAnimation(0.1f, &nFlags);
    EXPECT_EQ(nFlags, 512);  // the first event time
    // Animate recomputes the bone matrices; the override has to keep it from replacing the 7 set
    // on the gun.
    EXPECT_EQ(model.Animate(), 1);
    CMatrix4 out;
    EXPECT_EQ(model.GetBoneMatrix(nGun, &out), 1);
    EXPECT_EQ(out.m[3][0], 7.0f);
    // A bone without the flag takes the animated matrix over a set one.
    EXPECT_EQ(model.SetBoneMatrix(nMount, set), 1);
    EXPECT_EQ(model.Animate(), 1);
    // The name is given in lower case on purpose: the lookup by name must ignore case.
    EXPECT_EQ(model.GetBoneMatrixByName("car_demo_gun_mount", &out), 1);
    EXPECT_EQ(out.m[3][0], mesh->m_Bones[static_cast<std::size_t>(nMount)]->m_BindLocalMatrix.m[3][0]);
    // Invalid indices and names.
    EXPECT_EQ(model.GetBoneMatrix(-1, &out), -1);
    EXPECT_EQ(model.GetBoneMatrix(static_cast<std::int16_t>(mesh->m_Bones.size()), &out), -1);
    EXPECT_EQ(model.GetBoneMatrixByName("NoSuchBone", &out), -1);
    EXPECT_EQ(model.SetBoneMatrix(99, set), -1);
    EXPECT_EQ(model.SetBoneOverride(-2, 1), -1);
    EXPECT_EQ(model.SetNodeVisible(99, 0), -1);
    EXPECT_EQ(model.GetNodeVisible(-1), -1);
    EXPECT_EQ(model.SetShadowNodeVisible(1, 0), -1);
    EXPECT_EQ(model.SetShadowNodeVisible(0, 0), 1);
    EXPECT_EQ(model.GetShadowNodeVisible(0), 0);
}

TEST(PartModel, LevelOfDetailFallsBackToPresentLevels) {
    formats::PartMeshDesc desc;
    desc.name = "Lods";
    desc.nodes = {Box("A", 0), Box("B", 2)};
    // Node A gets levels 0 and 2 with a gap at 1; node B has none and keeps its own geometry
    // throughout.
    desc.nodes[0].lods = {formats::MakeBoxBlock({0, 0, 0}, {0.4f, 0.4f, 0.4f}), std::nullopt,
                          formats::MakeBoxBlock({0, 0, 0}, {0.2f, 0.2f, 0.2f})};
    auto mesh = MeshOf(desc);
    CPartModel model(mesh.get());
    const CMeshNode& a = *mesh->m_Nodes[0];
    const CMeshNode& b = *mesh->m_Nodes[1];
    struct Case {
        std::int16_t nLevel;
        std::int16_t nResult;
        const CMeshGeometry* pA;
    };
    // The result echoes the requested level even where another geometry is shown: 1 falls back to
    // level 0, 9 to the last level present, 2, and -1 selects the node's own geometry. The
    // repeated 0 checks that setting the current level again still succeeds.
    const Case cases[] = {{0, 0, a.m_Lods[0]}, {0, 0, a.m_Lods[0]}, {1, 1, a.m_Lods[0]},
                          {2, 2, a.m_Lods[2]}, {9, 9, a.m_Lods[2]}, {-1, -1, &a}};
    for (const Case& c : cases) {
        EXPECT_EQ(model.SetLodLevel(c.nLevel), c.nResult) << c.nLevel;
        EXPECT_EQ(model.m_NodeInstances[0]->currentGeometry, c.pA) << c.nLevel;
        EXPECT_EQ(model.m_NodeInstances[1]->currentGeometry, &b);  // no levels: unchanged
    }
}

}  // namespace
