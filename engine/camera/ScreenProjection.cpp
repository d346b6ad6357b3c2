/*
 * Maps screen pixels into the world with the inverse of the view matrix. Both functions scale a
 * pixel to -1..1, widen it by the field of view and aspect to a view-space point, and transform
 * that into the world. The frustum builder does so for the four corners of a rectangle and spans
 * its side planes between them and the eye.
 */
#include "engine/camera/ScreenProjection.h"

#include <cmath>

namespace {
CVector3 TransformPoint(const CMatrix4& m, const CVector3& p) {
    // Drops w without dividing, which is enough for the affine matrices used here.
    const CVector4 v = m.Transform(p);
    return CVector3(v.x, v.y, v.z);
}
}  // namespace

CVector3* ComputePickRay(CVector3* pOut, float fFov, float fAspect, float x, float y, float fDepth,
                         int nScreenWidth, int nScreenHeight, const CMatrix4& matView) {
    const float h = std::tan(fFov / 2.0f);
    const float w = static_cast<float>(nScreenWidth);
    const float ht = static_cast<float>(nScreenHeight);
    // With h = 1, aspect 4/3 and an 800x600 screen, pixel (400, 300) gives (0, 0, fDepth) and
    // pixel (0, 0) gives (-4/3, 1, 1) times fDepth.
    const CVector3 q((2.0f * x / w - 1.0f) * fAspect * h * fDepth, (1.0f - 2.0f * y / ht) * h * fDepth,
                     fDepth);
    *pOut = TransformPoint(matView.InverseAffine(), q);
    return pOut;
}

int BuildScreenRectFrustum(float fFov, float fAspect, float fLeft, float fTop, float fWidth, float fHeight,
                           float fFar, int nScreenWidth, int nScreenHeight, const CMatrix4& matView,
                           CPlane planes[6]) {
    const CMatrix4 C = matView.InverseAffine();
    // The last row of the inverse view holds its translation, which is the eye.
    const CVector3 e(C.m[3][0], C.m[3][1], C.m[3][2]);
    const CVector3 F = TransformPoint(C, CVector3(0.0f, 0.0f, fFar));
    const CVector3 forward = F.Subtract(e).Normalize();

    const float h = std::tan(fFov / 2.0f);
    const float sw = static_cast<float>(nScreenWidth);
    const float sh = static_cast<float>(nScreenHeight);
    // Depth 1 is enough for the corners, since the side planes run through the eye.
    auto corner = [&](float X, float Y) {
        return TransformPoint(
            C, CVector3(fAspect * (2.0f * X / sw - 1.0f) * h, (1.0f - 2.0f * Y / sh) * h, 1.0f));
    };
    const CVector3 TL = corner(fLeft, fTop);
    const CVector3 BL = corner(fLeft, fTop + fHeight);
    const CVector3 BR = corner(fLeft + fWidth, fTop + fHeight);
    const CVector3 TR = corner(fLeft + fWidth, fTop);

    planes[0] = CPlane(forward.x, forward.y, forward.z, -forward.Dot(e));
    const CVector3 back = forward.Negate();
    planes[1] = CPlane(back.x, back.y, back.z, -back.Dot(F));
    // The order of the points decides which way a normal faces, so swapping two would turn the
    // plane outward. The rectangle needs a width and a height, or two corners coincide and span no
    // plane.
    planes[2].FromTriangle(BL, TL, e, 0);
    planes[3].FromTriangle(TR, BR, e, 0);
    planes[4].FromTriangle(BR, BL, e, 0);
    planes[5].FromTriangle(TL, TR, e, 0);
    return 1;
}
