#pragma once
// One placed tree, baked in world space into the renderer's shared buffers: first the solid
// nodes, then the pass-through nodes. Sized, lit and filled on the loading thread; the renderer
// reads its distance from the camera every frame on the main thread.
#include <cstdint>

#include "models/static/StaticObject.h"

class CStaticObjectRenderer;
class CTreeMesh;
class CVector3;
struct StaticVertex;

class CTreeMeshObject : public CStaticObject {
public:
    // The mesh is not owned and must outlive the object.
    explicit CTreeMeshObject(CTreeMesh* pMesh);
    ~CTreeMeshObject() override;

    // Counts the vertices and indices of each list, keeps them in the object and writes their
    // sums. 1; 0, writing nothing, when the mesh has no node in either list.
    int GetGeometrySize(int* pVertices, int* pIndices);
    // Lights every vertex of the solid nodes into the mesh's spare vertex bytes (the last object
    // lit wins; nothing draws them). The fourth argument is not used. 1.
    int CalcLighting(const CVector3* pLightDirection, const CVector3* pAmbient, const CVector3* pDiffuse,
                     const void* pUnused);
    // Writes the solid list, then the pass-through list, as world-space vertices and indices at
    // the write pointers (sized by GetGeometrySize, which must have run), registers one draw item
    // per batch with pRenderer and leaves both pointers behind what was written. 1; -1, writing
    // nothing, when the mesh has no node in either list.
    int FillBuffers(int nBaseVertex, StaticVertex*& pVertices, int nStartIndex, std::uint16_t*& pIndices,
                    CStaticObjectRenderer* pRenderer);

    CTreeMesh* m_pTreeMesh;
    std::int32_t m_nSolidBaseVertex = 0;
    std::int32_t m_nSolidStartIndex = 0;
    std::int32_t m_nSolidVertexCount = 0;
    std::int32_t m_nSolidIndexCount = 0;
    std::int32_t m_nPassBaseVertex = 0;
    std::int32_t m_nPassStartIndex = 0;
    std::int32_t m_nPassVertexCount = 0;
    std::int32_t m_nPassIndexCount = 0;
    float m_fCameraDistance = 0.0f;  // along the horizontal view direction; set before each frame
};
