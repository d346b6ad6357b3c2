// Fitting the light's perspective frustum around a caster, and the receiver's texture matrix,
// checked against the geometry itself: the box fills 98 percent of the light's view, degenerate
// lights and boxes give finite matrices, and camera-space points land where the light sees them.
#include <gtest/gtest.h>

#include <cmath>

#include "models/shadow/ShadowProjection.h"

namespace {

// Relies on a default CMatrix4 being the identity. Points are row vectors, so the offset goes into
// row 3: Translation(2, 0, 1) takes (0, 1, 0) to (2, 1, 1).
CMatrix4 Translation(float x, float y, float z) {
    CMatrix4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Bits 0, 1 and 2 of i pick max over min on x, y and z, so i = 5 gives (max.x, min.y, max.z) and 0
// to 7 visit all eight corners.
CVector3 Corner(const CBoundBox& box, int i) {
    return CVector3((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                    (i & 4) ? box.max.z : box.min.z);
}

bool AllFinite(const CMatrix4& m) {
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f)) return false;
    return true;
}

// Each light is clear of its box, so all corners lie in front of it. For the close light the
// distance to the centre is about 4.39 and the nearest corner reaches about 1.71 towards the
// light, which leaves a depth of about 2.68.
TEST(ShadowFit, TheBoxFillsNinetyEightPercentOfTheLightsView) {
    CMatrix4 turned;
    turned.SetRotationEuler(CVector3(0.3f, 1.1f, -0.2f));
    turned.m[3][0] = 4.0f;
    turned.m[3][2] = -3.0f;
    const struct {
        const char* szName;
        CBoundBox box;
        CMatrix4 world;
        CVector3 vLight;
    } cases[] = {
        {"unit cube from above", CBoundBox(CVector3(-.5f, -.5f, -.5f), CVector3(.5f, .5f, .5f)), CMatrix4(),
         CVector3(0.5f, 20, 0.3f)},
        {"soldier from the side", CBoundBox(CVector3(-.4f, 0, -.3f), CVector3(.4f, 1.8f, .3f)),
         Translation(10, 0, 5), CVector3(-20, 12, 8)},
        {"vehicle turned, low sun", CBoundBox(CVector3(-2, -1, -4), CVector3(2, 1.5f, 4)), turned,
         CVector3(60, 15, -40)},
        {"close light", CBoundBox(CVector3(-1, -1, -1), CVector3(1, 1, 1)), CMatrix4(),
         CVector3(2.5f, 3, -2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CFrustum frustum;
        FitFrustumFromPoint(c.vLight, c.world, c.box, frustum);
        // Row vectors are multiplied from the left, so world comes first and the light's view
        // second.
        const CMatrix4 toLight = c.world.Multiply(frustum.view);
        float fMaxX = 0, fMaxY = 0;
        for (int i = 0; i < 8; ++i) {
            const CVector4 p = toLight.Transform(Corner(c.box, i));
            // Must hold before the divisions below: a corner at depth zero has no quotient, and
            // one behind the light would come out mirrored.
            ASSERT_GT(p.z, 0.0f);
            const float fX = p.x * frustum.projection.m[0][0] / p.z;
            const float fY = p.y * frustum.projection.m[1][1] / p.z;
            EXPECT_LE(std::fabs(fX), 0.98f + 1e-4f);
            EXPECT_LE(std::fabs(fY), 0.98f + 1e-4f);
            fMaxX = std::fmax(fMaxX, std::fabs(fX));
            fMaxY = std::fmax(fMaxY, std::fabs(fY));
        }
        // Both axes must reach 0.98, not just the wider one, so width and height are fitted
        // separately. The margin left is one percent of the full width on each side.
        EXPECT_NEAR(fMaxX, 0.98f, 1e-4f);
        EXPECT_NEAR(fMaxY, 0.98f, 1e-4f);
        // The light looks at the box centre: it projects onto the axis.
        const CVector4 centre =
            toLight.Transform(CVector3((c.box.min.x + c.box.max.x) / 2, (c.box.min.y + c.box.max.y) / 2,
                                       (c.box.min.z + c.box.max.z) / 2));
        EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    }
}

// The inputs remove, one by one, what a fit divides by: the distance from light to centre, the
// depth of a corner, or the extent of the box. With the light on the face y = 1, four corners have
// depth zero and four have depth 2.
TEST(ShadowFit, DegenerateLightsAndBoxesGiveFiniteMatrices) {
    const CBoundBox cube(CVector3(-1, -1, -1), CVector3(1, 1, 1));
    const CBoundBox flat(CVector3(-1, 0, -1), CVector3(1, 0, 1));
    const struct {
        const char* szName;
        CBoundBox box;
        CVector3 vLight;
    } cases[] = {
        {"light at the box centre", cube, CVector3(0, 0, 0)},
        {"light inside the box", cube, CVector3(0.5f, 0.2f, -0.3f)},
        {"light on a face, corners behind it", cube, CVector3(0, 1, 0)},
        {"light in the plane of a flat box", flat, CVector3(5, 0, 0)},
        {"flat box seen edge-on from far", flat, CVector3(0, 0, -50)},
        {"zero box", CBoundBox(CVector3(2, 3, 4), CVector3(2, 3, 4)), CVector3(2, 10, 4)},
        {"zero box at the light", CBoundBox(CVector3(2, 3, 4), CVector3(2, 3, 4)), CVector3(2, 3, 4)},
    };
    // An opening of almost half a turn, whose scale is close to zero but finite. It is the
    // reference for an axis that offers nothing to fit.
    CFrustum wide;
    wide.projection.SetPerspectiveFov(3.1415927f, 1.0f, 5.0f, 10000.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CFrustum frustum;
        FitFrustumFromPoint(c.vLight, CMatrix4(), c.box, frustum);
        EXPECT_TRUE(AllFinite(frustum.view));
        EXPECT_TRUE(AllFinite(frustum.projection));
        for (const CPlane& plane : frustum.planes) {
            EXPECT_TRUE(std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c) &&
                        std::isfinite(plane.d));
        }
        // The receiver's matrix is derived from the frustum, so a bad value in the fit would
        // spread into it.
        CMatrix4 camera;
        camera.SetLookAt(CVector3(0, 4, -9), CVector3(0, 0, 0), CVector3(0, 1, 0));
        EXPECT_TRUE(AllFinite(ReceiverTextureMatrix(camera, frustum)));
    }
    // Edge-on, the flat axis has nothing to fit and keeps the wide projection.
    CFrustum frustum;
    FitFrustumFromPoint(CVector3(0, 0, -50), CMatrix4(), flat, frustum);
    // Exact equality: the flat axis must keep the wide scale untouched, not merely something near
    // it.
    EXPECT_EQ(frustum.projection.m[1][1], wide.projection.m[1][1]);
    // The box edge at z = -1 is 49 away from the light at z = -50 and has half width 1, so a scale
    // of 49 would put it on the border and 0.98 * 49 = 48.02 puts it at 98 percent. The edge at
    // depth 51 appears smaller and does not decide.
    EXPECT_NEAR(frustum.projection.m[0][0], 0.98f * 49.0f, 1e-2f);
}

// Where the light sees a world point, in texture coordinates, computed from the light's own
// matrices: (0.5 x / w + 0.5, 0.5 - 0.5 y / w) of the clip position.
void LightTexel(const CFrustum& frustum, const CVector3& world, float& u, float& v) {
    const CVector4 clip = frustum.view.Multiply(frustum.projection).Transform(world);
    u = 0.5f * clip.x / clip.w + 0.5f;
    // Clip y points up while v runs down the texture, hence the minus: y / w = 1 gives v = 0, the
    // top row.
    v = 0.5f - 0.5f * clip.y / clip.w;
}

TEST(ShadowFit, ReceiversSampleWhereTheLightSeesThem) {
    const CBoundBox box(CVector3(-1, 0, -1), CVector3(1, 2, 1));
    const CVector3 vLight(4, 15, -3);
    CFrustum frustum;
    FitFrustumFromPoint(vLight, Translation(2, 0, 1), box, frustum);
    CMatrix4 camera;
    camera.SetLookAt(CVector3(-6, 8, -12), CVector3(0, 0, 0), CVector3(0, 1, 0));
    const CMatrix4 texture = ReceiverTextureMatrix(camera, frustum);

    const CVector3 target(2, 1, 1);  // the box centre in the world
    const CVector3 axis = target.Subtract(vLight);
    // The first two points must stay on the light's axis, because the loop checks them by index.
    // The second is (4, 15, -3) + 1.3 * (-2, -14, 4) = (1.4, -3.2, 2.2).
    const CVector3 points[] = {
        target,
        vLight.Add(axis.Scale(1.3f)),  // on the axis, beyond the target
        CVector3(2, 0, 1),             // under the box
        CVector3(3.5f, 0, 0.2f),
        CVector3(-1, 0, 4),
        CVector3(2.4f, 1.9f, 0.1f),
    };
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(i);
        // The matrix expects camera-space input, the same coordinates the texture stage generates,
        // so the world point goes through the camera first.
        const CVector4 inCamera = camera.Transform(points[i]);
        const CVector4 t = texture.Transform(CVector3(inCamera.x, inCamera.y, inCamera.z));
        ASSERT_GT(std::fabs(t.z), 1e-6f);
        float u = 0, v = 0;
        LightTexel(frustum, points[i], u, v);
        // The divisor is t.z, not t.w, matching a stage that projects three coordinates.
        EXPECT_NEAR(t.x / t.z, u, 1e-4f);
        EXPECT_NEAR(t.y / t.z, v, 1e-4f);
        // Points on the light's axis hit the middle of the texture at any distance.
        if (i < 2) {
            EXPECT_NEAR(t.x / t.z, 0.5f, 1e-5f);
            EXPECT_NEAR(t.y / t.z, 0.5f, 1e-5f);
        }
    }
}

}  // namespace
