// Building a geometry block from an export object: copying, welding, splitting the texture
// channels and making the strips of each material group.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "models/mesh/AseRecords.h"
#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/MeshGeometry.h"
#include "models/mesh/VertexWeld.h"

namespace {

// Absolute and inclusive, applied to u and v separately: 0.5 matches 0.50005 but not 0.5002.
// Coordinates are not wrapped, so 0 and 1 stay different.
constexpr float kUvTolerance = 0.0001f;

// Only the upper bound needs testing because the corner indices are unsigned. With no faces it
// succeeds without touching pFaces.
bool FacesFit(const MeshFace* pFaces, std::int32_t nFaces, std::int32_t nVertices) {
    for (std::int32_t f = 0; f < nFaces; ++f)
        if (pFaces[f].a >= nVertices || pFaces[f].b >= nVertices || pFaces[f].c >= nVertices) return false;
    return true;
}

// The corner array is flat, three entries per face. A channel with no UV vertices fails as soon as
// there is one face, since even index 0 is then out of range.
bool CornersFit(const UvChannel& channel, std::int32_t nFaces) {
    if (channel.m_pFaceCorners == nullptr || channel.m_nCount < 0) return false;
    for (std::int32_t i = 0; i < 3 * nFaces; ++i)
        if (channel.m_pFaceCorners[i] >= channel.m_nCount) return false;
    return channel.m_nCount == 0 || channel.m_pCoordinates != nullptr;
}

// The sum is 64-bit so that large counts cannot wrap and slip under nFaces. It may fall short of
// nFaces: counts {2, 3} fit a block of 6 faces, and face 5 then belongs to no group and gets no
// strips.
bool GroupsFit(const std::int32_t* pCounts, std::int32_t nGroups, std::int32_t nFaces) {
    if (nGroups < 0 || (nGroups > 0 && pCounts == nullptr)) return false;
    long long nSum = 0;
    for (std::int32_t g = 0; g < nGroups; ++g) {
        if (pCounts[g] < 0) return false;
        nSum += pCounts[g];
    }
    return nSum <= nFaces;
}

// Any k other than 0 or 1 gives c. Corner k of face f matches entry 3 * f + k of a channel's
// corner array, and the loops below rely on that pairing.
std::uint16_t Corner(const MeshFace& face, int k) {
    return k == 0 ? face.a : (k == 1 ? face.b : face.c);
}

void SetCorner(MeshFace& face, int k, std::uint16_t n) {
    (k == 0 ? face.a : (k == 1 ? face.b : face.c)) = n;
}

// One UV vertex of the split channel, kept as references to where it was first seen. The
// coordinates and the material are looked up through incoming and face; uv0 is -1 for channel 0,
// or when there is no channel 0.
struct ListedUv {
    std::uint16_t incoming;  // the UV index the corner came with
    std::int32_t face;
    std::int32_t uv0;  // channel 1: the corner's channel-0 UV index
};

}  // namespace

