#pragma once
// One shared vertex buffer and one shared index buffer for every placed tree and standard mesh
// object of a level, with the objects' draw items grouped into batches by material so each
// material is applied once a frame. Created and filled on the loading thread (Create, Lock, the
// objects write and register their items, Unlock); both buffers are managed, so the layer keeps
// their copy and uploads at first draw. The main thread draws only after the loading-done flag.
#include <kv/d3d8/D3D8.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/Resources.h"

class CMeshMaterial;
class CRenderer;
class CStaticObject;
class CVector3;
struct DrawBatch;

// The shared buffer's vertex: world position and normal, the material's texture coordinate and
// the light map's.
struct StaticVertex {
    float x, y, z;
    float nx, ny, nz;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(StaticVertex) == 40);
constexpr DWORD kStaticVertexFormat = 0x212;  // position, normal, two 2D texture coordinates

// One strip batch of one object in the shared buffers.
class CStaticDrawItem {
public:
    std::int32_t m_nBaseVertex = 0;  // added to every index
    std::int32_t m_nStartIndex = 0;
    std::int32_t m_nVertexCount = 0;
    const DrawBatch* m_pBatch = nullptr;  // not owned: the mesh's primitive groups
    std::int32_t m_nKind = 0;             // 0 standard-mesh object, 1 tree-mesh object
    CStaticObject* m_pObject = nullptr;
    float m_fCentre[3] = {};
    float m_fRadius = 0.0f;
    float m_fMinimum[3] = {};
    float m_fMaximum[3] = {};
    const CMeshMaterial* m_pMaterial = nullptr;  // the batch's material
};

class CStaticBatch {
public:
    const CMeshMaterial* m_pMaterial = nullptr;  // not owned; may be null
    std::vector<std::unique_ptr<CStaticDrawItem>> m_Items;
};

// Tree objects fade out between these distances from the camera.
constexpr float kTreeFadeStart = 3500.0f;
constexpr float kTreeFadeEnd = 5000.0f;

// A blended item of the current frame, sorted by its key.
struct CStaticAlphaEntry {
    CStaticDrawItem* m_pItem = nullptr;
    float m_fSortKey = 0.0f;
};

class CStaticObjectRenderer {
public:
    CStaticObjectRenderer() = default;
    ~CStaticObjectRenderer() = default;
    CStaticObjectRenderer(const CStaticObjectRenderer&) = delete;
    CStaticObjectRenderer& operator=(const CStaticObjectRenderer&) = delete;

    // Creates the write-only managed buffers: nVertexStride x nVertexCount bytes of format
    // dwVertexFormat, and nIndexSize x nIndexCount bytes of 32-bit indices when nIndexSize is 4,
    // else 16-bit. Replaces buffers of an earlier call. The first failing creation's code (its
    // buffer is dropped), else 0.
    HRESULT Create(CRenderer* pRenderer, DWORD dwVertexFormat, int nVertexStride, int nVertexCount,
                   int nIndexSize, int nIndexCount);
    // Locks both buffers whole. E_FAIL, with both pointers null, when either buffer is missing;
    // the first failing lock's code (nothing stays locked); 0.
    [[nodiscard]] HRESULT Lock(BYTE** ppVertices, BYTE** ppIndices);
    // Unlocks the vertex buffer, then the index buffer, and sizes the alpha list for every item
    // registered so far; the first failing code, or 0.
    HRESULT Unlock();
    // Files a new item under the first batch whose material is pMaterial, or, both being non-null,
    // has the same texture, alpha blend, alpha test and reflective flag (other states are not
    // compared: such an item is drawn with the batch's material); a new batch when none matches.
    // The item's bounds are zero for the caller to fill. Owned by the renderer.
    CStaticDrawItem* GetBatch(const CMeshMaterial* pMaterial, const DrawBatch* pBatch, int nStartIndex,
                              int nBaseVertex, int nVertexCount, int nKind, CStaticObject* pObject);
    // Releases both buffers and deletes every item and batch (map unload).
    void Release();
    // Sizes the alpha list for every registered item, so no pass allocates (Unlock calls it).
    void ReserveAlphaItems();

    // The opaque pass: draws every visible item whose material does not blend, batch by batch
    // (each material applied once), with the light map of a standard object on stage 1, and
    // collects the blended items and the trees between 3500 and 5000 units for the alpha pass.
    // pColour is the level's ambient colour; -1 selects no shader (the static vertex format).
    // Returns the primitives drawn; 0 without buffers.
    int Render(CRenderer* pRenderer, const CVector3* pColour, int nVertexShader, int nPixelShader);
    // Keys the collected items by their distance along the horizontal view direction (0 for a
    // camera inside an item's sphere) and sorts them farthest first. Returns their number.
    int SortAlphaObjects(const CVector3* pCameraPosition, const CVector3* pViewDirection);
    // The alpha pass: draws the collected items in their order, each primitive group twice (back
    // faces first), trees faded by their distance, and empties the list. Sets and resets its
    // blend, test, z-write and cull states also when nothing is drawn. Returns the primitives drawn.
    int RenderAlpha(CRenderer* pRenderer, const CVector3* pColour, int nVertexShader, int nPixelShader);

    DWORD m_dwVertexFormat = kStaticVertexFormat;
    std::int32_t m_nVertexStride = sizeof(StaticVertex);
    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    std::unique_ptr<CIndexBuffer> m_pIndexBuffer;
    std::vector<std::unique_ptr<CStaticBatch>> m_Batches;
    std::vector<CStaticAlphaEntry> m_AlphaItems;
};
