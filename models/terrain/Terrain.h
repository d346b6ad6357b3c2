#pragma once
// The ground of a map: a regular height field cut into patches of quadsX x quadsZ quads, each cut
// into cells of 16 x 16 quads. Answers height, surface-code and segment queries, builds the
// rigid-body meshes of its cells and draws every visible cell at one of four levels of detail,
// stitched to finer neighbours. A linked copy shares the source's data and is only drawn.
//
// Threads: built, read and given its collision meshes on the loading thread; Update and Render on
// the main thread once loading is done. The vertex buffer is managed and survives device loss; the
// index buffer is dynamic in the default pool and goes with ReleaseBuffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"
#include "models/terrain/TerrainCell.h"
#include "models/terrain/TerrainPatch.h"

class CBaseTexture;
class CIndexBuffer;
class CRenderer;
class CTextureManager;
class CVertexBuffer;

// Terrain vertex: position, then two texture coordinate pairs.
constexpr std::uint32_t kTerrainVertexFvf = 0x202;
constexpr int kTerrainVertexSize = 28;
// Quads per cell side; cells are always this size.
constexpr int kTerrainCellQuads = 16;
// The most indices one cell's strip can take (the finest level).
constexpr int kTerrainCellMaxIndices = 576;

class CTerrain {
public:
    CTerrain();
    CTerrain(const CTerrain&) = delete;
    CTerrain& operator=(const CTerrain&) = delete;
    ~CTerrain();

    // Builds the grid: patches at their origins with flat heights, their cells and boxes, the zeroed
    // material and property maps, the buffers (when pRenderer is given) and the neighbour links.
    // Refuses (false, stays empty, reason on stderr) grid values that are not positive, a cell size
    // other than 16, a patch of more than 65,536 vertices (16-bit indices) and more than
    // 4096 x 4096 quads in all; an empty terrain answers every query as outside and draws
    // nothing. False also when the buffers cannot be created; the grid is then kept for queries.
    [[nodiscard]] bool Create(CRenderer* pRenderer, CTextureManager* pTextures, int nPatchesZ, int nPatchesX,
                              int nQuadsZ, int nQuadsX, float fQuadSize, int nCellQuads);
    // Reads every patch's heights (no header; per patch in list order, x fastest, little-endian
    // float32) through the data-file layer, then writes them into the vertex buffer and rebuilds
    // the cells. False, with the file and the reason on stderr and the heights unchanged, when the
    // file is missing, shorter than the grid or holds a value that is not finite. Bytes after the
    // last height are ignored (a line on stderr).
    [[nodiscard]] bool ReadHeightFile(const char* szPath);
    // ReadHeightFile on the file's bytes; szName names it in the messages.
    [[nodiscard]] bool ReadHeightBytes(const unsigned char* pBytes, std::size_t nSize, const char* szName);
    // Makes this a drawn-only copy of pSource placed by pWorld: it shares the heights, planes,
    // maps, textures and buffers (without owning them) and has its own cells, linked among
    // themselves, with boxes transformed by the world matrix. pSource must outlive the copy.
    void InitLinkedCopy(const CTerrain* pSource, const CMatrix4* pWorld);

    [[nodiscard]] bool GetHeight(float* pOut, float x, float z) const;
    // GetHeight after folding a point before 0 or beyond the width (depth) back once.
    [[nodiscard]] bool GetHeightMirrored(float* pOut, float x, float z) const;
    // The property map's code of the quad under the point; 8 outside the terrain.
    [[nodiscard]] std::int32_t GetPropertyAt(const CVector3* pPoint) const;
    // Segment test through the quads of pCell (a cell of this terrain): walks the quads under the
    // segment from the start (moved onto the cell's edge when it starts outside) for at most 10,000
    // steps. True with the hit point and the triangle's normal (three floats) at the first hit.
    [[nodiscard]] bool IntersectSegment(const TerrainCell* pCell, const CVector3* pStart,
                                        const CVector3* pEnd, CVector3* pHit, float* pNormal) const;
    // The same, also giving the hit quad's row and column within its patch and the triangle (0, 1).
    [[nodiscard]] bool IntersectSegmentEx(const TerrainCell* pCell, const CVector3* pStart,
                                          const CVector3* pEnd, CVector3* pHit, int* pQuadRow,
                                          int* pQuadColumn, int* pTriangle, float* pNormal) const;

