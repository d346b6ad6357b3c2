/*
 * Reads, copies and frees the arrays of a geometry block. Read and CopyFrom both build a complete
 * local block and swap it in as their last step, so a refused read leaves the object as it was,
 * and the local's destructor disposes of the former contents. Reading goes from vertices and faces
 * to skin, channels, groups and draw groups, because each part is checked against counts read
 * before it. Counts and pointers are stored in the block as soon as they are known, which lets the
 * destructor clean up after a failure at any point.
 */
#include "models/mesh/MeshGeometry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/IndexRange.h"
#include "models/mesh/RecordReader.h"

void UvChannel::Clear() {
    // A shared channel does not own its arrays and only forgets them. Everything is reset either
    // way, so a second call deletes only null pointers.
    if (m_nShared == 0) {
        delete[] m_pFaceCorners;
        delete[] m_pCoordinates;
        delete[] m_pVertexMap;
    }
    m_nShared = 0;
    m_nCount = 0;
    m_pFaceCorners = nullptr;
    m_pCoordinates = nullptr;
    m_pVertexMap = nullptr;
}

// nCount must be the number of entries pSkin was allocated with, since each entry's influences and
// their bone names are separate allocations that are released here first.
void FreeSkin(SkinVertex* pSkin, int nCount) {
    if (pSkin == nullptr) return;
    for (int i = 0; i < nCount; ++i) {
        SkinVertex& vertex = pSkin[i];
        if (vertex.m_pInfluences == nullptr) continue;
        // Influences are allocated at the announced count; names may be set on fewer of them.
        for (int k = 0; k < vertex.m_nInfluenceCount; ++k) delete[] vertex.m_pInfluences[k].m_szBoneName;
        delete[] vertex.m_pInfluences;
    }
    delete[] pSkin;
}

// The caller owns the copy; for bone names, FreeSkin releases it with delete[]. A null name stays
// null.
char* DuplicateName(const char* szName) {
    if (szName == nullptr) return nullptr;
    const std::size_t nLength = std::strlen(szName);
    char* szCopy = new char[nLength + 1];
    std::memcpy(szCopy, szName, nLength + 1);
    return szCopy;
}

// Expects a freshly constructed copy: influences it already holds would be overwritten without
// being freed, and a source without influences leaves those fields as they are.
void CopySkinVertex(const SkinVertex& source, SkinVertex& copy) {
    copy.m_nKind = source.m_nKind;
    std::memcpy(copy.position, source.position, sizeof copy.position);
    std::memcpy(copy.normal, source.normal, sizeof copy.normal);
    if (source.m_pInfluences == nullptr || source.m_nInfluenceCount <= 0) return;
    copy.m_pInfluences = new SkinInfluence[static_cast<std::size_t>(source.m_nInfluenceCount)];
    copy.m_nInfluenceCount = source.m_nInfluenceCount;
    for (std::int32_t k = 0; k < source.m_nInfluenceCount; ++k) {
        const SkinInfluence& from = source.m_pInfluences[k];
        SkinInfluence& to = copy.m_pInfluences[k];
        to.m_szBoneName = DuplicateName(from.m_szBoneName);
        to.m_fWeight = from.m_fWeight;
        to.m_nBoneIndex = from.m_nBoneIndex;
        std::memcpy(to.position, from.position, sizeof to.position);
        std::memcpy(to.normal, from.normal, sizeof to.normal);
    }
}

DrawBatch::~DrawBatch() {
    delete[] m_pBones;
    delete[] m_pVertexList;
    delete[] m_pBlendVertices;
    // Primitive arrays from ReadDrawGroups and CopyBatch end here as well as those from
    // GenerateStrips, so all of them have to be allocated the same way.
    DeleteStrips(m_pPrimitives);
}

DrawGroup::~DrawGroup() {
    delete[] m_pBatches;
}

CMeshGeometry::CMeshGeometry() = default;

CMeshGeometry::~CMeshGeometry() {
    FreeArrays();
}

