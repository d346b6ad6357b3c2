#pragma once
// From the world to the screen through the renderer's camera matrices.
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

class CRenderer;

// out = (screen x, screen y, depth z/w, w) of point p under the renderer's view × projection;
// the half screen sizes are whole pixels. w <= 0 means the point is behind the camera (callers
// test it). Returns pOut.
CVector4* WorldToScreen(CVector4* pOut, const CRenderer* pRenderer, const CVector3& p);