// All checks on the object run before the first allocation, and the work is done on a local block.
// Later refusals come only from the two finishing steps, which also act on that local block, so
// this object changes only at the final swap.
bool CMeshGeometry::FromAse(const AseGeomObject* pObject) {
    if (pObject == nullptr) return false;
    const AseGeomObject& object = *pObject;
    if (object.m_nVertexCount < 0 || object.m_nVertexCount > kMeshMaxVertices || object.m_nFaceCount < 0)
        return false;
    const auto nVertices = static_cast<std::size_t>(object.m_nVertexCount);
    const auto nFaces = static_cast<std::size_t>(object.m_nFaceCount);
    if ((nVertices > 0 && object.m_pVertices == nullptr) || (nFaces > 0 && object.m_pFaces == nullptr))
        return false;
    if (nFaces > 0 && !FacesFit(object.m_pFaces, object.m_nFaceCount, object.m_nVertexCount)) return false;
    for (int c = 0; c < 2; ++c)
        if (object.m_bChannelPresent[c] != 0 && nFaces > 0 &&
            !CornersFit(object.m_Channels[c], object.m_nFaceCount))
            return false;
    if (!GroupsFit(object.m_pGroupFaceCounts, object.m_nGroupCount, object.m_nFaceCount)) return false;

    CMeshGeometry block;
    block.m_nVertexCount = object.m_nVertexCount;
    block.m_nFaceCount = object.m_nFaceCount;
    if (nVertices > 0) {
        block.m_pVertices = new MeshVertex[nVertices];
        std::copy(object.m_pVertices, object.m_pVertices + nVertices, block.m_pVertices);
    }
    if (nFaces > 0) {
        block.m_pFaces = new MeshFace[nFaces];
        std::copy(object.m_pFaces, object.m_pFaces + nFaces, block.m_pFaces);
        // The trailing () zeroes the normals, so an object without any gets zero vectors. Later
        // steps keep the order and number of faces, so these entries keep matching their faces.
        block.m_pFaceNormals = new float[nFaces][3]();
        if (object.m_pFaceNormals != nullptr)
            std::memcpy(block.m_pFaceNormals, object.m_pFaceNormals, 12u * nFaces);
        for (int c = 0; c < 2; ++c) {
            if (object.m_bChannelPresent[c] == 0) continue;
            const UvChannel& from = object.m_Channels[c];
            UvChannel& to = block.m_Channels[c];
            block.m_bChannelPresent[c] = 1;
            to.m_nCount = from.m_nCount;
            to.m_pFaceCorners = new std::uint16_t[3 * nFaces];
            std::copy(from.m_pFaceCorners, from.m_pFaceCorners + 3 * nFaces, to.m_pFaceCorners);
            to.m_pCoordinates = new float[static_cast<std::size_t>(from.m_nCount)][3];
            if (from.m_nCount > 0) std::memcpy(to.m_pCoordinates, from.m_pCoordinates, 12u * from.m_nCount);
        }
    }
    block.m_nGroupCount = object.m_nGroupCount;
    // Allocated even for zero groups, so the pointer is non-null while m_nGroupCount is 0; test
    // the count, not the pointer.
    block.m_pGroupFaceCounts = new std::int32_t[static_cast<std::size_t>(object.m_nGroupCount)];
    if (object.m_nGroupCount > 0)
        std::copy(object.m_pGroupFaceCounts, object.m_pGroupFaceCounts + object.m_nGroupCount,
                  block.m_pGroupFaceCounts);
    if (object.m_pSkin != nullptr && nVertices > 0) {
        block.m_pSkin = new SkinVertex[nVertices];
        for (std::size_t v = 0; v < nVertices; ++v) {
            SkinVertex& skin = block.m_pSkin[v];
            // The source may hold fewer skin records than vertices: with 10 vertices and
            // m_nSkinCount 8, records 8 and 9 stay as constructed. The max turns a negative count
            // into 0, which the cast would otherwise make huge.
            if (v < static_cast<std::size_t>(std::max(object.m_nSkinCount, 0)))
                CopySkinVertex(object.m_pSkin[v], skin);
            // A vertex without influences takes its position and normal from the mesh vertex. This
            // must happen before welding, while skin record v and vertex v still share an index.
            if (skin.m_nInfluenceCount == 0) {
                std::memcpy(skin.position, block.m_pVertices[v].position, sizeof skin.position);
                std::memcpy(skin.normal, block.m_pVertices[v].normal, sizeof skin.normal);
            }
        }
    }
    // The order matters: FinishFromAse renumbers vertices and UV vertices and clears the vertex
    // maps, and BuildDrawGroups makes strips and maps from the new numbers. A block without faces
    // skips both and keeps its vertices unwelded.
    if (nFaces > 0 && (!block.FinishFromAse() || !block.BuildDrawGroups(0))) return false;
    SwapGeometry(block);
    return true;
}