// Pointers and counts are not reset, so the object must not be used afterwards. The skin is freed
// by m_nVertexCount, which therefore has to match the size the skin was allocated with.
void CMeshGeometry::FreeArrays() {
    if (m_bShared != 0) return;
    delete[] m_pVertices;
    delete[] m_pFaceNormals;
    delete[] m_pFaces;
    delete[] m_pGroupFaceCounts;
    FreeSkin(m_pSkin, m_nVertexCount);
    delete[] m_pDrawGroups;
    for (UvChannel& channel : m_Channels) channel.Clear();
}

// The shared flag moves together with the arrays, so ownership stays right on both sides. A new
// array member has to be swapped here too; otherwise Read and CopyFrom would leave it in their
// local block, to be lost with it.
void CMeshGeometry::SwapGeometry(CMeshGeometry& other) noexcept {
    std::swap(m_bShared, other.m_bShared);
    std::swap(m_nVertexCount, other.m_nVertexCount);
    std::swap(m_nFaceCount, other.m_nFaceCount);
    std::swap(m_pVertices, other.m_pVertices);
    std::swap(m_pFaceNormals, other.m_pFaceNormals);
    std::swap(m_pFaces, other.m_pFaces);
    std::swap(m_bChannelPresent, other.m_bChannelPresent);
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_nGroupCount, other.m_nGroupCount);
    std::swap(m_pGroupFaceCounts, other.m_pGroupFaceCounts);
    std::swap(m_pSkin, other.m_pSkin);
    std::swap(m_pDrawGroups, other.m_pDrawGroups);
}

