#pragma once
// From the screen into the world: the point under a pixel, and the sub-frustum under a dragged
// rectangle. Screen coordinates have their origin at the top left; view space looks along +z.
#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

// The world point under pixel (x, y) at view depth fDepth (the ray from the eye runs through
// it); fFov is vertical, in radians. Returns pOut.
CVector3* ComputePickRay(CVector3* pOut, float fFov, float fAspect, float x, float y, float fDepth,
                         int nScreenWidth, int nScreenHeight, const CMatrix4& matView);

// planes[0] the near plane through the eye, [1] the far plane, [2..5] left, right, bottom and
// top through the rectangle's edges; all normals point inside, so a point inside has a positive
// distance to all six. Always 1.
int BuildScreenRectFrustum(float fFov, float fAspect, float fLeft, float fTop, float fWidth, float fHeight,
                           float fFar, int nScreenWidth, int nScreenHeight, const CMatrix4& matView,
                           CPlane planes[6]);