// Results are collected in temporaries while the members are only read, so each return of false
// leaves the block untouched. Existing draw groups are not rebuilt here, and their strips refer to
// the old numbering, so BuildDrawGroups has to follow.
bool CMeshGeometry::FinishFromAse() {
    if (m_nFaceCount <= 0 || m_pFaces == nullptr || m_pVertices == nullptr) return false;
    if (!FacesFit(m_pFaces, m_nFaceCount, m_nVertexCount)) return false;
    for (int c = 0; c < 2; ++c)
        if (m_bChannelPresent[c] != 0 && !CornersFit(m_Channels[c], m_nFaceCount)) return false;
    const auto nFaces = static_cast<std::size_t>(m_nFaceCount);

    // Weld: each vertex joins the first representative it matches, in order.
    std::vector<std::uint16_t> newIndex;
    std::vector<std::int32_t> representatives;
    // newIndex maps an old vertex to its new number, and representatives maps a new number back to
    // the old vertex that is kept. For vertices A, B, A, C they are {0, 1, 0, 2} and {0, 1, 3}.
    WeldVertices(m_pVertices, m_nVertexCount, newIndex, representatives);
    std::unique_ptr<MeshFace[]> faces(new MeshFace[nFaces]);
    for (std::size_t f = 0; f < nFaces; ++f) {
        // Copying the whole face first keeps its materialId; only the corners are renumbered.
        // Faces whose corners weld together are kept, so the group face counts stay valid.
        faces[f] = m_pFaces[f];
        for (int k = 0; k < 3; ++k) SetCorner(faces[f], k, newIndex[Corner(m_pFaces[f], k)]);
    }

    // Split each channel's UV vertices: a corner reuses the first listed UV vertex of a face with
    // the same material, (u, v) within the tolerance, the same welded vertex and, for channel 1,
    // the same channel-0 UV vertex.
    std::unique_ptr<std::uint16_t[]> corners[2];
    std::vector<ListedUv> listed[2];
    for (int c = 0; c < 2; ++c) {
        if (m_bChannelPresent[c] == 0) continue;
        const UvChannel& channel = m_Channels[c];
        corners[c].reset(new std::uint16_t[3 * nFaces]);
        // Lists, for each welded vertex, the entries of listed[c] made for it. Searching only this
        // list is what enforces the same-vertex condition, which the test below does not repeat,
        // and it spares a scan of the whole channel.
        std::vector<std::vector<std::int32_t>> byVertex(representatives.size());
        for (std::size_t f = 0; f < nFaces; ++f) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = 3 * f + static_cast<std::size_t>(k);
                const std::uint16_t t = channel.m_pFaceCorners[i];
                const std::uint16_t nVertex = Corner(faces[f], k);
                // Channel 0 is finished before channel 1 starts, so corners[0] already holds the
                // split indices. Without channel 0 each corner gets -1 and the uv0 comparison has
                // no effect.
                const std::int32_t nUv0 = c == 1 && corners[0] ? corners[0][i] : -1;
                const float* uv = channel.m_pCoordinates[t];
                std::int32_t nFound = -1;
                for (std::int32_t n : byVertex[nVertex]) {
                    const ListedUv& entry = listed[c][static_cast<std::size_t>(n)];
                    const float* other = channel.m_pCoordinates[entry.incoming];
                    // The comparison is with the entry's first UV, so matches do not chain. For u
                    // values 0, 0.00008 and 0.00016 on one vertex, the second joins the first, but
                    // the third is 0.00016 away and starts a new entry.
                    if (faces[static_cast<std::size_t>(entry.face)].materialId == faces[f].materialId &&
                        std::fabs(other[0] - uv[0]) <= kUvTolerance &&
                        std::fabs(other[1] - uv[1]) <= kUvTolerance && entry.uv0 == nUv0) {
                        nFound = n;
                        break;
                    }
                }
                if (nFound < 0) {
                    // The new number must fit 16 bits: 65536 entries use up 0 to 65535. Splitting
                    // can pass this limit even when the incoming channel did not, and nothing has
                    // been committed yet.
                    if (listed[c].size() >= static_cast<std::size_t>(kMeshMaxVertices)) return false;
                    nFound = static_cast<std::int32_t>(listed[c].size());
                    listed[c].push_back({t, static_cast<std::int32_t>(f), nUv0});
                    byVertex[nVertex].push_back(nFound);
                }
                corners[c][i] = static_cast<std::uint16_t>(nFound);
            }
        }
    }

    // Commit.
    const auto nNewVertices = representatives.size();
    // The new arrays are filled from the old ones through representatives, so the old ones can be
    // deleted only afterwards. No refusal is possible from here on.
    auto* pVertices = new MeshVertex[nNewVertices];
    for (std::size_t r = 0; r < nNewVertices; ++r) pVertices[r] = m_pVertices[representatives[r]];
    SkinVertex* pSkin = nullptr;
    if (m_pSkin != nullptr) {
        pSkin = new SkinVertex[nNewVertices];
        for (std::size_t r = 0; r < nNewVertices; ++r) CopySkinVertex(m_pSkin[representatives[r]], pSkin[r]);
    }
    // FreeSkin needs the old vertex count, so this has to come before m_nVertexCount is updated.
    // Shared arrays are left for their owner.
    if (m_bShared == 0) {
        delete[] m_pVertices;
        delete[] m_pFaces;
        FreeSkin(m_pSkin, m_nVertexCount);
    }
    m_pVertices = pVertices;
    m_pFaces = faces.release();
    m_pSkin = pSkin;
    m_nVertexCount = static_cast<std::int32_t>(nNewVertices);
    for (int c = 0; c < 2; ++c) {
        if (m_bChannelPresent[c] == 0) continue;
        UvChannel& channel = m_Channels[c];
        // Gathers coordinates by the incoming index, so this too must precede the deletion of the
        // old array. UV vertices that no corner used are dropped here.
        auto* pCoordinates = new float[listed[c].size()][3];
        for (std::size_t n = 0; n < listed[c].size(); ++n)
            std::memcpy(pCoordinates[n], channel.m_pCoordinates[listed[c][n].incoming], 12);
        if (channel.m_nShared == 0) {
            delete[] channel.m_pFaceCorners;
            delete[] channel.m_pCoordinates;
            delete[] channel.m_pVertexMap;
        }
        // The channel has its own sharing flag, separate from m_bShared. Its arrays are now newly
        // allocated, so the flag is cleared and the channel owns them.
        channel.m_nShared = 0;
        channel.m_pFaceCorners = corners[c].release();
        channel.m_pCoordinates = pCoordinates;
        // The old map was numbered for the old UV vertices; it stays null until BuildDrawGroups
        // makes a new one.
        channel.m_pVertexMap = nullptr;
        channel.m_nCount = static_cast<std::int32_t>(listed[c].size());
    }
    return true;
}

