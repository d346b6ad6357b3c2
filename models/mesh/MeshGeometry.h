#pragma once
// One block of triangle geometry: vertices, faces, up to two texture channels, optional skin
// weights, material groups and the draw groups the renderers draw. It is read from the binary
// mesh files, copied, or built from an export object.
#include <cstdint>
#include <cstdio>

#include "models/mesh/DrawGroup.h"
#include "models/mesh/MeshRecords.h"

struct AseGeomObject;

// Corner indices are 16-bit, so a block holds at most this many vertices.
constexpr std::int32_t kMeshMaxVertices = 65536;

class CMeshGeometry {
public:
    CMeshGeometry();
    virtual ~CMeshGeometry();
    CMeshGeometry(const CMeshGeometry&) = delete;
    CMeshGeometry& operator=(const CMeshGeometry&) = delete;

    // Reads one stored geometry block from the stream's position and leaves the stream after it.
    // False for a null file or a short or damaged block (a negative count or one larger than the
    // bytes left can hold, more than kMeshMaxVertices vertices, an index outside its array, a
    // rigid skin vertex without exactly one influence, group face counts beyond the faces, a strip
    // index outside the draw vertex set); the block is then left as it was. A block stored with
    // vertices but no faces, or the reverse, carries no arrays and reads as an empty block (both
    // counts 0).
    [[nodiscard]] bool Read(FILE* pFile);
    // Deep copy of pSource (the copy owns every array it holds); a source without vertices or
    // without faces gives an empty block. False for null, leaving this block as it was.
    [[nodiscard]] bool CopyFrom(const CMeshGeometry* pSource);
    // Builds the block from an export object: copies it, then welds, splits the channels and
    // builds the draw groups. False for null or an object whose indices leave their arrays, with
    // the block unchanged.
    [[nodiscard]] bool FromAse(const AseGeomObject* pObject);
    // Welds equal vertices and splits each channel's UV vertices by face material and vertex.
    // Only for blocks built from an export. False, changing nothing, when the block has no faces
    // or an index leaves its array.
    [[nodiscard]] bool FinishFromAse();
    // Rebuilds the channels' vertex maps and one batch of strips per material group. False,
    // changing nothing, when the block has no faces or its groups or indices do not fit it.
    // Every caller passes 0 for nBoneLimit.
    [[nodiscard]] bool BuildDrawGroups(int nBoneLimit);

    std::uint8_t m_bShared = 0;  // arrays belong to another object: the destructor frees none
    std::int32_t m_nVertexCount = 0;
    std::int32_t m_nFaceCount = 0;
    MeshVertex* m_pVertices = nullptr;
    float (*m_pFaceNormals)[3] = nullptr;
    MeshFace* m_pFaces = nullptr;
    std::uint8_t m_bChannelPresent[2] = {0, 0};
    UvChannel m_Channels[2];
    std::int32_t m_nGroupCount = 0;
    std::int32_t* m_pGroupFaceCounts = nullptr;
    SkinVertex* m_pSkin = nullptr;
    DrawGroup* m_pDrawGroups = nullptr;  // m_nGroupCount entries, or null

protected:
    // Exchanges every field with other (ownership flags included), so a block built aside is
    // committed whole and the old content dies with the other object.
    void SwapGeometry(CMeshGeometry& other) noexcept;

private:
    void FreeArrays();
};
