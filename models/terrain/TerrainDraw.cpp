// Levels of detail, the cells' strips and drawing; the buffers the drawing uses.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/terrain/Terrain.h"

namespace {

struct TerrainVertex {
    float x, y, z;
    float u0, v0;
    float u1, v1;
};
// The same size serves as the stream stride and in the buffer's byte count, so the struct must
// have no padding.
static_assert(sizeof(TerrainVertex) == kTerrainVertexSize);

// Gives 1, 2, 4 or 8 quads per step. The clamp keeps the step a divisor of 16, so a cell's loops
// end exactly on its far edge.
int StepOfLevel(int nLevel) {
    return 1 << std::clamp(nLevel, 0, 3);
}

}  // namespace

long CTerrain::CreateBuffers(CRenderer* pRenderer) {
    if (linked || !pRenderer || patches.empty()) return D3D_OK;
    // The old buffers go first, so a failed creation below leaves both pointers null and Render
    // draws nothing.
    ReleaseBuffers();
    auto pVertices = std::make_unique<CVertexBuffer>();
    const UINT nVertexBytes = static_cast<UINT>(PatchVertexCount()) * static_cast<UINT>(patches.size()) *
                              static_cast<UINT>(kTerrainVertexSize);
    HRESULT hr = pRenderer->CreateVertexBuffer(nVertexBytes, D3DUSAGE_WRITEONLY, kTerrainVertexFvf,
                                               D3DPOOL_MANAGED, pVertices.get());
    if (FAILED(hr)) {
        std::fprintf(stderr, "terrain: vertex buffer of %u bytes not created (0x%08lX)\n", nVertexBytes,
                     static_cast<unsigned long>(hr));
        return hr;
    }
    auto pIndices = std::make_unique<CIndexBuffer>();
    // The worst case of the strips: every cell at the finest level.
    const UINT nIndexBytes = static_cast<UINT>(cellsX * cellsZ * kTerrainCellMaxIndices) * 2;
    // The buffer has room for one patch only, at most 576 * 2 = 1152 bytes per cell, because
    // RenderPatch refills it from the start for each patch.
    if (nIndexBytes > 0) {
        hr = pRenderer->CreateIndexBuffer(nIndexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                          D3DPOOL_DEFAULT, pIndices.get());
        if (FAILED(hr)) {
            std::fprintf(stderr, "terrain: index buffer of %u bytes not created (0x%08lX)\n", nIndexBytes,
                         static_cast<unsigned long>(hr));
            return hr;
        }
    }
    // Ownership moves to the members only after both creations succeeded; the plain pointers are
    // what drawing uses, in a linked copy too.
    m_pOwnedVertices = std::move(pVertices);
    m_pOwnedIndices = std::move(pIndices);
    vertexBuffer = m_pOwnedVertices.get();
    indexBuffer = m_pOwnedIndices.get();
    if (!FillVertexBuffer()) return E_FAIL;
    return D3D_OK;
}

void CTerrain::ReleaseBuffers() {
    // A linked copy only borrows its buffers; the source frees them.
    if (linked) return;
    m_pOwnedVertices.reset();
    m_pOwnedIndices.reset();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
}

// Writes the patches one after another in list order, each row by row with x fastest. Render's
// base vertex and the index formula in EmitCellIndices both depend on this layout.
bool CTerrain::FillVertexBuffer() {
    if (!vertexBuffer) return false;
    BYTE* pBytes = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &pBytes, 0)) || !pBytes) return false;
    TerrainVertex* pOut = reinterpret_cast<TerrainVertex*>(pBytes);
    for (const auto& patch : patches)
        for (int j = 0; j <= quadsZ; ++j)
            for (int i = 0; i <= quadsX; ++i) {
                TerrainVertex v;
                v.x = patch->origin.x + static_cast<float>(i) * quadSize;
                v.y = patch->origin.y + patch->HeightAt(i, j);
                v.z = patch->origin.z + static_cast<float>(j) * quadSize;
                // The first pair advances by one per quad, the second runs from 0 to 1 across the
                // patch: with quadsX = 32, point i = 8 gets u0 = 8 and u1 = 0.25.
                v.u0 = static_cast<float>(i);
                v.v0 = static_cast<float>(j);
                v.u1 = static_cast<float>(i) / static_cast<float>(quadsX);
                v.v1 = static_cast<float>(j) / static_cast<float>(quadsZ);
                std::memcpy(pOut++, &v, sizeof v);
            }
    (void)vertexBuffer->Unlock();
    return true;
}

