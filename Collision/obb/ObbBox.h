#pragma once
// One oriented box of a CObbTreeModel's tree. All boxes of a model live in one array whose first
// element is the root; the child and triangle pointers point into the model's own arrays.
struct ObbTriangle;

struct ObbBox {
    // Placement relative to the parent box (the root's relative to the model). The box's axes are
    // the columns of the rotation (row-major).
    double m_Rotation[3][3] = {};
    double m_Position[3] = {};
    // The same placement in model space; the scene tree's sphere descent reads the centre.
    double m_ModelRotation[3][3] = {};
    double m_ModelCentre[3] = {};
    double m_Extents[3] = {};    // half extents along the box's own axes
    ObbBox* m_pFirst = nullptr;  // both children null at a leaf
    ObbBox* m_pSecond = nullptr;
    ObbTriangle* m_pTriangle = nullptr;  // leaves only

    [[nodiscard]] bool IsLeaf() const { return m_pFirst == nullptr; }
};
