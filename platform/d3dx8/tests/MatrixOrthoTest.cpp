// The left-handed orthographic projection, against the matrix written out from its definition and
// against the box corners it must map onto the unit cube (depth 0..1).
#include <kv/d3dx8/D3DX8Math.h>

#include <gtest/gtest.h>

#include <array>

namespace {

std::array<float, 4> Transform(const D3DMATRIX& m, float x, float y, float z) {
    const float v[4] = {x, y, z, 1.0f};
    std::array<float, 4> r{};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) r[j] += v[i] * m.m[i][j];
    return r;
}

TEST(D3DXMatrix, OrthoLHMapsTheBoxOntoTheUnitDepthRange) {
    struct Box {
        float w, h, zn, zf;
    };
    // Near plane 0 is what the shadow map passes; the others check the near-plane offset.
    const Box boxes[] = {{2.0f, 2.0f, 0.0f, 1.0f},
                         {21.0f, 10.5f, 0.0f, 315.0f},
                         {4.0f, 8.0f, 1.0f, 11.0f},
                         {640.0f, 480.0f, -5.0f, 5.0f},
                         {0.25f, 0.5f, 2.5f, 3.0f}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(::testing::Message() << b.w << " x " << b.h << ", z " << b.zn << ".." << b.zf);
        D3DXMATRIX m;
        std::fill(&m.m[0][0], &m.m[0][0] + 16, 123.0f);  // every element must be written
        ASSERT_EQ(D3DXMatrixOrthoLH(&m, b.w, b.h, b.zn, b.zf), &m);
        const float expected[4][4] = {{2.0f / b.w, 0, 0, 0},
                                      {0, 2.0f / b.h, 0, 0},
                                      {0, 0, 1.0f / (b.zf - b.zn), 0},
                                      {0, 0, -b.zn / (b.zf - b.zn), 1}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(m.m[i][j], expected[i][j]) << i << "," << j;

        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {0.0f, 1.0f}) {
                    const float z = b.zn + sz * (b.zf - b.zn);
                    const auto p = Transform(m, sx * b.w / 2, sy * b.h / 2, z);
                    EXPECT_NEAR(p[0], sx, 1e-5f);
                    EXPECT_NEAR(p[1], sy, 1e-5f);
                    EXPECT_NEAR(p[2], sz, 1e-5f);
                    EXPECT_FLOAT_EQ(p[3], 1.0f);
                }
        // Left-handed: larger z is farther away.
        EXPECT_LT(Transform(m, 0, 0, b.zn + 0.25f * (b.zf - b.zn))[2],
                  Transform(m, 0, 0, b.zn + 0.75f * (b.zf - b.zn))[2]);
    }
}

}  // namespace