void CTerrain::Update(const CPlane* pCameraPlane, float fViewDistance) {
    if (!pCameraPlane) return;
    const CPlane& plane = *pCameraPlane;
    const int nCells = cellsX * cellsZ;
    for (auto& patch : patches) {
        for (int i = 0; i < nCells; ++i) {
            TerrainCell& cell = patch->cells[i];
            // A hidden cell keeps its level from an earlier frame, though the smoothing below may
            // still lower it as a neighbour.
            if (!cell.visible) continue;
            // Takes the box corner with the smallest signed distance to the plane, so a large cell
            // gets its level from its nearest part.
            const CVector3 nearest(plane.a >= 0.0f ? cell.minX : cell.maxX,
                                   plane.b >= 0.0f ? cell.minY : cell.maxY,
                                   plane.c >= 0.0f ? cell.minZ : cell.maxZ);
            const float p = plane.DistanceToPoint(nearest);
            // With a view distance of 1000 the levels change at 200, 500 and 800. A corner behind
            // the plane has a negative distance and gets level 0.
            cell.lodLevel = p < 0.2f * fViewDistance   ? 0
                            : p < 0.5f * fViewDistance ? 1
                            : p < 0.8f * fViewDistance ? 2
                                                       : 3;
        }
        // Looking only towards -x and -z meets each shared edge once. The coarser side is always
        // the one lowered, so detail is only added: 3 beside 1 becomes 2. The limit of one level
        // matters because a stitched edge inserts a single midpoint per step.
        for (const int nSide : {kNeighbourMinusX, kNeighbourMinusZ})
            for (int i = 0; i < nCells; ++i) {
                TerrainCell& cell = patch->cells[i];
                TerrainCell* pNeighbour = cell.neighbours[nSide];
                if (!cell.visible || !pNeighbour) continue;
                if (pNeighbour->lodLevel + 1 < cell.lodLevel)
                    cell.lodLevel = static_cast<std::int16_t>(pNeighbour->lodLevel + 1);
                else if (cell.lodLevel + 1 < pNeighbour->lodLevel)
                    pNeighbour->lodLevel = static_cast<std::int16_t>(cell.lodLevel + 1);
            }
    }
}

// Builds one triangle strip from rows of quads, joined by repeated indices whose triangles have no
// area. At step 1 that is 1 + 16 * 34 + 15 * 2 + 1 = 576 indices, the stated maximum. The total is
// even for every step and every choice of finer edges, so a cell does not shift the alternating
// winding of the one after it.
int CTerrain::EmitCellIndices(std::uint16_t* pOut, const TerrainCell& cell, int nStep,
                              const bool finer[4]) const {
    // f is the offset of the finer neighbour's extra vertex, halfway along a step. At step 1 it is
    // 0, but RenderPatch never marks a neighbour of a level 0 cell as finer unless its level is
    // below 0.
    const int s = nStep, f = nStep / 2;
    const int a = kTerrainCellQuads * cell.cellRow, b = kTerrainCellQuads * cell.cellColumn;
    const bool bMinusX = finer[kNeighbourMinusX], bPlusX = finer[kNeighbourPlusX];
    const bool bMinusZ = finer[kNeighbourMinusZ], bPlusZ = finer[kNeighbourPlusZ];
    int n = 0;
    // Indices count from the patch's first vertex and must fit 16 bits, which the vertex limit in
    // Create ensures.
    auto put = [&](int nRow, int nColumn) {
        pOut[n++] = static_cast<std::uint16_t>(nRow * (quadsX + 1) + nColumn);
    };
    auto again = [&]() {
        pOut[n] = pOut[n - 1];
        ++n;
    };
    // Writes the vertex that comes next a first time, so that the jump from the previous cell's
    // strip has no area.
    if (bMinusX && !bMinusZ)
        put(a + f, b);
    else
        put(a, b);
    if (bMinusZ) {
        // Each triple is a thin triangle on the edge: the two ends of the coarse step and the
        // neighbour's vertex between them. It closes the gap that opens when that vertex is higher
        // or lower than the straight coarse edge.
        for (int k = 0; k < kTerrainCellQuads; k += s) {
            put(a, b + k);
            put(a, b + k + f);
            put(a, b + k + s);
        }
        again();
        if (bMinusX)
            put(a + f, b);
        else
            put(a, b);
    }
    for (int t = 0; t < kTerrainCellQuads; t += s) {
        // On the x sides the midpoint goes before or after the row's own vertices, which forms the
        // same gap-closing triangle within the row strip.
        if (bMinusX) put(a + t + f, b);
        for (int k = 0; k <= kTerrainCellQuads; k += s) {
            put(a + t, b + k);
            put(a + t + s, b + k);
        }
        if (bPlusX) put(a + t + f, b + kTerrainCellQuads);
        // Repeats the row's last vertex and the next row's first one, which hides the jump back to
        // the -x side.
        if (t + s < kTerrainCellQuads) {
            again();
            if (bMinusX)
                put(a + t + s + f, b);
            else
                put(a + t + s, b);
        }
    }
    if (bPlusZ) {
        again();
        put(a + kTerrainCellQuads, b);
        for (int k = 0; k < kTerrainCellQuads; k += s) {
            put(a + kTerrainCellQuads, b + k);
            put(a + kTerrainCellQuads, b + k + f);
            put(a + kTerrainCellQuads, b + k + s);
        }
    }
    // Doubles the last vertex, the closing half of the join whose opening half the next cell
    // writes.
    again();
    return n;
}

