/*
 * Builds a binary tree of oriented boxes over a set of triangles. BeginModel empties the model,
 * AddTri stores triangles and EndModel runs the build: moments per triangle, then a top-down split
 * along each box's first axis until single triangles remain as leaves. Placements are in model
 * space during the split and are then made relative to the parent, after which
 * SetModelSpaceTransforms composes them down the tree into separate fields. Boxes point at each
 * other and at triangles inside the model's two arrays, so those arrays must stay put while the
 * tree is in use.
 */
#include "Collision/obb/ObbTreeModel.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "Collision/obb/ObbEigen.h"
#include "Collision/obb/ObbMatrix.h"
#include "engine/math/TriangleNormal.h"

namespace {

// A child whose covariance needs more sweeps than this keeps the identity rotation: its axes
// would not be trustworthy, and an axis-aligned box still bounds its triangles.
constexpr int kMaxChildSweeps = 30;

// Moment sums of one group of triangles.
struct GroupSums {
    double dArea = 0;
    double Am[3] = {};
    double S[3][3] = {};

    // The sums already carry the area from ComputeMoment, so only the centroid is weighted here.
    void Add(const ObbMoment& m) {
        dArea += m.m_dArea;
        for (int i = 0; i < 3; ++i) {
            Am[i] += m.m_dArea * m.m_Centroid[i];
            for (int j = 0; j < 3; ++j) S[i][j] += m.m_Sums[i][j];
        }
    }
    void MeanAndCovariance(double mean[3], double c[3][3]) const {
        for (int i = 0; i < 3; ++i) {
            mean[i] = Am[i] / dArea;
            for (int j = 0; j < 3; ++j) c[i][j] = S[i][j] - Am[i] * Am[j] / dArea;
        }
    }
};

// A group still to be split: nCount entries from nBegin, counted from the start of the whole
// triangle list and not from the parent's part of it.
struct SplitItem {
    int nBox;
    int nBegin;
    int nCount;
};

inline double Dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void Cross3(double out[3], const double a[3], const double b[3]) {
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// R transposed x v: v in the box's axes.
inline void MTxV(double out[3], const double R[3][3], const double v[3]) {
    const double r[3] = {R[0][0] * v[0] + R[1][0] * v[1] + R[2][0] * v[2],
                         R[0][1] * v[0] + R[1][1] * v[1] + R[2][1] * v[2],
                         R[0][2] * v[0] + R[1][2] * v[1] + R[2][2] * v[2]};
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// Widens the bounds, which are in the axes of R, to take in the model-space point p.
inline void ExtendBounds(double lo[3], double hi[3], const double R[3][3], const double p[3]) {
    double q[3];
    MTxV(q, R, p);
    for (int i = 0; i < 3; ++i) {
        if (q[i] < lo[i]) lo[i] = q[i];
        if (q[i] > hi[i]) hi[i] = q[i];
    }
}

// Centre (model space, R x the middle of the bounds) and half extents from bounds in the box's axes.
inline void SetCentreAndExtents(ObbBox& box, const double lo[3], const double hi[3]) {
    double c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = (lo[i] + hi[i]) * 0.5;
        // Bounds of -1 and 5 give a middle of 2 and a half extent of 3.
        box.m_Extents[i] = (hi[i] - lo[i]) * 0.5;
    }
    const double zero[3] = {0, 0, 0};
    // Reads the box's rotation, so that must be final before this call.
    MxVpV(box.m_Position, box.m_Rotation, c, zero);
}

// Gives null instead of throwing when memory runs out, which the callers turn into a failure
// result. Elements of plain types such as int start uninitialised.
template <class T>
std::unique_ptr<T[]> NewArray(std::size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

CVector3 ToVector(const double p[3]) {
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// The corners stay in double precision for the build, while the planes are worked out from float
// copies.
void FillTriangle(ObbTriangle& tri, const double p1[3], const double p2[3], const double p3[3], int nId) {
    tri.m_nId = nId;
    for (int i = 0; i < 3; ++i) {
        tri.m_P1[i] = p1[i];
        tri.m_P2[i] = p2[i];
        tri.m_P3[i] = p3[i];
    }
    const CVector3 v1 = ToVector(p1);
    const CVector3 v2 = ToVector(p2);
    const CVector3 v3 = ToVector(p3);
    // (p3 - p2) x (p1 - p2): the orientation the edge planes below need to face inwards.
    CVector3 n;
    ComputeTriangleNormal(n, v3, v2, v1);
    // The distance is chosen so that the plane passes through v1.
    tri.m_Plane = CPlane(n.x, n.y, n.z, -n.Dot(v1));
    // A corner shifted along the normal supplies the third point of each edge plane, which
    // therefore stands upright on the triangle along that edge.
    const CVector3 v2n = v2.Add(n);
    const CVector3 v3n = v3.Add(n);
    tri.m_EdgePlanes[0].FromTriangle(v3, v2, v2n, 1);
    tri.m_EdgePlanes[1].FromTriangle(v3, v3n, v1, 1);
    tri.m_EdgePlanes[2].FromTriangle(v2n, v2, v1, 1);
}

}  // namespace

void CObbTreeModel::FreeAll() {
    m_pBoxes.reset();
    m_nBoxes = 0;
    m_pTris.reset();
    m_nTris = 0;
    m_nTriCapacity = 0;
}

int CObbTreeModel::BeginModel() {
    // A second begin in a row is reported but still starts an empty model.
    const int nResult = m_nBuildState == kStateBegun ? kOutOfSequence : kOk;
    FreeAll();
    m_nBuildState = kStateBegun;
    return nResult;
}

int CObbTreeModel::AddTri(const double p1[3], const double p2[3], const double p3[3], int nId) {
    int nResult = kOk;
    // Leaves point into m_pTris, which may be replaced below, so a finished model is dropped
    // first. The triangle then becomes the first of a new model, and the result tells the caller
    // of the restart.
    if (m_nBuildState == kStateProcessed) {
        (void)BeginModel();
        nResult = kOutOfSequence;
    }
    if (m_nTris == m_nTriCapacity) {
        // Checked before doubling so the capacity cannot overflow. On either memory failure the
        // triangles stored so far are kept and the new one is not added.
        if (m_nTriCapacity > INT_MAX / 2) return kOutOfMemory;
        // Capacities run 1, 2, 4, 8, so the fifth triangle causes a growth to 8.
        const int nCapacity = m_nTriCapacity == 0 ? 1 : m_nTriCapacity * 2;
        std::unique_ptr<ObbTriangle[]> pGrown = NewArray<ObbTriangle>(static_cast<std::size_t>(nCapacity));
        if (!pGrown) return kOutOfMemory;
        for (int i = 0; i < m_nTris; ++i) pGrown[i] = m_pTris[i];
        m_pTris = std::move(pGrown);
        m_nTriCapacity = nCapacity;
    }
    FillTriangle(m_pTris[m_nTris], p1, p2, p3, nId);
    ++m_nTris;
    return nResult;
}

// The state changes only after a successful build; an empty or failed one leaves it as it was.
int CObbTreeModel::EndModel() {
    if (m_nTris == 0) return kEmptyModel;
    const int nResult = BuildHierarchy();
    if (nResult == kOk) m_nBuildState = kStateProcessed;
    return nResult;
}

int CObbTreeModel::BuildHierarchy() {
    if (m_nTris > INT_MAX / 2) return kOutOfMemory;
    const int n = m_nTris;
    // A binary tree with n leaves has 2n - 1 boxes, so one element stays unused: 3 triangles use 5
    // of 6.
    const int nBoxes = 2 * n;
    // Built aside and swapped in at the end, so a failed build leaves any earlier tree intact.
    std::unique_ptr<ObbBox[]> pBoxes = NewArray<ObbBox>(static_cast<std::size_t>(nBoxes));
    std::unique_ptr<ObbMoment[]> pMoments = NewArray<ObbMoment>(static_cast<std::size_t>(n));
    std::unique_ptr<int[]> pList = NewArray<int>(static_cast<std::size_t>(n));
    if (!pBoxes || !pMoments || !pList) return kOutOfMemory;

    for (int i = 0; i < n; ++i) {
        const ObbTriangle& tri = m_pTris[i];
        ComputeMoment(pMoments[i], tri.m_P1, tri.m_P2, tri.m_P3);
        pList[i] = i;
    }
    // Zero-area triangles still need a weight, or a group of them would have no mean.
    GiveZeroAreasStandIn(pMoments.get(), n);

    GroupSums all;
    for (int i = 0; i < n; ++i) all.Add(pMoments[i]);
    ObbBox& root = pBoxes[0];
    double c[3][3];
    // Until the box is split, m_Position holds the area-weighted mean that the split plane passes
    // through, not the box's centre.
    all.MeanAndCovariance(root.m_Position, c);
    (void)EigenAndSort(root.m_Rotation, c);

    int nNextBox = 1;
    if (!SplitRecurse(pBoxes.get(), pList.get(), n, pMoments.get(), nNextBox)) return kOutOfMemory;
    if (!SetModelSpaceTransforms(&root, root.m_Rotation, root.m_Position)) return kOutOfMemory;
    // Moving the pointer hands over the array without relocating the boxes, so the child pointers
    // set during the build remain valid.
    m_pBoxes = std::move(pBoxes);
    m_nBoxes = nBoxes;
    return kOk;
}

// Splits the list in place with an explicit stack, so a lopsided tree cannot exhaust the call
// stack. On entry the root must hold its rotation and mean; on success each box reached is placed
// relative to its parent. False means the stack could not be allocated.
bool CObbTreeModel::SplitRecurse(ObbBox* pBoxes, int* pList, int nList, const ObbMoment* pMoments,
                                 int& nNextBox) {
    // Depth first, first child before second, as a recursive descent would go; a box never has
    // more pending siblings than its depth, so nList + 1 entries always suffice.
    std::unique_ptr<SplitItem[]> pStack = NewArray<SplitItem>(static_cast<std::size_t>(nList) + 1);
    if (!pStack) return false;
    const int nFirstBox = 0;
    int nTop = 0;
    pStack[nTop++] = {nFirstBox, 0, nList};
    while (nTop > 0) {
        const SplitItem item = pStack[--nTop];
        ObbBox& box = pBoxes[item.nBox];
        int* list = pList + item.nBegin;
        const int n = item.nCount;
        // Happens only for a model of one triangle, because smaller groups become leaves below
        // without being pushed.
        if (n == 1) {
            MakeLeaf(box, m_pTris[list[0]]);
            continue;
        }
        const double axis[3] = {box.m_Rotation[0][0], box.m_Rotation[1][0], box.m_Rotation[2][0]};
        // Must be taken before SetCentreAndExtents replaces the mean in m_Position.
        const double dSplit = Dot3(axis, box.m_Position);
        double lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            // Inverted bounds, so the first corner sets both ends.
            lo[i] = std::numeric_limits<double>::infinity();
            hi[i] = -std::numeric_limits<double>::infinity();
        }
        GroupSums g1, g2;
        int n1 = 0;
        for (int i = 0; i < n; ++i) {
            const int nTri = list[i];
            const ObbTriangle& tri = m_pTris[nTri];
            ExtendBounds(lo, hi, box.m_Rotation, tri.m_P1);
            ExtendBounds(lo, hi, box.m_Rotation, tri.m_P2);
            ExtendBounds(lo, hi, box.m_Rotation, tri.m_P3);
            const double dProj = Dot3(axis, pMoments[nTri].m_Centroid);
            // Two triangles are always parted one and one. Otherwise the centroid decides, and one
            // exactly on the plane goes to the second group.
            const bool bFirst = n == 2 ? i == 0 : dProj < dSplit;
            if (bFirst) {
                // Keeps the first group in list[0] to list[n1 - 1]. If only the last of {4, 7, 9}
                // lies below the plane, the list becomes {9, 7, 4} with n1 = 1. The entry moved to
                // i has already been counted in the second group.
                std::swap(list[i], list[n1]);
                ++n1;
                g1.Add(pMoments[nTri]);
            } else {
                g2.Add(pMoments[nTri]);
            }
        }
        if (n1 == 0 || n1 == n) {
            // Every centroid on one side of the mean: halve the list so the build always ends.
            n1 = n / 2;
            // One group holds all the sums and the other none, so both are gathered anew for the
            // halves. Five triangles split into 2 and 3.
            g1 = GroupSums();
            g2 = GroupSums();
            for (int i = 0; i < n; ++i) (i < n1 ? g1 : g2).Add(pMoments[list[i]]);
        }
        // From here m_Position is the centre of the bounds in model space.
        SetCentreAndExtents(box, lo, hi);

        // Children are taken in pairs behind all boxes handed out so far, which gives the
        // parent-before-child order that the backward pass below relies on.
        const int nChild[2] = {nNextBox, nNextBox + 1};
        nNextBox += 2;
        box.m_pFirst = &pBoxes[nChild[0]];
        box.m_pSecond = &pBoxes[nChild[1]];
        const SplitItem groups[2] = {{nChild[0], item.nBegin, n1}, {nChild[1], item.nBegin + n1, n - n1}};
        const GroupSums* sums[2] = {&g1, &g2};
        for (int k = 0; k < 2; ++k) {
            ObbBox& child = pBoxes[groups[k].nBox];
            if (groups[k].nCount == 1) {
                MakeLeaf(child, m_pTris[pList[groups[k].nBegin]]);
                continue;
            }
            double cov[3][3];
            // The child's mean waits in m_Position for its own split.
            sums[k]->MeanAndCovariance(child.m_Position, cov);
            // A matrix that did not converge reports 50 sweeps and so ends up here too.
            if (EigenAndSort(child.m_Rotation, cov) > kMaxChildSweeps)
                std::memcpy(child.m_Rotation, kObbIdentity, sizeof child.m_Rotation);
        }
        // Pushed in reverse so that the first child is popped next.
        for (int k = 1; k >= 0; --k)
            if (groups[k].nCount > 1) pStack[nTop++] = groups[k];
    }

    // Every box now holds its model-space placement. Make each child's relative to its parent;
    // children sit after their parent in the array, so walking backwards converts a box's
    // children while the box itself still holds model-space values.
    for (int i = nNextBox - 1; i >= nFirstBox; --i) {
        const ObbBox& parent = pBoxes[i];
        if (parent.IsLeaf()) continue;
        for (ObbBox* pChild : {parent.m_pFirst, parent.m_pSecond}) {
            // The transpose of a rotation is its inverse, so this expresses the child's axes in
            // the parent's.
            MTxM(pChild->m_Rotation, parent.m_Rotation, pChild->m_Rotation);
            double d[3];
            VmV(d, pChild->m_Position, parent.m_Position);
            // With an unrotated parent centred at (10, 0, 0), a child at (12, 1, 0) gets the
            // position (2, 1, 0).
            MTxV(pChild->m_Position, parent.m_Rotation, d);
        }
    }
    return true;
}

// Fits a flat box: first axis along the longest edge, third along the triangle's normal, second
// across both. Corners (0,0,0), (4,0,0), (0,3,0) give the first axis (0.8, -0.6, 0) and half
// extents 2.5, 1.2 and 0. The placement written is in model space.
void CObbTreeModel::MakeLeaf(ObbBox& box, ObbTriangle& tri) const {
    double e12[3], e23[3], e31[3];
    VmV(e12, tri.m_P1, tri.m_P2);
    VmV(e23, tri.m_P2, tri.m_P3);
    VmV(e31, tri.m_P3, tri.m_P1);
    const double l12 = Dot3(e12, e12);
    const double l23 = Dot3(e23, e23);
    const double l31 = Dot3(e31, e31);
    const double* pLongest;
    // Squared lengths are enough to compare, which leaves a single square root for the chosen
    // edge.
    if (l12 > l23)
        pLongest = l12 > l31 ? e12 : e31;
    else
        pLongest = l23 > l31 ? e23 : e31;
    // Stays the x axis when all three corners coincide and no edge has a direction.
    double first[3] = {1, 0, 0};
    const double dLongest = std::sqrt(Dot3(pLongest, pLongest));
    if (dLongest > 0.0)
        for (int i = 0; i < 3; ++i) first[i] = pLongest[i] / dLongest;
    double third[3];
    Cross3(third, e12, e23);
    double dThird = std::sqrt(Dot3(third, third));
    if (!(dThird > 0.0)) {
        // All corners on one line: any axis across the first still gives the flat box that holds
        // the triangle, where normalising the zero cross product would give NaN axes.
        const double other[3] = {std::fabs(first[0]) < 0.5 ? 1.0 : 0.0, std::fabs(first[0]) < 0.5 ? 0.0 : 1.0,
                                 0.0};
        // The helper axis is x when the first axis leans little towards x and y otherwise, so the
        // two are never parallel and the product has a length to divide by.
        Cross3(third, first, other);
        dThird = std::sqrt(Dot3(third, third));
    }
    for (int i = 0; i < 3; ++i) third[i] /= dThird;
    double second[3];
    // Both inputs are perpendicular unit vectors, so the result needs no normalising.
    Cross3(second, third, first);
    for (int r = 0; r < 3; ++r) {
        box.m_Rotation[r][0] = first[r];
        box.m_Rotation[r][1] = second[r];
        box.m_Rotation[r][2] = third[r];
    }
    double lo[3], hi[3];
    // The first corner seeds both ends of the bounds.
    MTxV(lo, box.m_Rotation, tri.m_P1);
    for (int i = 0; i < 3; ++i) hi[i] = lo[i];
    ExtendBounds(lo, hi, box.m_Rotation, tri.m_P2);
    ExtendBounds(lo, hi, box.m_Rotation, tri.m_P3);
    SetCentreAndExtents(box, lo, hi);
    box.m_pFirst = nullptr;
    box.m_pSecond = nullptr;
    box.m_pTriangle = &tri;
}

// Walks from the root down, composing each parent's finished model placement with the child's
// relative one, so SplitRecurse must have made the placements relative first. Returns false if the
// stack cannot be allocated.
bool CObbTreeModel::SetModelSpaceTransforms(ObbBox* pBox, const double R[3][3], const double T[3]) {
    std::memcpy(pBox->m_ModelRotation, R, sizeof pBox->m_ModelRotation);
    std::memcpy(pBox->m_ModelCentre, T, sizeof pBox->m_ModelCentre);
    // Pending boxes head separate subtrees with at least one leaf each, so there are never more of
    // them than triangles.
    std::unique_ptr<ObbBox*[]> pStack = NewArray<ObbBox*>(static_cast<std::size_t>(m_nTris) + 1);
    if (!pStack) return false;
    int nTop = 0;
    pStack[nTop++] = pBox;
    while (nTop > 0) {
        const ObbBox* pParent = pStack[--nTop];
        if (pParent->IsLeaf()) continue;
        for (ObbBox* pChild : {pParent->m_pSecond, pParent->m_pFirst}) {
            MxM(pChild->m_ModelRotation, pParent->m_ModelRotation, pChild->m_Rotation);
            MxVpV(pChild->m_ModelCentre, pParent->m_ModelRotation, pChild->m_Position,
                  pParent->m_ModelCentre);
            // Pushed only once its model placement is complete, since its own children are
            // computed from it.
            pStack[nTop++] = pChild;
        }
    }
    return true;
}
