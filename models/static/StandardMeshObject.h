#pragma once
// One placed standard mesh. Either baked in world space into the renderer's shared buffers (the
// scenery), or, for the sky box, the owner of a managed vertex buffer of its own that it draws
// itself. Sized, lit and filled (or given its buffer) on the loading thread; drawn on the main
// thread.
#include <cstdint>
#include <memory>

#include "models/static/StaticObject.h"

class CBaseTexture;
class CRenderer;
class CStandardMesh;
class CStaticObjectRenderer;
class CVector3;
class CVertexBuffer;
struct StaticVertex;

class CStandardMeshObject : public CStaticObject {
public:
    // An instance for the shared buffers. The mesh is not owned and must outlive the object.
    explicit CStandardMeshObject(CStandardMesh* pMesh);
    // An instance that will own its buffer (CreateBuffers); the device is not used here.
    CStandardMeshObject(CStandardMesh* pMesh, CRenderer* pRenderer);
    ~CStandardMeshObject() override;

    // The first LOD node's draw-vertex count and index count, kept in the object and written out;
    // 0 and 0 without a LOD node. 1.
    int GetGeometrySize(int* pVertices, int* pIndices);
    // Lights every vertex of every LOD node into the mesh's spare vertex bytes (the last object lit
    // wins; nothing draws them). The fourth argument is not used. 1.
    int CalcLighting(const CVector3* pLightDirection, const CVector3* pAmbient, const CVector3* pDiffuse,
                     const void* pUnused);
    // Writes the first LOD node as world-space vertices and its indices at the write pointers
    // (sized by GetGeometrySize), registers one draw item per batch with pRenderer and leaves both
    // pointers behind what was written. The object number is not used. 1; -1, writing nothing,
    // without a LOD node.
    int FillBuffers(int nBaseVertex, StaticVertex*& pVertices, int nStartIndex, std::uint16_t*& pIndices,
                    CStaticObjectRenderer* pRenderer, int nObjectNumber);
    // The sky box's own write-only managed buffer: 3 vertices per face of every LOD node, in mesh
    // axes, untransformed. 1; -1 without a LOD node, when the buffer already exists (a device
    // reset: the managed buffer survived) or when the device refuses it.
    int CreateBuffers(CRenderer* pRenderer);
    // Draws LOD node lodIndex from the own buffer with the object's world matrix: each draw group
    // as a triangle list, an alpha-blended one a second time with clockwise culling. The vertex
    // shader is the given one or the static vertex format; -1 for none. Returns the faces of the
    // drawn node (0 without an own buffer).
    int Render(CRenderer* pRenderer, int nVertexShader, int nPixelShader);

    std::unique_ptr<std::int32_t[]> m_pOwnFaceCounts;  // one per LOD node; own-buffer instances only
    std::unique_ptr<CVertexBuffer> m_pOwnVertexBuffer;
    std::int32_t m_nLodIndex = 0;
    CStandardMesh* m_pStandardMesh;
    std::int32_t m_nBaseVertex = 0;
    std::int32_t m_nStartIndex = 0;
    std::int32_t m_nVertexCount = 0;
    std::int32_t m_nIndexCount = 0;
    CBaseTexture* m_pLightMap = nullptr;  // not owned; drawn on stage 1
};
