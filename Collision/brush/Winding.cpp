#include "Collision/brush/Winding.h"

#include <kv/win32/MessageBox.h>

#include <cmath>

namespace {

enum class ESide { Front, Back, On };

// Half the side of a base winding: the square reaches far beyond any level before it is clipped.
constexpr float kBaseHalfSize = 9000.0f;

float Component(const CVector3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

}  // namespace

void CWinding::BaseWindingForPlane(const CBrushPlane& plane) {
    const CVector3& n = plane.m_vNormal;
    // The search starts far below any magnitude, so x wins ties over y, and y over z. A normal
    // without a number in it finds no axis and takes the x/y branch.
    int nAxis = -1;
    float fMax = -8192.0f;
    for (int i = 0; i < 3; ++i) {
        const float v = std::fabs(Component(n, i));
        if (v > fMax) {
            nAxis = i;
            fMax = v;
        }
    }
    CVector3 up = nAxis == 2 ? CVector3(1, 0, 0) : CVector3(0, 0, 1);
    up = up.Subtract(n.Scale(up.Dot(n))).Normalize();
    const CVector3 org = n.Scale(plane.m_fDistance);
    const CVector3 right = up.Cross(n).Scale(kBaseHalfSize);
    up = up.Scale(kBaseHalfSize);
    m_Points = {org.Subtract(right).Add(up), org.Add(right).Add(up), org.Add(right).Subtract(up),
                org.Subtract(right).Subtract(up)};
}

bool ClipWinding(CWinding& winding, const CBrushPlane& plane, bool bKeepOn, bool* pbWarned) {
    const std::vector<CVector3>& in = winding.m_Points;
    const std::size_t n = in.size();
    std::vector<float> dists(n);
    std::vector<ESide> sides(n);
    int nFront = 0, nBack = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = in[i].Dot(plane.m_vNormal) - plane.m_fDistance;
        dists[i] = d;
        // No tolerance: only an exact zero is on the plane (a NaN distance counts as on, too).
        sides[i] = d > 0.0f ? ESide::Front : d < 0.0f ? ESide::Back : ESide::On;
        nFront += sides[i] == ESide::Front;
        nBack += sides[i] == ESide::Back;
    }
    if (nFront > 0 && nBack == 0) return true;
    if (nFront == 0) {
        if (!(bKeepOn && nBack == 0)) winding.m_Points.clear();
        return true;
    }
    std::vector<CVector3> out;
    out.reserve(n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        const CVector3& p1 = in[i];
        if (sides[i] == ESide::On) {
            out.push_back(p1);
            continue;
        }
        if (sides[i] == ESide::Front) out.push_back(p1);
        const std::size_t j = (i + 1) % n;
        if (sides[j] == ESide::On || sides[j] == sides[i]) continue;
        const CVector3& p2 = in[j];
        const float t = dists[i] / (dists[i] - dists[j]);
        float mid[3];
        for (int k = 0; k < 3; ++k) {
            // Axial planes give their distance exactly, so neighbouring faces meet without a crack.
            const float fNormal = Component(plane.m_vNormal, k);
            if (fNormal == 1.0f)
                mid[k] = plane.m_fDistance;
            else if (fNormal == -1.0f)
                mid[k] = -plane.m_fDistance;
            else
                mid[k] = Component(p1, k) + t * (Component(p2, k) - Component(p1, k));
        }
        out.emplace_back(mid[0], mid[1], mid[2]);
    }
    const bool bFits = out.size() <= static_cast<std::size_t>(CWinding::kMaxPoints);
    winding.m_Points = std::move(out);
    if (!bFits && (pbWarned == nullptr || !*pbWarned)) {
        if (pbWarned != nullptr) *pbWarned = true;
        MessageBoxA(nullptr, "ClipWinding: points exceeded estimate", "BSP error", MB_OK | MB_ICONWARNING);
    }
    return bFits;
}
