/*
 * Computes a triangle's unit normal from two edges, in either of two opposite directions.
 */
#include "engine/math/TriangleNormal.h"

CVector3& ComputeTriangleNormal(CVector3& out, const CVector3& p0, const CVector3& p1, const CVector3& p2) {
    // (0,0,0), (1,0,0), (0,1,0) give (0, 0, -1) here.
    out = p0.Subtract(p1).Cross(p2.Subtract(p1)).Normalize();
    return out;
}

CVector3& ComputeTriangleNormalReversed(CVector3& out, const CVector3& p0, const CVector3& p1,
                                        const CVector3& p2) {
    out = p1.Subtract(p0).Cross(p2.Subtract(p0)).Normalize();
    return out;
}
