#include "models/mesh/VertexWeld.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr float kWeldDistanceSquared = 0.0001f;
constexpr float kWeldAngle = 0.0001f;
// Twice the weld distance: two vertices that weld lie in the same or in neighbouring cells, with
// room for the rounding of the single-precision distance test and of the cell division.
constexpr double kCellSize = 0.02;
// Cells beyond this index on an axis share the last one; positions so far out are single-precision
// values whose neighbours lie far more than a weld apart, so only equal coordinates meet there.
constexpr double kCellLimit = 1099511627776.0;  // 2^40

using CellKey = std::array<std::int64_t, 3>;

std::int64_t CellOf(float fCoordinate) {
    return static_cast<std::int64_t>(
        std::clamp(std::floor(static_cast<double>(fCoordinate) / kCellSize), -kCellLimit, kCellLimit));
}

bool IsFinite(const MeshVertex& v) {
    return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]);
}

// Open-addressed cells, each the head and tail of a list of representatives in the order made.
class CCellGrid {
public:
    explicit CCellGrid(std::size_t nMost) {
        const std::size_t nSlots = std::bit_ceil(std::max<std::size_t>(nMost * 2, 16));
        m_nMask = nSlots - 1;
        m_Keys.resize(nSlots);
        m_Head.assign(nSlots, -1);
        m_Tail.assign(nSlots, -1);
        m_Next.reserve(nMost);
    }

    // The first representative of the cell, -1 for an empty one; Next walks on.
    [[nodiscard]] std::int32_t First(const CellKey& key) const {
        const std::size_t n = Find(key);
        return m_Head[n];
    }
    [[nodiscard]] std::int32_t Next(std::int32_t nRepresentative) const {
        return m_Next[static_cast<std::size_t>(nRepresentative)];
    }

    // Files representative number nRepresentative (numbers are given in order, from 0) under key;
    // a representative that is in no cell is still numbered through Skip.
    void Add(const CellKey& key, std::int32_t nRepresentative) {
        const std::size_t n = Find(key);
        if (m_Head[n] < 0) {
            m_Keys[n] = key;
            m_Head[n] = nRepresentative;
        } else {
            m_Next[static_cast<std::size_t>(m_Tail[n])] = nRepresentative;
        }
        m_Tail[n] = nRepresentative;
        m_Next.push_back(-1);
    }
    void Skip() { m_Next.push_back(-1); }

private:
    [[nodiscard]] std::size_t Find(const CellKey& key) const {
        std::uint64_t h = static_cast<std::uint64_t>(key[0]) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(key[1]) * 0xC2B2AE3D27D4EB4Full;
        h ^= static_cast<std::uint64_t>(key[2]) * 0x165667B19E3779F9ull;
        std::size_t n = static_cast<std::size_t>(h ^ (h >> 29)) & m_nMask;
        while (m_Head[n] >= 0 && m_Keys[n] != key) n = (n + 1) & m_nMask;
        return n;
    }

    std::vector<CellKey> m_Keys;
    std::vector<std::int32_t> m_Head, m_Tail, m_Next;
    std::size_t m_nMask = 0;
};

}  // namespace

bool VerticesWeld(const MeshVertex& a, const MeshVertex& b) {
    const float dx = a.position[0] - b.position[0];
    const float dy = a.position[1] - b.position[1];
    const float dz = a.position[2] - b.position[2];
    if (!(dx * dx + dy * dy + dz * dz < kWeldDistanceSquared)) return false;
    const float fDot = a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] + a.normal[2] * b.normal[2];
    return std::acos(std::clamp(fDot, -1.0f, 1.0f)) < kWeldAngle;
}

void WeldVertices(const MeshVertex* pVertices, std::int32_t nVertices, std::vector<std::uint16_t>& newIndex,
                  std::vector<std::int32_t>& representatives) {
    const std::size_t nCount = nVertices > 0 ? static_cast<std::size_t>(nVertices) : 0;
    newIndex.assign(nCount, 0);
    representatives.clear();
    CCellGrid grid(nCount);
    for (std::size_t d = 0; d < nCount; ++d) {
        const MeshVertex& vertex = pVertices[d];
        std::int32_t nFound = -1;
        CellKey home{};
        const bool bFinite = IsFinite(vertex);
        if (bFinite) {
            home = {CellOf(vertex.position[0]), CellOf(vertex.position[1]), CellOf(vertex.position[2])};
            // The lowest-numbered representative that welds, over the 27 cells around the vertex;
            // each cell lists its representatives in order, so its first weld is its lowest.
            for (std::int64_t x = -1; x <= 1; ++x)
                for (std::int64_t y = -1; y <= 1; ++y)
                    for (std::int64_t z = -1; z <= 1; ++z) {
                        const CellKey key{home[0] + x, home[1] + y, home[2] + z};
                        for (std::int32_t r = grid.First(key); r >= 0 && (nFound < 0 || r < nFound);
                             r = grid.Next(r))
                            if (VerticesWeld(pVertices[representatives[static_cast<std::size_t>(r)]],
                                             vertex)) {
                                nFound = r;
                                break;
                            }
                    }
        }
        if (nFound < 0) {
            nFound = static_cast<std::int32_t>(representatives.size());
            representatives.push_back(static_cast<std::int32_t>(d));
            if (bFinite) {
                grid.Add(home, nFound);
            } else {
                grid.Skip();
            }
        }
        newIndex[d] = static_cast<std::uint16_t>(nFound);
    }
}