namespace {

// File size of one influence: the 128-byte bone name and 32 bytes for weight, bone index, position
// and normal.
constexpr std::size_t kStoredInfluenceBytes = 160;

bool ReadSkin(CRecordReader& in, CMeshGeometry& block) {
    block.m_pSkin = new SkinVertex[static_cast<std::size_t>(block.m_nVertexCount)];
    for (std::int32_t v = 0; v < block.m_nVertexCount; ++v) {
        SkinVertex& skin = block.m_pSkin[v];
        std::int32_t nCount = 0;
        if (!in.Value(skin.m_nKind) || !in.Count(nCount, kStoredInfluenceBytes, INT32_MAX)) return false;
        if (skin.m_nKind == 0 && nCount != 1) return false;  // a rigid vertex has exactly one bone
        skin.m_pInfluences = new SkinInfluence[static_cast<std::size_t>(nCount)];
        // Set right after the allocation, because FreeSkin walks the influences by this count when
        // a later read fails and the half-filled block is destroyed.
        skin.m_nInfluenceCount = nCount;
        for (std::int32_t k = 0; k < nCount; ++k) {
            SkinInfluence& influence = skin.m_pInfluences[k];
            char szBone[128];
            if (!in.CutName(szBone, sizeof szBone)) return false;
            influence.m_szBoneName = DuplicateName(szBone);
            if (!in.Value(influence.m_fWeight) || !in.Value(influence.m_nBoneIndex) ||
                !in.Value(influence.position) || !in.Value(influence.normal))
                return false;
        }
        // The file's skin records carry no position or normal for the vertex itself; they start as
        // copies of the geometry vertex, so the vertices must have been read already.
        std::memcpy(skin.position, block.m_pVertices[v].position, sizeof skin.position);
        std::memcpy(skin.normal, block.m_pVertices[v].normal, sizeof skin.normal);
    }
    return true;
}

bool ReadChannel(CRecordReader& in, CMeshGeometry& block, int c) {
    UvChannel& channel = block.m_Channels[c];
    // Three corners a face, each a 16-bit index into this channel's UV vertices.
    const std::size_t nCorners = 3u * static_cast<std::size_t>(block.m_nFaceCount);
    if (!in.Holds(nCorners * 2u)) return false;
    channel.m_pFaceCorners = new std::uint16_t[nCorners];
    std::int32_t nCount = 0;
    // The 14 is what one UV vertex takes in the file: 12 bytes of coordinates and 2 bytes of
    // vertex map, stored as two arrays one after the other.
    if (!in.Bytes(channel.m_pFaceCorners, nCorners * 2u) || !in.Count(nCount, 14, INT32_MAX)) return false;
    channel.m_nCount = nCount;
    channel.m_pCoordinates = new float[static_cast<std::size_t>(nCount)][3];
    channel.m_pVertexMap = new std::uint16_t[static_cast<std::size_t>(nCount)];
    if (!in.Bytes(channel.m_pCoordinates, 12u * static_cast<std::size_t>(nCount)) ||
        !in.Bytes(channel.m_pVertexMap, 2u * static_cast<std::size_t>(nCount)))
        return false;
    // With 4 UV vertices, corners 0 to 3 pass and a 4 refuses the whole block, so later users can
    // index without checking.
    if (!IndicesBelow(channel.m_pFaceCorners, nCorners, nCount)) return false;
    // Channel 0 maps to geometry vertices, channel 1 to channel-0 UV vertices.
    const std::int32_t nTarget = c == 0 ? block.m_nVertexCount : block.m_Channels[0].m_nCount;
    return IndicesBelow(channel.m_pVertexMap, static_cast<std::size_t>(nCount), nTarget);
}

bool ReadDrawGroups(CRecordReader& in, CMeshGeometry& block) {
    // The count depends on the channels and on whether there is a skin, so the draw groups can
    // only be checked once those have been read.
    const std::int32_t nDrawVertices = DrawVertexCount(block);
    block.m_pDrawGroups = new DrawGroup[static_cast<std::size_t>(block.m_nGroupCount)];
    for (std::int32_t g = 0; g < block.m_nGroupCount; ++g) {
        DrawGroup& group = block.m_pDrawGroups[g];
        std::uint16_t nBatches = 0;
        // Each batch starts with a 2-byte primitive count and each primitive with 8 bytes of type
        // and index count. Testing for these minimums first keeps a bad count from causing an
        // allocation the file cannot back.
        if (!in.Value(nBatches) || !in.Holds(2ull * nBatches)) return false;
        group.m_pBatches = new DrawBatch[nBatches];
        group.m_nBatchCount = nBatches;
        for (std::uint16_t b = 0; b < nBatches; ++b) {
            DrawBatch& batch = group.m_pBatches[b];
            std::uint16_t nPrimitives = 0;
            if (!in.Value(nPrimitives) || !in.Holds(8ull * nPrimitives)) return false;
            batch.m_pPrimitives = new PrimitiveGroup[nPrimitives];
            batch.m_nPrimitiveCount = nPrimitives;
            for (std::uint16_t p = 0; p < nPrimitives; ++p) {
                PrimitiveGroup& primitive = batch.m_pPrimitives[p];
                std::int32_t nIndices = 0;
                if (!in.Value(primitive.type) || !in.Count(nIndices, 2, INT32_MAX)) return false;
                primitive.indices = new std::uint16_t[static_cast<std::size_t>(nIndices)];
                // Stored before the indices are read and checked, so the primitive already owns
                // its array if either step fails.
                primitive.indexCount = static_cast<std::uint32_t>(nIndices);
                if (!in.Bytes(primitive.indices, 2u * static_cast<std::size_t>(nIndices)) ||
                    !IndicesBelow(primitive.indices, static_cast<std::size_t>(nIndices), nDrawVertices))
                    return false;
            }
        }
    }
    return true;
}

// Reads the block into a fresh object; the caller commits it only when everything was good.
bool ReadBlock(CRecordReader& in, CMeshGeometry& block) {
    std::int32_t nVertices = 0;
    std::int32_t nFaces = 0;
    if (!in.Value(nVertices) || !in.Value(nFaces)) return false;
    if (nVertices < 0 || nVertices > kMeshMaxVertices || nFaces < 0) return false;
    // An empty block ends after its counts. Vertices without faces (a helper's block) or faces
    // without vertices store no arrays, so the block keeps no count either: every user walks the
    // arrays by these counts.
    if (nVertices == 0 || nFaces == 0) return true;
    block.m_nVertexCount = nVertices;
    block.m_nFaceCount = nFaces;
    // A face takes 12 bytes of normal and 16 bytes of record, 28 together. For 1000 vertices and
    // 2000 faces, 84000 bytes must be left before anything is allocated.
    if (!in.Holds(28ull * static_cast<unsigned long long>(nVertices) +
                  28ull * static_cast<unsigned long long>(nFaces)))
        return false;
    // Each array is filled as soon as it is allocated, while the cache still holds the lines its
    // initialisation wrote.
    block.m_pVertices = new MeshVertex[static_cast<std::size_t>(nVertices)];
    if (!in.Bytes(block.m_pVertices, sizeof(MeshVertex) * static_cast<std::size_t>(nVertices))) return false;
    block.m_pFaceNormals = new float[static_cast<std::size_t>(nFaces)][3];
    if (!in.Bytes(block.m_pFaceNormals, 12u * static_cast<std::size_t>(nFaces))) return false;
    block.m_pFaces = new MeshFace[static_cast<std::size_t>(nFaces)];
    if (!in.Bytes(block.m_pFaces, sizeof(MeshFace) * static_cast<std::size_t>(nFaces))) return false;
    if (!FaceCornersBelow(block.m_pFaces, static_cast<std::size_t>(nFaces), nVertices)) return false;
    std::uint8_t bSkinned = 0;
    if (!in.Value(bSkinned)) return false;
    if (bSkinned != 0 && !ReadSkin(in, block)) return false;
    for (int c = 0; c < 2; ++c) {
        if (!in.Value(block.m_bChannelPresent[c])) return false;
        if (block.m_bChannelPresent[c] != 0 && !ReadChannel(in, block, c)) return false;
    }
    std::int32_t nGroups = 0;
    if (!in.Count(nGroups, 4, INT32_MAX)) return false;
    block.m_pGroupFaceCounts = new std::int32_t[static_cast<std::size_t>(nGroups)];
    block.m_nGroupCount = nGroups;
    if (!in.Bytes(block.m_pGroupFaceCounts, 4u * static_cast<std::size_t>(nGroups))) return false;
    // Summed in 64 bits so that large group counts cannot overflow. The groups may cover fewer
    // faces than the block has, but not more.
    long long nGroupFaces = 0;
    for (std::int32_t g = 0; g < nGroups; ++g) {
        if (block.m_pGroupFaceCounts[g] < 0) return false;
        nGroupFaces += block.m_pGroupFaceCounts[g];
    }
    if (nGroupFaces > nFaces) return false;
    return ReadDrawGroups(in, block);
}

template <typename T>
T* CopyArray(const T* pSource, std::size_t nCount) {
    // Null stays null, so an array absent from the source is absent from the copy too.
    if (pSource == nullptr) return nullptr;
    T* pCopy = new T[nCount];
    std::copy(pSource, pSource + nCount, pCopy);
    return pCopy;
}

// Separate from CopyArray because its elements are float[3], which std::copy cannot assign.
float (*CopyFloat3(const float (*pSource)[3], std::size_t nCount))[3] {
    if (pSource == nullptr) return nullptr;
    auto* pCopy = new float[nCount][3];
    std::memcpy(pCopy, pSource, 12u * nCount);
    return pCopy;
}

void CopyBatch(const DrawBatch& source, DrawBatch& copy) {
    // The bone and blend fields are copied only together with blend vertices. Without them they
    // keep their defaults, so m_nVertexCount is then 0 in the copy.
    if (source.m_pBlendVertices != nullptr) {
        copy.m_nBoneCount = source.m_nBoneCount;
        copy.m_pBones =
            CopyArray(source.m_pBones, static_cast<std::size_t>(std::max(source.m_nBoneCount, 0)));
        copy.m_nVertexCount = source.m_nVertexCount;
        copy.m_pVertexList =
            CopyArray(source.m_pVertexList, static_cast<std::size_t>(std::max(source.m_nVertexCount, 0)));
        copy.m_nVertexBytes = source.m_nVertexBytes;
        copy.m_pBlendVertices =
            CopyArray(source.m_pBlendVertices, static_cast<std::size_t>(std::max(source.m_nVertexBytes, 0)));
    }
    if (source.m_pPrimitives == nullptr) return;
    copy.m_pPrimitives = new PrimitiveGroup[source.m_nPrimitiveCount];
    copy.m_nPrimitiveCount = source.m_nPrimitiveCount;
    for (std::uint16_t p = 0; p < source.m_nPrimitiveCount; ++p) {
        const PrimitiveGroup& from = source.m_pPrimitives[p];
        PrimitiveGroup& to = copy.m_pPrimitives[p];
        to.type = from.type;
        to.indexCount = from.indexCount;
        // Each primitive gets its own index array, as both batches free theirs.
        to.indices = CopyArray(from.indices, from.indexCount);
    }
}

}  // namespace

