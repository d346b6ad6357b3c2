#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/math/FloatMath.h"
#include "engine/math/Frustum.h"
#include "engine/math/Plane.h"
#include "engine/math/TriangleNormal.h"

namespace {

// A camera as the renderer sets one up: a look-at view and a perspective projection.
CFrustum MakeFrustum(const CVector3& eye, const CVector3& at) {
    CMatrix4 view, projection;
    view.SetLookAt(eye, at, CVector3(0, 1, 0));
    projection.SetPerspectiveFov(1.0471976f, 0.75f, 1.0f, 200.0f);
    CFrustum f;
    f.Build(view, projection);
    return f;
}

const CVector3 kEye(3, 2, -10);
const CVector3 kAt(0, 1, 0);

// A point well inside: on the view axis, 30 units ahead of the eye.
CVector3 InsidePoint() {
    const CVector3 dir = kAt.Subtract(kEye).Normalize();
    return kEye.Add(dir.Scale(30));
}

// p moved along the plane's normal so that it lies fOutside units outside the plane.
CVector3 PointOutside(const CPlane& plane, const CVector3& p, float fOutside) {
    const float fMove = plane.DistanceToPoint(p) + fOutside;
    return p.Subtract(CVector3(plane.a, plane.b, plane.c).Scale(fMove));
}

CVector3 Normal(const CPlane& p) {
    return {p.a, p.b, p.c};
}

const char* const kPlaneNames[] = {"near", "far", "left", "right", "bottom", "top"};

}  // namespace

TEST(Frustum, PlanesAreNormalisedAndPointInwards) {
    const CFrustum f = MakeFrustum(kEye, kAt);
    const CVector3 dir = kAt.Subtract(kEye).Normalize();
    for (int i = 0; i < CFrustum::kPlaneCount; ++i) {
        const CPlane& p = f.planes[i];
        EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5f) << kPlaneNames[i];
        EXPECT_GT(p.DistanceToPoint(InsidePoint()), 1.0f) << kPlaneNames[i];
    }
    EXPECT_GT(Normal(f.planes[CFrustum::kNear]).Dot(dir), 0.99f);
    EXPECT_LT(Normal(f.planes[CFrustum::kFar]).Dot(dir), -0.99f);
    // Far away in each direction is outside.
    EXPECT_FALSE(f.ContainsPoint(kEye.Subtract(dir.Scale(50))));
    EXPECT_FALSE(f.ContainsPoint(kEye.Add(dir.Scale(1000))));
    EXPECT_FALSE(f.ContainsPoint(InsidePoint().Add(CVector3(0, 100, 0))));
    EXPECT_TRUE(f.ContainsPoint(InsidePoint()));
}

