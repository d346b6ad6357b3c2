// Strips from meshoptimizer: the list is ordered for the vertex cache, stripified with degenerate
// stitches, and the strip is kept only when it is shorter and draws the same oriented triangles.
// The library's best cache order rescores every triangle of a vertex each time that vertex is
// used, so its cost grows with the square of the corners a vertex has; a list with a vertex past
// kMaxOrderedValence (a long fan, or a file's faces left at their zero corners) is ordered by the
// library's simple cache model instead, whose cost grows with the list alone.
#include <kv/tristrip/NvTriStrip.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace {

// More triangle corners on one vertex than any model's vertex has (a cap of 64 segments has 64).
constexpr size_t kMaxOrderedValence = 256;
constexpr unsigned kFifoCacheSize = 16;

using CTriangle = std::array<uint32_t, 3>;

// The triangle turned so its smallest index comes first; the winding is kept.
CTriangle Canonical(uint32_t a, uint32_t b, uint32_t c) {
    if (b < a && b < c) return {b, c, a};
    if (c < a && c < b) return {c, a, b};
    return {a, b, c};
}

bool IsDegenerate(uint32_t a, uint32_t b, uint32_t c) {
    return a == b || b == c || a == c;
}

// The drawn triangles of a list, sorted, degenerate ones left out.
std::vector<CTriangle> ListTriangles(const uint32_t* p, size_t n) {
    std::vector<CTriangle> out;
    out.reserve(n / 3);
    for (size_t i = 0; i + 2 < n; i += 3)
        if (!IsDegenerate(p[i], p[i + 1], p[i + 2])) out.push_back(Canonical(p[i], p[i + 1], p[i + 2]));
    std::sort(out.begin(), out.end());
    return out;
}

// The drawn triangles of a strip: every other triangle is read the other way round.
std::vector<CTriangle> StripTriangles(const uint32_t* p, size_t n) {
    std::vector<CTriangle> out;
    out.reserve(n);
    for (size_t i = 0; i + 2 < n; ++i) {
        const uint32_t a = (i & 1) ? p[i + 1] : p[i], b = (i & 1) ? p[i] : p[i + 1], c = p[i + 2];
        if (!IsDegenerate(a, b, c)) out.push_back(Canonical(a, b, c));
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool FillGroup(PrimitiveGroup& group, int32_t type, const uint32_t* p, size_t n) {
    group.indices = new (std::nothrow) uint16_t[n];
    if (!group.indices) return false;
    for (size_t i = 0; i < n; ++i) group.indices[i] = static_cast<uint16_t>(p[i]);
    group.type = type;
    group.indexCount = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

bool GenerateStrips(const uint16_t* pIndices, uint32_t nIndexCount, PrimitiveGroup** pGroups,
                    uint16_t* pGroupCount, bool) {
    if (!pGroups || !pGroupCount || (nIndexCount > 0 && !pIndices) || nIndexCount % 3 != 0) return false;
    if (nIndexCount == 0) {
        *pGroups = nullptr;
        *pGroupCount = 0;
        return true;
    }
    const std::vector<uint32_t> list(pIndices, pIndices + nIndexCount);
    const size_t nVertices = *std::max_element(list.begin(), list.end()) + size_t{1};
    std::vector<uint32_t> ordered(list.size());
    std::vector<size_t> corners(nVertices, 0);
    size_t nMostCorners = 0;
    for (const uint32_t n : list) nMostCorners = std::max(nMostCorners, ++corners[n]);
    if (nMostCorners <= kMaxOrderedValence)
        meshopt_optimizeVertexCache(ordered.data(), list.data(), list.size(), nVertices);
    else
        meshopt_optimizeVertexCacheFifo(ordered.data(), list.data(), list.size(), nVertices, kFifoCacheSize);
    std::vector<uint32_t> strip(meshopt_stripifyBound(list.size()));
    strip.resize(meshopt_stripify(strip.data(), ordered.data(), ordered.size(), nVertices, 0));

    const bool bStrip = strip.size() < list.size() &&
                        StripTriangles(strip.data(), strip.size()) == ListTriangles(list.data(), list.size());
    auto* pOut = new (std::nothrow) PrimitiveGroup[1];
    if (!pOut) return false;
    const bool bFilled = bStrip ? FillGroup(pOut[0], PT_STRIP, strip.data(), strip.size())
                                : FillGroup(pOut[0], PT_LIST, list.data(), list.size());
    if (!bFilled) {
        delete[] pOut;
        return false;
    }
    *pGroups = pOut;
    *pGroupCount = 1;
    return true;
}

void DeleteStrips(PrimitiveGroup* pGroups) {
    delete[] pGroups;
}
