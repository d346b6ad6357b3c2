// Picking: the point under a pixel and the sub-frustum under a dragged rectangle.
#include "engine/camera/ScreenProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Full vertical opening angle in radians, 60 degrees; the corner check below uses half of it, and
// tan 30 degrees is about 0.577.
constexpr float kFov = 1.0471976f;
constexpr float kAspect = 800.0f / 600.0f;

CMatrix4 View(const CVector3& eye, const CVector3& at) {
    CMatrix4 view;
    view.SetLookAt(eye, at, CVector3(0.0f, 1.0f, 0.0f));
    return view;
}

TEST(ScreenProjection, PickRayAtTheScreenCentreLiesOnTheViewAxis) {
    const CVector3 eye(10.0f, 5.0f, -20.0f);
    const CVector3 at(30.0f, 0.0f, 40.0f);
    const CMatrix4 view = View(eye, at);
    CVector3 p;
    ASSERT_EQ(ComputePickRay(&p, kFov, kAspect, kWidth / 2.0f, kHeight / 2.0f, 25.0f, kWidth, kHeight, view),
              &p);
    const CVector3 axis = at.Subtract(eye).Normalize();
    const CVector3 ray = p.Subtract(eye);
    // The axis has unit length, so the cross product's length is the point's distance from the
    // axis, and the dot product is how far along it the point lies.
    EXPECT_NEAR(std::sqrt(ray.Cross(axis).LengthSq()), 0.0f, 1e-3);
    EXPECT_NEAR(ray.Dot(axis), 25.0f, 1e-3);

    CVector3 topLeft;
    // With the eye at the origin looking down +z, view space equals world space. Pixel (0, 0) must
    // then land left and up, at about (-0.770, 0.577, 1): z stays 1, so the depth is measured
    // along the view axis, not along the slanted ray.
    ComputePickRay(&topLeft, kFov, kAspect, 0.0f, 0.0f, 1.0f, kWidth, kHeight,
                   View(CVector3(), CVector3(0, 0, 1)));
    EXPECT_NEAR(topLeft.x, -kAspect * std::tan(kFov / 2.0f), 1e-5);
    EXPECT_NEAR(topLeft.y, std::tan(kFov / 2.0f), 1e-5);
    EXPECT_NEAR(topLeft.z, 1.0f, 1e-5);
}

TEST(ScreenProjection, PointsInsideTheDraggedRectangleAreInsideAllSixPlanes) {
    const CVector3 eye(-5.0f, 12.0f, 3.0f);
    const CMatrix4 view = View(eye, CVector3(20.0f, 2.0f, 50.0f));
    // The rectangle covers x from 300 to 500 and y from 200 to 350, so the corner case at (302,
    // 348) is two pixels inside two edges.
    const float left = 300.0f, top = 200.0f, width = 200.0f, height = 150.0f, far = 500.0f;
    CPlane planes[6];
    ASSERT_EQ(
        BuildScreenRectFrustum(kFov, kAspect, left, top, width, height, far, kWidth, kHeight, view, planes),
        1);

    struct Case {
        const char* szWhat;
        float x, y, depth;
        bool bInside;
    };
    const Case cases[] = {
        {"rectangle centre", 400.0f, 275.0f, 50.0f, true},
        {"near a corner", 302.0f, 348.0f, 100.0f, true},
        {"left of the rectangle", 250.0f, 275.0f, 50.0f, false},
        {"right of it", 560.0f, 275.0f, 50.0f, false},
        {"above it", 400.0f, 150.0f, 50.0f, false},
        {"below it", 400.0f, 400.0f, 50.0f, false},
        {"beyond the far plane", 400.0f, 275.0f, 600.0f, false},
        {"behind the eye", 400.0f, 275.0f, -10.0f, false},
    };
    for (const Case& c : cases) {
        CVector3 p;
        ComputePickRay(&p, kFov, kAspect, c.x, c.y, c.depth, kWidth, kHeight, view);
        bool inside = true;
        // A point is inside only when it is strictly on the positive side of all six planes, so
        // the normals must point inward.
        for (const CPlane& plane : planes) inside = inside && plane.DistanceToPoint(p) > 0.0f;
        EXPECT_EQ(inside, c.bInside) << c.szWhat;
    }
}

}  // namespace
