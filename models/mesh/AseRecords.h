#pragma once
// The plain records an ASCII 3D export is read into. Names and bitmap paths are the bytes of the
// file (blanks inside quotes turned into "_"), always terminated inside their fields. They stand
// with the mesh records, so mesh nodes are built from them below the export reader that fills them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "models/mesh/AnimKeys.h"
#include "models/mesh/MeshRecords.h"

constexpr int kAseNameSize = 128;

struct AseMaterial {
    char m_szName[kAseNameSize] = {};
    // The file name of the last *BITMAP of a diffuse, reflection or light-map block.
    char m_szBitmap[kAseNameSize] = {};
    std::uint8_t m_bAlphaBlendName = 0;  // the name holds "AB"
    std::uint8_t m_bAlphaTestName = 0;   // the name holds "AT"
    std::int32_t m_nSubCount = 0;
    std::unique_ptr<AseMaterial[]> m_pSubs;
};

struct AseGeomObject {
    AseGeomObject() = default;
    ~AseGeomObject();
    AseGeomObject(const AseGeomObject&) = delete;
    AseGeomObject& operator=(const AseGeomObject&) = delete;

    char m_szName[kAseNameSize] = {};
    char m_szParentName[kAseNameSize] = {};
    std::int32_t m_nVertexCount = 0;
    std::int32_t m_nFaceCount = 0;
    MeshVertex* m_pVertices = nullptr;
    SkinVertex* m_pSkin = nullptr;  // m_nSkinCount entries (the vertex count in a valid file)
    std::int32_t m_nSkinCount = 0;
    float (*m_pFaceNormals)[3] = nullptr;
    MeshFace* m_pFaces = nullptr;
    std::uint8_t m_bChannelPresent[2] = {0, 0};
    UvChannel m_Channels[2];
    std::int32_t m_nGroupCount = 0;
    std::int32_t* m_pGroupFaceCounts = nullptr;
    std::int32_t m_nMaterialRef = -1;
    std::uint8_t m_bAlphaBlended = 0;

    void FreeVertices();  // vertices and skin
    void FreeFaces();     // faces, face normals, channel corners and groups
};

struct AseNode {
    char m_szName[kAseNameSize] = {};
    char m_szParentName[kAseNameSize] = {};
    CMatrix4 m_WorldMatrix;  // identity when created
    CMatrix4 m_LocalMatrix;
    CVector3 m_vPosition;
    CVector3 m_vRotationAxis;
    float m_fRotationAngle = 0.0f;
    CVector3 m_vScale;
    std::vector<PositionKey> m_PositionKeys;  // times in seconds
    std::vector<RotationKey> m_RotationKeys;
    std::vector<ScaleKey> m_ScaleKeys;
};

// Bounded copy of szSource into a fixed field; the field is always terminated.
void AseCopyName(char* szDest, int nSize, const char* szSource);
