#pragma once
// An edge shared by two faces of a brush, found by the bevel step.
#include "engine/math/Vector3.h"

class CBrushFace;

class CBrushEdge {
public:
    CVector3 m_vA, m_vB;  // end points as the first face walks them
    CBrushFace* m_pFirstFace = nullptr;
    CBrushFace* m_pSecondFace = nullptr;  // walks the edge from b to a; null while unmatched
    CVector3 m_vBevelNormal;              // zero unless a bevel plane was added here
    bool m_bBevelled = false;
};
