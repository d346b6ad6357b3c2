#pragma once
// One block of triangle geometry: vertices, faces, up to two texture channels, optional skin
// weights and material groups. Its reading, copying and building from exports come with the
// binary mesh readers; here it owns its arrays.
#include <cstdint>

#include "models/mesh/MeshRecords.h"

struct DrawGroup;

class CMeshGeometry {
public:
    CMeshGeometry();
    virtual ~CMeshGeometry();
    CMeshGeometry(const CMeshGeometry&) = delete;
    CMeshGeometry& operator=(const CMeshGeometry&) = delete;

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
    DrawGroup* m_pDrawGroups = nullptr;  // built by the draw-group builder; none here
};