    // Builds each cell's rigid-body mesh (289 vertices, 512 triangles, in its own simple space),
    // coordinates times fScale. Nothing for a linked copy. ODE must be initialised by the caller.
    void CreateCollisionGeoms(float fScale);
    // Chooses each visible cell's level from its distance to the camera plane, then smooths the
    // levels so neighbours differ by at most one.
    void Update(const CPlane* pCameraPlane, float fViewDistance);
    // Draws every patch's visible cells as one strip per patch. Returns the number of indices
    // drawn. nVertexShader and nPixelShader are shader handles or -1.
    int Render(CRenderer* pRenderer, int nVertexShader, int nPixelShader);
    // Device-reset and device-lost hooks; nothing for a linked copy. CreateBuffers fills the vertex
    // buffer from the current heights and returns the device's result (D3D_OK without a device).
    [[nodiscard]] long CreateBuffers(CRenderer* pRenderer);
    void ReleaseBuffers();
    // Points a linked copy at its source's current buffers again (after a device reset).
    void ShareBuffers();
    // Frees patches, maps and buffers; the terrain is empty afterwards.
    void Release();

    // Links every cell to its neighbours within and across patches; edge pointers stay as they are.
    void LinkCellNeighbours();
    // Writes the strip of a cell drawn with nStep (1, 2, 4 or 8) and the given finer neighbours
    // (indexed like TerrainCell::neighbours) to pOut, which holds kTerrainCellMaxIndices. Returns
    // the number written.
    int EmitCellIndices(std::uint16_t* pOut, const TerrainCell& cell, int nStep, const bool finer[4]) const;

    CTerrainPatch* PatchAt(int pz, int px) const { return patches[pz * patchesX + px].get(); }
    int PatchVertexCount() const { return (quadsX + 1) * (quadsZ + 1); }

    CMatrix4 world;
    float heightScale = 1.0f;
    std::int32_t quadsZ = 0;
    std::int32_t quadsX = 0;
    float quadSize = 0.0f;
    std::int32_t cellQuads = 0;
    std::int32_t cellsZ = 0;
    std::int32_t cellsX = 0;
    std::int32_t patchesZ = 0;
    std::int32_t patchesX = 0;
    std::vector<std::unique_ptr<CTerrainPatch>> patches;
    CBaseTexture* detailTexture = nullptr;  // set by the map loader; not owned
    std::shared_ptr<std::int32_t[]> materialMap;
    std::shared_ptr<std::int32_t[]> propertyMap;
    CVertexBuffer* vertexBuffer = nullptr;  // owned unless linked
    CIndexBuffer* indexBuffer = nullptr;    // owned unless linked
    std::int16_t linked = 0;
    const CTerrain* source = nullptr;

private:
    void BuildCell(CTerrainPatch& patch, TerrainCell& cell) const;
    void BuildAllCells();
    [[nodiscard]] bool FillVertexBuffer();
    int RenderPatch(CRenderer* pRenderer, CTerrainPatch& patch, int nPatch);
    [[nodiscard]] const CTerrainPatch* PatchUnder(float x, float z) const;
    bool WalkSegment(const TerrainCell* pCell, const CVector3* pStart, const CVector3* pEnd, CVector3* pHit,
                     int* pQuadRow, int* pQuadColumn, int* pTriangle, float* pNormal) const;

    std::unique_ptr<CVertexBuffer> m_pOwnedVertices;
    std::unique_ptr<CIndexBuffer> m_pOwnedIndices;
};

// The quads of pPatch around pCentre within fRadius. With bWholeQuads the quads touched
// (x1 = trunc(... + 1)), clamped to the last quad; without, the grid points, clamped to the last
// grid point. A null argument leaves the outputs untouched.
void GetTerrainCellRange(const CTerrainPatch* pPatch, int* pX0, int* pX1, int* pZ0, int* pZ1,
                         const CVector3* pCentre, float fRadius, bool bWholeQuads);
