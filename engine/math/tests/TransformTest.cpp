#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "engine/math/Transform.h"

TEST(Transform, StartsAsIdentityWithUnitScale) {
    const CTransform t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.world.m[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_EQ(t.scale.x, 1.0f);
    EXPECT_EQ(t.scale.y, 1.0f);
    EXPECT_EQ(t.scale.z, 1.0f);
    EXPECT_EQ(t.position.LengthSq(), 0.0f);
    EXPECT_EQ(t.rotation.LengthSq(), 0.0f);
}

TEST(Transform, RotatesThenScalesAlongWorldAxes) {
    // 90 degrees about y, in this engine's Euler form, sends the x axis to +z; the scale (1, 2, 3)
    // applied afterwards stretches it by 3 (the world z scale), not by 1 (the x scale).
    CTransform t;
    t.SetRotation(0, 90, 0);
    t.SetScale(1, 2, 3);
    t.SetPosition(10, 20, 30);
    struct Case {
        CVector3 in, out;
    };
    const Case cases[] = {
        {{1, 0, 0}, {10, 20, 33}},
        {{0, 1, 0}, {10, 22, 30}},
        {{0, 0, 1}, {9, 20, 30}},
        {{0, 0, 0}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        const CVector4 p = t.world.Transform(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-5) << c.in.x << c.in.y << c.in.z;
        EXPECT_NEAR(p.y, c.out.y, 1e-5) << c.in.x << c.in.y << c.in.z;
        EXPECT_NEAR(p.z, c.out.z, 1e-5) << c.in.x << c.in.y << c.in.z;
        EXPECT_EQ(p.w, 1.0f);
    }
}

TEST(Transform, EverySetterRebuildsFromAllThreeValues) {
    // Uniform scale 2 after a 90 degree y rotation: the block is that rotation times 2 and row 3
    // is the position, whichever setter ran last.
    CMatrix4 R;
    R.SetRotationEuler(CVector3(0, 90 * 0.017453292f, 0));
    CTransform orders[3];
    orders[0].SetPosition(1, 2, 3);
    orders[0].SetRotation(0, 90, 0);
    orders[0].SetScale(2, 2, 2);
    orders[1].SetScale(2, 2, 2);
    orders[1].SetPosition(1, 2, 3);
    orders[1].SetRotation(0, 90, 0);
    orders[2].SetRotation(0, 90, 0);
    orders[2].SetScale(2, 2, 2);
    orders[2].SetPosition(1, 2, 3);
    for (const CTransform& t : orders) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(t.world.m[r][c], 2 * R.m[r][c]) << r << c;
            EXPECT_EQ(t.world.m[r][3], 0.0f);
        }
        EXPECT_EQ(t.world.m[3][0], 1.0f);
        EXPECT_EQ(t.world.m[3][1], 2.0f);
        EXPECT_EQ(t.world.m[3][2], 3.0f);
        EXPECT_EQ(t.world.m[3][3], 1.0f);
    }
}

namespace {

// The world matrix as every setter built it before it kept its rotation block: from the three
// values alone, in full.
CMatrix4 WorldFromScratch(const CTransform& t) {
    CMatrix4 R;
    R.SetRotationEuler(t.rotation.Scale(0.017453292f));
    CMatrix4 S;
    S.m[0][0] = t.scale.x;
    S.m[1][1] = t.scale.y;
    S.m[2][2] = t.scale.z;
    CMatrix4 world;
    CMatrix4::Multiply(world, R, S);
    world.m[3][0] = t.position.x;
    world.m[3][1] = t.position.y;
    world.m[3][2] = t.position.z;
    return world;
}

}  // namespace

TEST(Transform, KeptBlocksGiveTheBitsOfAWholeRebuild) {
    // Long random runs of setters where values often repeat, signed zeros and NaN among them, with
    // the public fields and the world matrix written directly in between, as placing code does.
    std::mt19937 rng(181);
    const float kValues[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             90.0f,
                             45.5f,
                             359.0f,
                             1e-30f,
                             2.5e7f,
                             -3.75f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    std::uniform_int_distribution<int> pickValue(0, sizeof kValues / sizeof kValues[0] - 1), pickStep(0, 9);
    auto value = [&] { return kValues[pickValue(rng)]; };
    CTransform t;
    int nRotationRepeats = 0;
    for (int step = 0; step < 50000; ++step) {
        const CVector3 before = t.rotation;
        switch (pickStep(rng)) {
            case 0:
            case 1:
            case 2:
                t.SetPosition(value(), value(), value());
                break;
            case 3:
            case 4:
                t.SetRotation(value(), value(), value());
                break;
            case 5:
                t.SetRotation(t.rotation.x, t.rotation.y, t.rotation.z);  // the same rotation again
                break;
            case 6:
            case 7:
                t.SetScale(value(), value(), value());
                break;
            case 8:
                t.rotation = CVector3(value(), value(), value());  // a field written without a setter
                t.SetPosition(value(), value(), value());
                break;
            default:
                t.world = CMatrix4();  // the matrix overwritten, then rebuilt by a setter
                t.scale = CVector3(value(), 1.0f, value());
                t.SetScale(t.scale.x, t.scale.y, t.scale.z);
                break;
        }
        nRotationRepeats += std::memcmp(&before, &t.rotation, sizeof before) == 0 ? 1 : 0;
        const CMatrix4 expected = WorldFromScratch(t);
        ASSERT_EQ(std::memcmp(&t.world, &expected, sizeof expected), 0) << "step " << step;
    }
    EXPECT_GT(nRotationRepeats, 20000);  // most steps took the kept rotation block
}
