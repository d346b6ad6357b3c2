#include <gtest/gtest.h>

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
