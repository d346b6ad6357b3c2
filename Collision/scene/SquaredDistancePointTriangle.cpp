/*
 * Finds the closest point of a triangle by minimising a quadratic in two weights, s along E0 and t
 * along E1, both measured from corner B. Six dot products describe that quadratic, and the signs
 * of the unclamped weights, together with their sum, choose the region that holds the minimum.
 * Each region then fixes the weights and works out the squared distance directly from the dot
 * products. The point-to-segment helper serves triangles without area, where the weights cannot be
 * solved for. Nothing is kept between calls.
 */
#include "Collision/scene/SquaredDistancePointTriangle.h"

#include <algorithm>
#include <cmath>

namespace {

// Squared distance from P to the segment A..A + E.
float SquaredDistancePointSegment(const CVector3& P, const CVector3& A, const CVector3& E) {
    const CVector3 d = P.Subtract(A);
    const float fLength = E.Dot(E);
    float t = 0.0f;
    // The quotient places P's projection along E and is held to the segment's ends: with A at the
    // origin, E = (4, 0, 0) and P = (10, 0, 0) it is 40 / 16 = 2.5, clamped to 1, which gives 36.
    // A zero E leaves t at 0 and measures to A.
    if (fLength > 0.0f) t = std::clamp(d.Dot(E) / fLength, 0.0f, 1.0f);
    return A.Add(E.Scale(t)).Subtract(P).LengthSq();
}

}  // namespace

float SquaredDistancePointTriangle(const CVector3& P, const CVector3& B, const CVector3& E0,
                                   const CVector3& E1) {
    const CVector3 D = B.Subtract(P);
    const float a = E0.Dot(E0), b = E0.Dot(E1), c = E1.Dot(E1);
    const float d = E0.Dot(D), e = E1.Dot(D), f = D.Dot(D);
    const float det = std::fabs(a * c - b * b);
    // The negated test sends a NaN determinant here too, which det <= 0 would not.
    if (!(det > 0.0f)) {
        // No area: the triangle is its edges.
        const float f0 = SquaredDistancePointSegment(P, B, E0);
        const float f1 = SquaredDistancePointSegment(P, B, E1);
        const float f2 = SquaredDistancePointSegment(P, B.Add(E0), E1.Subtract(E0));
        return std::min(f0, std::min(f1, f2));
    }
    // Both weights are still multiplied by det, so the region tests compare against det and need
    // no division.
    float s = b * e - c * d;
    float t = b * d - a * e;
    float fSq = 0.0f;

    if (s + t <= det) {
        if (s < 0.0f) {
            if (t < 0.0f) {  // region 4
                // At most one of d and e can be negative in this region, so a negative d settles
                // that the minimum lies on edge E0.
                if (d < 0.0f) {
                    t = 0.0f;
                    if (-d >= a) {
                        s = 1.0f;
                        fSq = a + 2.0f * d + f;
                    } else {
                        // With t at 0 the quadratic is a*s*s + 2*d*s + f, least at s = -d / a,
                        // where it shrinks to d*s + f.
                        s = -d / a;
                        fSq = d * s + f;
                    }
                } else {
                    s = 0.0f;
                    if (e >= 0.0f) {
                        t = 0.0f;
                        fSq = f;
                    } else if (-e >= c) {
                        t = 1.0f;
                        fSq = c + 2.0f * e + f;
                    } else {
                        t = -e / c;
                        fSq = e * t + f;
                    }
                }
            } else {  // region 3
                s = 0.0f;
                if (e >= 0.0f) {
                    t = 0.0f;
                    fSq = f;
                } else if (-e >= c) {
                    t = 1.0f;
                    fSq = c + 2.0f * e + f;
                } else {
                    t = -e / c;
                    fSq = e * t + f;
                }
            }
        } else if (t < 0.0f) {  // region 5
            t = 0.0f;
            if (d >= 0.0f) {
                s = 0.0f;
                fSq = f;
            } else if (-d >= a) {
                s = 1.0f;
                fSq = a + 2.0f * d + f;
            } else {
                s = -d / a;
                fSq = d * s + f;
            }
        } else {  // region 0: the interior
            const float fInv = 1.0f / det;
            s *= fInv;
            t *= fInv;
            fSq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
        }
    } else {
        if (s < 0.0f) {  // region 2
            const float tmp0 = b + d;
            const float tmp1 = c + e;
            // True when moving from corner E1 towards corner E0 shortens the distance, so the
            // minimum is on the edge opposite B; otherwise it is on edge E1.
            if (tmp1 > tmp0) {
                const float numer = tmp1 - tmp0;
                const float denom = a - 2.0f * b + c;
                if (numer >= denom) {
                    s = 1.0f;
                    t = 0.0f;
                    fSq = a + 2.0f * d + f;
                } else {
                    s = numer / denom;
                    t = 1.0f - s;
                    fSq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
                }
            } else {
                s = 0.0f;
                if (tmp1 <= 0.0f) {
                    t = 1.0f;
                    fSq = c + 2.0f * e + f;
                } else if (e >= 0.0f) {
                    t = 0.0f;
                    fSq = f;
                } else {
                    t = -e / c;
                    fSq = e * t + f;
                }
            }
        } else if (t < 0.0f) {  // region 6
            const float tmp0 = b + e;
            const float tmp1 = a + d;
            if (tmp1 > tmp0) {
                const float numer = tmp1 - tmp0;
                const float denom = a - 2.0f * b + c;
                if (numer >= denom) {
                    t = 1.0f;
                    s = 0.0f;
                    fSq = c + 2.0f * e + f;
                } else {
                    t = numer / denom;
                    s = 1.0f - t;
                    fSq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
                }
            } else {
                t = 0.0f;
                if (tmp1 <= 0.0f) {
                    s = 1.0f;
                    fSq = a + 2.0f * d + f;
                } else if (d >= 0.0f) {
                    s = 0.0f;
                    fSq = f;
                } else {
                    s = -d / a;
                    fSq = d * s + f;
                }
            }
        } else {  // region 1
            // For the triangle (0, 0, 0), (4, 0, 0), (0, 4, 0) and P = (3, 3, 0), numer is 16 and
            // denom 32, so s = t = 0.5 and the result is 2.
            const float numer = c + e - b - d;
            if (numer <= 0.0f) {
                s = 0.0f;
                t = 1.0f;
                fSq = c + 2.0f * e + f;
            } else {
                const float denom = a - 2.0f * b + c;
                if (numer >= denom) {
                    s = 1.0f;
                    t = 0.0f;
                    fSq = a + 2.0f * d + f;
                } else {
                    s = numer / denom;
                    t = 1.0f - s;
                    fSq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
                }
            }
        }
    }
    // Rounding can leave a tiny negative sum when P is on the triangle, so the sign is dropped.
    return std::fabs(fSq);
}
