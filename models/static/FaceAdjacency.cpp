#include "models/static/FaceAdjacency.h"

#include <algorithm>
#include <bit>

#include "models/mesh/MeshRecords.h"

namespace {

// The two lowest-numbered faces holding one corner pair (or one vertex), -1 where fewer do.
struct FirstTwo {
    std::int32_t nFirst = -1;
    std::int32_t nSecond = -1;

    void Add(std::int32_t nFace) {
        // Faces arrive in ascending order and each at most once per key.
        if (nFirst < 0) {
            nFirst = nFace;
        } else if (nSecond < 0) {
            nSecond = nFace;
        }
    }
    [[nodiscard]] std::int32_t OtherThan(std::int32_t nFace) const {
        return nFirst != nFace ? nFirst : nSecond;
    }
};

// An open-addressed table from a corner pair (lower index in the high half) to its first two faces.
// A pair's key never has both halves 0xFFFF, since its corners differ: that key marks a free slot.
class CPairIndex {
public:
    explicit CPairIndex(std::size_t nPairs) {
        const std::size_t nSlots = std::bit_ceil(std::max<std::size_t>(nPairs * 2, 16));
        m_nMask = nSlots - 1;
        m_nShift = 32 - std::countr_zero(nSlots);
        m_Keys.assign(nSlots, kFree);
        m_Faces.resize(nSlots);
    }

    static std::uint32_t Key(std::uint16_t u, std::uint16_t v) {
        return u < v ? (static_cast<std::uint32_t>(u) << 16 | v) : (static_cast<std::uint32_t>(v) << 16 | u);
    }

    FirstTwo& Slot(std::uint32_t nKey) {
        std::size_t n = Home(nKey);
        while (m_Keys[n] != nKey && m_Keys[n] != kFree) n = (n + 1) & m_nMask;
        m_Keys[n] = nKey;
        return m_Faces[n];
    }
    // The slot of a key that was added (every edge of every face was).
    [[nodiscard]] const FirstTwo& Find(std::uint32_t nKey) const {
        std::size_t n = Home(nKey);
        while (m_Keys[n] != nKey) n = (n + 1) & m_nMask;
        return m_Faces[n];
    }

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;

    [[nodiscard]] std::size_t Home(std::uint32_t nKey) const {
        return static_cast<std::size_t>((nKey * 0x9E3779B1u) >> m_nShift) & m_nMask;
    }

    std::vector<std::uint32_t> m_Keys;
    std::vector<FirstTwo> m_Faces;
    std::size_t m_nMask = 0;
    int m_nShift = 0;
};

bool RepeatsACorner(const MeshFace& face) {
    return face.a == face.b || face.b == face.c || face.c == face.a;
}

}  // namespace

CFaceAdjacency BuildFaceAdjacencyTable(const MeshFace* pFaces, int nFaces) {
    if (pFaces == nullptr || nFaces < 1) return CFaceAdjacency(0);
    CFaceAdjacency table(nFaces);
    // A face holds both corners of an edge exactly when the two are among its own corner pairs, so
    // the faces are filed under each distinct pair of their corners, in ascending face order.
    CPairIndex pairs(static_cast<std::size_t>(nFaces) * 3);
    bool bRepeats = false;
    for (std::int32_t f = 0; f < nFaces; ++f) {
        const MeshFace& face = pFaces[f];
        const std::uint32_t keys[3] = {CPairIndex::Key(face.a, face.b), CPairIndex::Key(face.b, face.c),
                                       CPairIndex::Key(face.c, face.a)};
        if (RepeatsACorner(face)) {
            // One distinct pair at most; an edge of one vertex is answered by the vertex index.
            bRepeats = true;
            for (std::uint32_t nKey : keys)
                if ((nKey >> 16) != (nKey & 0xFFFFu)) {
                    pairs.Slot(nKey).Add(f);
                    break;
                }
            continue;
        }
        for (std::uint32_t nKey : keys) pairs.Slot(nKey).Add(f);
    }
    // Faces by each vertex they hold, needed only for edges whose two corners are one vertex.
    std::vector<FirstTwo> byVertex;
    if (bRepeats) {
        byVertex.resize(0x10000);
        for (std::int32_t f = 0; f < nFaces; ++f) {
            const MeshFace& face = pFaces[f];
            byVertex[face.a].Add(f);
            if (face.b != face.a) byVertex[face.b].Add(f);
            if (face.c != face.a && face.c != face.b) byVertex[face.c].Add(f);
        }
    }
    for (std::int32_t f = 0; f < nFaces; ++f) {
        const MeshFace& face = pFaces[f];
        const std::uint16_t edges[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
        std::array<std::int32_t, 3>& entry = table.m_Neighbours[static_cast<std::size_t>(f)];
        for (std::size_t e = 0; e < 3; ++e) {
            const std::uint16_t u = edges[e][0], v = edges[e][1];
            entry[e] = u == v ? byVertex[u].OtherThan(f) : pairs.Find(CPairIndex::Key(u, v)).OtherThan(f);
        }
    }
    return table;
}