int CTerrain::Render(CRenderer* pRenderer, int nVertexShader, int nPixelShader) {
    if (!pRenderer || !vertexBuffer || !indexBuffer || patches.empty()) return 0;
    (void)pRenderer->SetTransform(D3DTS_WORLD, &world);
    (void)pRenderer->SetTexture(0, detailTexture);
    (void)pRenderer->SetStreamSource(0, vertexBuffer, kTerrainVertexSize);
    (void)pRenderer->SetVertexShader(nVertexShader >= 0 ? static_cast<DWORD>(nVertexShader)
                                                        : kTerrainVertexFvf);
    if (nPixelShader >= 0) (void)pRenderer->SetPixelShader(static_cast<DWORD>(nPixelShader));
    int nTotal = 0;
    // The indices are relative to a patch, so the base vertex moves them to that patch's block:
    // with 289 vertices per patch, patch 2 starts at vertex 578.
    for (std::size_t n = 0; n < patches.size(); ++n) {
        (void)pRenderer->SetIndices(indexBuffer,
                                    static_cast<UINT>(n) * static_cast<UINT>(PatchVertexCount()));
        nTotal += RenderPatch(pRenderer, *patches[n], static_cast<int>(n));
    }
    // The renderer refuses a null wrapper; an empty one unbinds, so the device lets go of the
    // default-pool buffer before a reset.
    CIndexBuffer unbound;
    (void)pRenderer->SetIndices(&unbound, 0);
    if (nPixelShader >= 0) (void)pRenderer->SetPixelShader(0);
    return nTotal;
}

int CTerrain::RenderPatch(CRenderer* pRenderer, CTerrainPatch& patch, int /*nPatch*/) {
    std::uint16_t* pIndices = nullptr;
    int nCount = 0;
    const int nCells = cellsX * cellsZ;
    for (int i = 0; i < nCells; ++i) {
        TerrainCell& cell = patch.cells[i];
        if (!cell.visible) continue;
        bool finer[4];
        // Reads the neighbours' levels, also across patches, so Update must have finished for the
        // whole terrain before drawing.
        for (int k = 0; k < 4; ++k)
            finer[k] = cell.neighbours[k] != nullptr && cell.neighbours[k]->lodLevel < cell.lodLevel;
        // The lock waits for the first visible cell, so a patch without one never touches the
        // buffer.
        if (!pIndices) {
            BYTE* pBytes = nullptr;
            // Discarding gives fresh memory, so refilling from the start does not disturb indices
            // the device may still be reading for the previous patch.
            if (FAILED(indexBuffer->Lock(0, 0, &pBytes, D3DLOCK_DISCARD)) || !pBytes) return 0;
            pIndices = reinterpret_cast<std::uint16_t*>(pBytes);
        }
        const int nWritten = EmitCellIndices(pIndices + nCount, cell, StepOfLevel(cell.lodLevel), finer);
        // A strip of n indices holds n - 2 triangles; the count includes the joining ones without
        // area.
        cell.stripTriangles = nWritten - 2;
        nCount += nWritten;
    }
    if (!pIndices) return 0;
    (void)indexBuffer->Unlock();
    if (nCount == 0) return 0;
    (void)pRenderer->SetTexture(1, patch.texture);
    (void)pRenderer->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(PatchVertexCount()), 0,
                                          static_cast<UINT>(nCount - 2));
    return nCount;
}
