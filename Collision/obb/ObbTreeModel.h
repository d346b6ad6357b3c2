#pragma once
// A triangle set with a binary tree of oriented boxes over it, for exact segment tests against
// static meshes, tree meshes and vehicle parts. A mesh fills it once on the loading thread
// (BeginModel, one AddTri per triangle, EndModel); afterwards it is only read, by SegmentQuery and
// the scene tree's sphere descent on the main thread, so no locks are needed.
#include <memory>

#include "Collision/obb/ObbBox.h"
#include "Collision/obb/ObbMoment.h"
#include "Collision/obb/ObbTriangle.h"

class CObbTreeModel {
public:
    // Results of the build calls. The meshes make the calls in order and ignore the results.
    static constexpr int kOk = 0;
    static constexpr int kOutOfMemory = 1;
    static constexpr int kOutOfSequence = 4;  // the call still did its work
    static constexpr int kEmptyModel = 5;

    static constexpr int kStateNone = 0;  // a new model
    static constexpr int kStateBegun = 1;
    static constexpr int kStateProcessed = 3;

    CObbTreeModel() = default;
    ~CObbTreeModel() = default;
    CObbTreeModel(const CObbTreeModel&) = delete;  // boxes point into the model's own arrays
    CObbTreeModel& operator=(const CObbTreeModel&) = delete;

    // Discards boxes and triangles and sets the state to begun. Returns 4 when the model was
    // already begun (and still starts afresh), else 0.
    int BeginModel();
    // Appends one triangle (corners as three doubles each). After a finished build the model is
    // first begun afresh and the result is 4; the triangle is still added. Returns 1, adding
    // nothing, when the triangle array cannot grow; else 0.
    [[nodiscard]] int AddTri(const double p1[3], const double p2[3], const double p3[3], int nId);
    // Builds the box tree. 0 and state processed on success; 5 (state unchanged) when no triangle
    // was added; 1 (state unchanged, no boxes) when memory runs out.
    [[nodiscard]] int EndModel();

    [[nodiscard]] const ObbBox* GetBoxes() const {
        return m_pBoxes.get();
    }                                                           // root first; null before a build
    [[nodiscard]] int GetBoxCount() const { return m_nBoxes; }  // allocated: twice the triangle count
    [[nodiscard]] const ObbTriangle* GetTriangles() const { return m_pTris.get(); }
    [[nodiscard]] int GetTriangleCount() const { return m_nTris; }
    [[nodiscard]] int GetBuildState() const { return m_nBuildState; }
    [[nodiscard]] bool IsProcessed() const { return m_nBuildState == kStateProcessed; }

private:
    // Build steps, in the order EndModel runs them. All walk the tree with explicit stacks, so the
    // depth of an unbalanced tree (up to the triangle count) never touches the thread's stack.
    [[nodiscard]] int BuildHierarchy();
    // Splits the root pBoxes[0] (rotation: first column the split axis; centre: the mean) over the
    // nList triangles of pList, and every box below it, taking children from pBoxes[nNextBox] on.
    // Leaves each box's placement relative to its parent. Permutes pList. Returns false when its
    // work stack cannot be allocated.
    [[nodiscard]] bool SplitRecurse(ObbBox* pBoxes, int* pList, int nList, const ObbMoment* pMoments,
                                    int& nNextBox);
    void MakeLeaf(ObbBox& box, ObbTriangle& tri) const;
    // Stores R and T as pBox's model-space placement and composes every box below it from the
    // relative placements. Returns false when its work stack cannot be allocated.
    [[nodiscard]] bool SetModelSpaceTransforms(ObbBox* pBox, const double R[3][3], const double T[3]);
    void FreeAll();

    std::unique_ptr<ObbBox[]> m_pBoxes;
    int m_nBoxes = 0;
    std::unique_ptr<ObbTriangle[]> m_pTris;
    int m_nTris = 0;
    int m_nTriCapacity = 0;
    int m_nBuildState = kStateNone;
};