TEST(Frustum, DepthLimitsFollowFromWBeingDepthPlusOne) {
    // The near cut is w + z >= 0 and the far cut w - z >= 0 with w = z + 1 (m33 = 1): with near 1
    // and far 200 they lie at view depths of about 0.0025 and 399, not at 1 and 200.
    const CFrustum f = MakeFrustum(kEye, kAt);
    const CVector3 dir = kAt.Subtract(kEye).Normalize();
    struct Case {
        float fDepth;
        bool bInside;
    };
    const Case cases[] = {{-0.2f, false}, {0.5f, true},   {1.0f, true},
                          {200.0f, true}, {300.0f, true}, {399.5f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(f.ContainsPoint(kEye.Add(dir.Scale(c.fDepth))), c.bInside) << "depth " << c.fDepth;
}

TEST(Frustum, PointToleranceIsOneTenthOutsideEveryPlane) {
    const CFrustum f = MakeFrustum(kEye, kAt);
    struct Case {
        float fOutside;
        bool bInside;
    };
    const Case cases[] = {{0.0f, true}, {0.05f, true}, {0.09f, true}, {0.2f, false}, {1.0f, false}};
    for (int i = 0; i < CFrustum::kPlaneCount; ++i) {
        for (const Case& c : cases) {
            const CVector3 p = PointOutside(f.planes[i], InsidePoint(), c.fOutside);
            ASSERT_NEAR(f.planes[i].DistanceToPoint(p), -c.fOutside, 1e-4f) << kPlaneNames[i];
            EXPECT_EQ(f.ContainsPoint(p), c.bInside) << kPlaneNames[i] << " " << c.fOutside << " outside";
        }
    }
}

TEST(Frustum, SphereTouchingFromOutsideIsOutside) {
    const CFrustum f = MakeFrustum(kEye, kAt);
    for (int i = 0; i < CFrustum::kPlaneCount; ++i) {
        const CVector3 center = PointOutside(f.planes[i], InsidePoint(), 0.5f);
        const float fRadius = -f.planes[i].DistanceToPoint(center);  // exactly the gap
        ASSERT_GT(fRadius, 0.0f);
        EXPECT_FALSE(f.ContainsSphere(CSphere(center, fRadius))) << kPlaneNames[i];
        EXPECT_FALSE(f.ContainsSphere(center, fRadius)) << kPlaneNames[i];
        const float fLarger = std::nextafter(fRadius, 10.0f);
        EXPECT_TRUE(f.ContainsSphere(CSphere(center, fLarger))) << kPlaneNames[i];
        EXPECT_TRUE(f.ContainsSphere(center, fLarger)) << kPlaneNames[i];
    }
    EXPECT_TRUE(f.ContainsSphere(CSphere(InsidePoint(), 0.0f)));
}

TEST(Frustum, BoxWhoseFarthestCornerLiesOnAPlaneIsOutside) {
    // Looking down +z, the far plane has the normal (0, 0, -1) with no x or y part, so a depth
    // can be found whose distance is exactly 0.
    const CFrustum f = MakeFrustum(CVector3(0, 0, -10), CVector3(0, 0, 0));
    const CPlane& farPlane = f.planes[CFrustum::kFar];
    ASSERT_EQ(farPlane.a, 0.0f);
    ASSERT_EQ(farPlane.b, 0.0f);
    ASSERT_LT(farPlane.c, 0.0f);
    float z = -farPlane.d / farPlane.c;
    for (int i = 0; i < 64 && farPlane.DistanceToPoint(CVector3(1, 1, z)) != 0.0f; ++i)
        z = std::nextafter(z, farPlane.DistanceToPoint(CVector3(1, 1, z)) > 0 ? 1e9f : -1e9f);
    ASSERT_EQ(farPlane.DistanceToPoint(CVector3(1, 1, z)), 0.0f);

    // The box lies beyond the far plane and touches it with its front face.
    EXPECT_FALSE(f.ContainsBox(CBoundBox(CVector3(-1, -1, z), CVector3(1, 1, z + 5))));
    EXPECT_TRUE(f.ContainsBox(CBoundBox(CVector3(-1, -1, z - 0.01f), CVector3(1, 1, z + 5))));
    EXPECT_TRUE(f.ContainsBox(CBoundBox(CVector3(-1, -1, 10), CVector3(1, 1, 12))));
}

TEST(Frustum, BoxTestUsesTheCornerFarthestAlongEachNormal) {
    const CFrustum f = MakeFrustum(kEye, kAt);
    const CVector3 c = InsidePoint();
    struct Case {
        const char* szWhat;
        CBoundBox box;
        bool bInside;
    };
    const Case cases[] = {
        {"small box in the middle", {c.Subtract({1, 1, 1}), c.Add({1, 1, 1})}, true},
        {"box around the whole frustum", {{-1000, -1000, -1000}, {1000, 1000, 1000}}, true},
        {"box straddling the top plane", {c.Add({-1, 10, -1}), c.Add({1, 40, 1})}, true},
        {"box wholly above", {c.Add({-1, 100, -1}), c.Add({1, 110, 1})}, false},
        {"box wholly behind the eye", {kEye.Add({-1, -1, -30}), kEye.Add({1, 1, -20})}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(f.ContainsBox(k.box), k.bInside) << k.szWhat;
}

TEST(BoundBox, SegmentTestIsConservativeNotExact) {
    const CBoundBox cube(CVector3(-1, -1, -1), CVector3(1, 1, 1));
    const float fDiag = cube.GetDiagonalLength();
    ASSERT_NEAR(fDiag, std::sqrt(12.0f), 1e-5f);

    // A line 0.4 x diagonal from the centre, perpendicular to the (1, 1, 1) diagonal, runs
    // through the corner region: its middle point (0.8, 0.8, 0.8) is inside the cube.
    const float k = 0.4f * fDiag / std::sqrt(3.0f);
    const CVector3 mid(k, k, k);
    ASSERT_TRUE(cube.ContainsPoint(mid.x, mid.y, mid.z));
    const CVector3 along = CVector3(1, -1, 0).Normalize().Scale(3);
    const CVector3 a = mid.Subtract(along), b = mid.Add(along);

    struct Case {
        const char* szWhat;
        CVector3 p0, p1;
        bool bHit;
    };
    const Case cases[] = {
        {"both ends inside", {-0.5f, 0.2f, 0.9f}, {0.5f, -0.2f, -0.9f}, true},
        {"one end inside", {0, 0, 0}, {50, 50, 50}, true},
        {"end on a face", {1, 0.5f, 0.5f}, {5, 5, 5}, true},
        {"through the middle", {-3, 0.1f, 0.2f}, {3, -0.1f, 0.3f}, true},
        // Kept on purpose: a cheap filter that misses segments which only cut a corner.
        {"corner cut 0.4 x diagonal from the centre", a, b, false},
        {"both beyond +x", {2, 0, 0}, {5, 0, 0}, false},
        {"both beyond +y", {0, 2, 0}, {0, 5, 0}, false},
        {"both beyond +z", {0, 0, 2}, {0, 0, 5}, false},
        {"both beyond -x", {-2, 0, 0}, {-5, 0, 0}, false},
        {"both beyond -y", {0, -2, 0}, {0, -5, 0}, false},
        {"both beyond -z", {0, 0, -2}, {0, 0, -5}, false},
        {"far from the centre", {10, -20, 3}, {10, 20, 3}, false},
        {"zero length inside", {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, true},
        {"zero length just outside a face", {1.1f, 0, 0}, {1.1f, 0, 0}, false},
        {"zero length beyond a corner", {1.2f, 1.2f, 1.2f}, {1.2f, 1.2f, 1.2f}, false},
        {"zero length far above", {0, 3, 0}, {0, 3, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cube.IntersectsSegment(c.p0.x, c.p0.y, c.p0.z, c.p1.x, c.p1.y, c.p1.z), c.bHit) << c.szWhat;
}

// The segment test as it was before its face checks moved ahead of the distance test: the
// reference the faster order must agree with everywhere.
bool ScanOrderIntersectsSegment(const CBoundBox& box, float x0, float y0, float z0, float x1, float y1,
                                float z1) {
    if (box.ContainsPoint(x0, y0, z0) || box.ContainsPoint(x1, y1, z1)) return true;
    const CVector3 p0(x0, y0, z0);
    const CVector3 vDir = CVector3(x1, y1, z1).Subtract(p0);
    const CVector3 vCenter = box.min.Add(box.max).Scale(0.5f);
    const CVector3 s = vCenter.Subtract(p0).Scale(3.0f);
    const float fDirLength = FloatSqrt(vDir.LengthSq());
    const float fSLength = FloatSqrt(s.LengthSq());
    float e = fSLength;
    if (fDirLength != 0.0f && fSLength != 0.0f) {
        const float fCos = std::clamp(s.Dot(vDir) / (fSLength * fDirLength), -1.0f, 1.0f);
        e = fSLength * FloatSin(std::acos(fCos));
    }
    if (e > box.GetDiagonalLength()) return false;
    if (x0 > box.max.x && x1 > box.max.x) return false;
    if (y0 > box.max.y && y1 > box.max.y) return false;
    if (z0 > box.max.z && z1 > box.max.z) return false;
    if (x0 < box.min.x && x1 < box.min.x) return false;
    if (y0 < box.min.y && y1 < box.min.y) return false;
    if (z0 < box.min.z && z1 < box.min.z) return false;
    return true;
}

TEST(BoundBox, SegmentTestAnswersAsTheDistanceFirstOrder) {
    // Boxes of a unit's size, flat ones and a point box; segments of a shot's step length about
    // them (most near a face or a corner, where the distance test and the face checks disagree),
    // long ones across, zero-length ones, and ends that are not finite.
    const CBoundBox boxes[] = {{{-40, 0, -80}, {40, 30, 80}},
                               {{100, -5, 100}, {101, 5, 300}},
                               {{-1, -1, -1}, {1, 1, 1}},
                               {{5, 5, 5}, {5, 5, 5}}};
    std::uint32_t nSeed = 12345u;
    auto next = [&nSeed](float fLow, float fHigh) {
        nSeed = nSeed * 1664525u + 1013904223u;
        return fLow + (fHigh - fLow) * static_cast<float>(nSeed >> 8) / 16777216.0f;
    };
    int nTrue = 0, nFalse = 0, nDisagreeing = 0;
    for (const CBoundBox& box : boxes) {
        const CVector3 size = box.max.Subtract(box.min);
        const float fReach = std::max({size.x, size.y, size.z, 4.0f});
        for (int i = 0; i < 20000; ++i) {
            const float fNear = fReach * 0.3f;
            CVector3 p0(next(box.min.x - fNear, box.max.x + fNear),
                        next(box.min.y - fNear, box.max.y + fNear),
                        next(box.min.z - fNear, box.max.z + fNear));
            const float fLength = i % 4 == 0 ? fReach * 4.0f : (i % 4 == 1 ? 0.0f : fReach * 0.5f);
            CVector3 p1 = p0.Add(CVector3(next(-1, 1), next(-1, 1), next(-1, 1)).Scale(fLength));
            if (i % 997 == 0) p1.x = std::nanf("");
            if (i % 991 == 0) p0.y = INFINITY;
            const bool bOld = ScanOrderIntersectsSegment(box, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
            const bool bNew = box.IntersectsSegment(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
            ASSERT_EQ(bNew, bOld) << "box (" << box.min.x << "," << box.min.y << "," << box.min.z << ")-("
                                  << box.max.x << "," << box.max.y << "," << box.max.z << ") segment " << i
                                  << " from " << p0.x << "," << p0.y << "," << p0.z << " to " << p1.x << ","
                                  << p1.y << "," << p1.z;
            (bOld ? nTrue : nFalse)++;
            // Where the distance test alone would answer otherwise than the whole test.
            const bool bSlabsOnly =
                !((p0.x > box.max.x && p1.x > box.max.x) || (p0.y > box.max.y && p1.y > box.max.y) ||
                  (p0.z > box.max.z && p1.z > box.max.z) || (p0.x < box.min.x && p1.x < box.min.x) ||
                  (p0.y < box.min.y && p1.y < box.min.y) || (p0.z < box.min.z && p1.z < box.min.z));
            if (bSlabsOnly != bOld) ++nDisagreeing;
        }
    }
    // The table meets both answers and the segments the distance test turns away.
    EXPECT_GT(nTrue, 5000);
    EXPECT_GT(nFalse, 50000);
    EXPECT_GT(nDisagreeing, 3000);
}

TEST(BoundBox, BoundariesCount) {
    const CBoundBox box(CVector3(0, 0, 0), CVector3(2, 4, 6));
    EXPECT_TRUE(box.ContainsPoint(2, 1, 1));  // on a face
    EXPECT_TRUE(box.ContainsPoint(0, 4, 6));  // on a corner
    EXPECT_FALSE(box.ContainsPoint(2.0001f, 1, 1));

    struct Case {
        const char* szWhat;
        CBoundBox other;
        bool bHit;
    };
    const Case cases[] = {
        {"sharing the +x face", {{2, 0, 0}, {3, 4, 6}}, true},
        {"sharing the -z face", {{0, 0, -1}, {2, 4, 0}}, true},
        {"touching at one corner", {{2, 4, 6}, {3, 5, 7}}, true},
        {"inside", {{0.5f, 0.5f, 0.5f}, {1, 1, 1}}, true},
        {"gap on x", {{2.001f, 0, 0}, {3, 4, 6}}, false},
        {"gap on -y", {{0, -2, 0}, {2, -0.001f, 6}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.Intersects(c.other), c.bHit) << c.szWhat;
        EXPECT_EQ(c.other.Intersects(box), c.bHit) << c.szWhat << " (reversed)";
    }

    EXPECT_TRUE(box.IntersectsSphere(CSphere(CVector3(5, 1, 1), 3.0f)));  // touching
    EXPECT_FALSE(box.IntersectsSphere(CSphere(CVector3(5, 1, 1), 2.99f)));
    EXPECT_TRUE(box.IntersectsSphere(CSphere(CVector3(5, 8, 1), 5.0f)));  // edge at distance 5
    EXPECT_FALSE(box.IntersectsSphere(CSphere(CVector3(5, 8, 1), 4.99f)));
    EXPECT_TRUE(box.IntersectsSphere(CSphere(CVector3(1, 1, 1), 0.0f)));  // centre inside

    EXPECT_NEAR(box.GetDiagonalLength(), std::sqrt(56.0f), 1e-5f);
    const CVector3 bottom = box.GetBottomCenter();
    EXPECT_EQ(bottom.x, 1.0f);
    EXPECT_EQ(bottom.y, 0.0f);
    EXPECT_EQ(bottom.z, 3.0f);
    CVector3 centre;
    EXPECT_EQ(box.GetCenter(&centre), &centre);
    EXPECT_EQ(centre.x, 1.0f);
    EXPECT_EQ(centre.y, 2.0f);
    EXPECT_EQ(centre.z, 3.0f);
    const CBoundBox across({-4, -10, 1}, {2, -2, 1});  // straddling the origin, flat on z
    (void)across.GetCenter(&centre);
    EXPECT_EQ(centre.x, -1.0f);
    EXPECT_EQ(centre.y, -6.0f);
    EXPECT_EQ(centre.z, 1.0f);
}

TEST(Plane, FromTriangleReversedNegatesNormalAndDistance) {
    struct Case {
        const char* szWhat;
        CVector3 p0, p1, p2;
    };
    const Case cases[] = {
        {"floor at y 2", {0, 2, 0}, {1, 2, 0}, {0, 2, 1}},
        {"slanted", {1, 2, 3}, {-4, 0.5f, 2}, {0, -3, 7}},
        {"far from the origin", {1000, 5, -300}, {1002, 6, -300}, {1000, 5, -297}},
    };
    for (const Case& c : cases) {
        CPlane front, back;
        front.FromTriangle(c.p0, c.p1, c.p2, 0);
        back.FromTriangle(c.p0, c.p1, c.p2, 1);
        EXPECT_NEAR(front.a * front.a + front.b * front.b + front.c * front.c, 1.0f, 1e-5f) << c.szWhat;
        EXPECT_NEAR(back.a, -front.a, 1e-6f) << c.szWhat;
        EXPECT_NEAR(back.b, -front.b, 1e-6f) << c.szWhat;
        EXPECT_NEAR(back.c, -front.c, 1e-6f) << c.szWhat;
        EXPECT_NEAR(back.d, -front.d, 1e-6f * (1 + std::fabs(front.d))) << c.szWhat;
        for (const CVector3& p : {c.p0, c.p1, c.p2})
            EXPECT_NEAR(front.DistanceToPoint(p), 0.0f, 1e-6f * (1 + std::fabs(front.d))) << c.szWhat;
    }
    // (p0 - p1) x (p2 - p1) for the floor triangle points up; the reversed form points down.
    CPlane floor;
    floor.FromTriangle({0, 2, 0}, {1, 2, 0}, {0, 2, 1}, 0);
    EXPECT_NEAR(floor.b, 1.0f, 1e-6f);
    EXPECT_NEAR(floor.d, -2.0f, 1e-6f);
    EXPECT_GT(floor.DistanceToPoint({0, 5, 0}), 0.0f);
}

TEST(TriangleNormal, ShortCrossProductsStayUnnormalised) {
    struct Case {
        const char* szWhat;
        CVector3 p0, p1, p2;
        CVector3 expect;  // ComputeTriangleNormal
    };
    const Case cases[] = {
        {"two equal points", {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {0, 0, 0}},
        {"all on a line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        // (p0 - p1) x (p2 - p1) = (-1e-4, 0, 0) x (-1e-4, 1e-4, 0): 1e-8 long, left as it is.
        {"tiny triangle", {0, 0, 0}, {1e-4f, 0, 0}, {0, 1e-4f, 0}, {0, 0, -1e-8f}},
        {"unit triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        CVector3 n(9, 9, 9), r(9, 9, 9);
        EXPECT_EQ(&ComputeTriangleNormal(n, c.p0, c.p1, c.p2), &n);
        EXPECT_EQ(&ComputeTriangleNormalReversed(r, c.p0, c.p1, c.p2), &r);
        const float tol = std::fabs(c.expect.z) * 1e-5f;
        EXPECT_NEAR(n.x, c.expect.x, tol) << c.szWhat;
        EXPECT_NEAR(n.y, c.expect.y, tol) << c.szWhat;
        EXPECT_NEAR(n.z, c.expect.z, tol) << c.szWhat;
        EXPECT_NEAR(r.x, -c.expect.x, tol) << c.szWhat;
        EXPECT_NEAR(r.y, -c.expect.y, tol) << c.szWhat;
        EXPECT_NEAR(r.z, -c.expect.z, tol) << c.szWhat;
    }
}