bool CMeshGeometry::Read(FILE* pFile) {
    if (pFile == nullptr) return false;
    return RefusingAllocationFailure(false, [&] {
        CRecordReader in(pFile);
        CMeshGeometry block;
        if (!ReadBlock(in, block)) return false;
        SwapGeometry(block);
        return true;
    });
}

bool CMeshGeometry::CopyFrom(const CMeshGeometry* pSource) {
    if (pSource == nullptr) return false;
    // Copying from itself would only rebuild the same contents.
    if (pSource == this) return true;
    const CMeshGeometry& source = *pSource;
    // The copy owns all its arrays, even when the source is shared, because the shared flags are
    // not taken over.
    CMeshGeometry copy;
    if (source.m_nVertexCount > 0 && source.m_nFaceCount > 0) {  // otherwise the copy is empty
        // Set before the skin is copied, since the destructor frees the skin by this count if an
        // allocation throws midway.
        copy.m_nVertexCount = source.m_nVertexCount;
        copy.m_nFaceCount = source.m_nFaceCount;
        const auto nVertices = static_cast<std::size_t>(source.m_nVertexCount);
        const auto nFaces = static_cast<std::size_t>(source.m_nFaceCount);
        copy.m_pVertices = CopyArray(source.m_pVertices, nVertices);
        copy.m_pFaceNormals = CopyFloat3(source.m_pFaceNormals, nFaces);
        copy.m_pFaces = CopyArray(source.m_pFaces, nFaces);
        if (source.m_pSkin != nullptr) {
            copy.m_pSkin = new SkinVertex[nVertices];
            for (std::size_t v = 0; v < nVertices; ++v) CopySkinVertex(source.m_pSkin[v], copy.m_pSkin[v]);
        }
        for (int c = 0; c < 2; ++c) {
            copy.m_bChannelPresent[c] = source.m_bChannelPresent[c];
            // For an absent channel only the flag is copied; leftover arrays in the source are
            // ignored.
            if (source.m_bChannelPresent[c] == 0) continue;
            const UvChannel& from = source.m_Channels[c];
            UvChannel& to = copy.m_Channels[c];
            const auto nCount = static_cast<std::size_t>(std::max(from.m_nCount, 0));
            to.m_nCount = from.m_nCount;
            to.m_pFaceCorners = CopyArray(from.m_pFaceCorners, 3u * nFaces);
            to.m_pCoordinates = CopyFloat3(from.m_pCoordinates, nCount);
            to.m_pVertexMap = CopyArray(from.m_pVertexMap, nCount);
        }
        const auto nGroups = static_cast<std::size_t>(std::max(source.m_nGroupCount, 0));
        copy.m_nGroupCount = source.m_nGroupCount;
        copy.m_pGroupFaceCounts = CopyArray(source.m_pGroupFaceCounts, nGroups);
        if (source.m_pDrawGroups != nullptr) {
            copy.m_pDrawGroups = new DrawGroup[nGroups];
            for (std::size_t g = 0; g < nGroups; ++g) {
                const DrawGroup& from = source.m_pDrawGroups[g];
                DrawGroup& to = copy.m_pDrawGroups[g];
                // The batch count stays 0 here, so the copy never announces batches it does not
                // have.
                if (from.m_pBatches == nullptr) continue;
                to.m_pBatches = new DrawBatch[from.m_nBatchCount];
                to.m_nBatchCount = from.m_nBatchCount;
                for (std::uint16_t b = 0; b < from.m_nBatchCount; ++b)
                    CopyBatch(from.m_pBatches[b], to.m_pBatches[b]);
            }
        }
    }
    SwapGeometry(copy);
    return true;
}