// Maps and groups are built aside and stored only once strips exist for all groups, so a refusal
// by GenerateStrips leaves the old ones in place.
bool CMeshGeometry::BuildDrawGroups(int /*nBoneLimit*/) {
    if (m_nFaceCount <= 0 || m_pFaces == nullptr) return false;
    if (!FacesFit(m_pFaces, m_nFaceCount, m_nVertexCount)) return false;
    for (int c = 0; c < 2; ++c)
        if (m_bChannelPresent[c] != 0 && !CornersFit(m_Channels[c], m_nFaceCount)) return false;
    if (!GroupsFit(m_pGroupFaceCounts, m_nGroupCount, m_nFaceCount)) return false;
    const auto nCorners = 3u * static_cast<std::size_t>(m_nFaceCount);

    std::unique_ptr<std::uint16_t[]> maps[2];
    for (int c = 0; c < 2; ++c) {
        if (m_bChannelPresent[c] == 0) continue;
        const UvChannel& channel = m_Channels[c];
        // Zeroed, so a UV vertex that no corner uses maps to 0, and so does all of channel 1 when
        // channel 0 is absent.
        maps[c].reset(new std::uint16_t[static_cast<std::size_t>(channel.m_nCount)]());
        for (std::size_t i = 0; i < nCorners; ++i) {
            const std::uint16_t nFrom = channel.m_pFaceCorners[i];
            // The two maps lead to different places: channel 0 to the mesh vertex, channel 1 to
            // the channel-0 UV vertex. If corners sharing a UV vertex disagree, the last one wins;
            // after FinishFromAse they agree, because the split kept such corners apart. Entry i =
            // 13 is corner 1 of face 4.
            if (c == 0)
                maps[0][nFrom] = Corner(m_pFaces[i / 3], static_cast<int>(i % 3));
            else if (m_bChannelPresent[0] != 0)
                maps[1][nFrom] = m_Channels[0].m_pFaceCorners[i];
        }
    }

    const int nSource = DrawVertexChannel(*this);
    const std::int32_t nDrawVertices = DrawVertexCount(*this);
    std::unique_ptr<DrawGroup[]> groups(new DrawGroup[static_cast<std::size_t>(m_nGroupCount)]);
    std::vector<std::uint16_t> indices;
    std::size_t nFirst = 0;
    for (std::int32_t g = 0; g < m_nGroupCount; ++g) {
        const auto nGroupFaces = static_cast<std::size_t>(m_pGroupFaceCounts[g]);
        indices.clear();
        // Groups are consecutive runs of faces, so the faces must already be ordered by group.
        // With counts {2, 3}, group 0 takes corners 0 to 5 and group 1 corners 6 to 14. A negative
        // nSource means the strips index mesh vertices, otherwise the UV vertices of that channel.
        for (std::size_t i = 3 * nFirst; i < 3 * (nFirst + nGroupFaces); ++i)
            indices.push_back(nSource < 0 ? Corner(m_pFaces[i / 3], static_cast<int>(i % 3))
                                          : m_Channels[nSource].m_pFaceCorners[i]);
        nFirst += nGroupFaces;
        DrawGroup& group = groups[static_cast<std::size_t>(g)];
        group.m_pBatches = new DrawBatch[1];
        group.m_nBatchCount = 1;
        DrawBatch& batch = group.m_pBatches[0];
        // This is the size of the whole draw vertex set, not the number of vertices the group
        // uses, because all groups index the same set.
        batch.m_nVertexCount = nDrawVertices;
        if (!GenerateStrips(indices.data(), static_cast<std::uint32_t>(indices.size()), &batch.m_pPrimitives,
                            &batch.m_nPrimitiveCount, false))
            return false;
    }

    delete[] m_pDrawGroups;
    m_pDrawGroups = groups.release();
    for (int c = 0; c < 2; ++c) {
        if (!maps[c]) continue;
        if (m_Channels[c].m_nShared == 0) delete[] m_Channels[c].m_pVertexMap;
        m_Channels[c].m_pVertexMap = maps[c].release();
    }
    return true;
}
