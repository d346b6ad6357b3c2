/*
 * Holds a height-field terrain as a grid of equal patches, each with its heights, two planes per
 * quad and square cells with bounds. Create builds a flat grid, and the height readers then
 * replace the heights and rebuild planes and cell bounds from them. InitLinkedCopy makes a placed
 * copy that shares heights, planes, maps and buffers with its source but owns its cells, whose
 * bounds are moved by the world matrix. Point queries find the patch or quad by dividing x and z
 * by its size, with the grid starting at 0, 0.
 */
#include "models/terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/file/DataAccess.h"
#include "engine/math/Vector4.h"
#include "engine/renderer/Resources.h"

namespace {

// The highest index is 65535. A patch of 240 x 240 quads has 241 * 241 = 58081 vertices and fits;
// 256 x 256 needs 66049 and is refused.
constexpr long kMaxPatchVertices = 65536;       // indices are 16-bit
// Also bounds the two maps, which hold a 32-bit value per quad: at most 64 MB each.
constexpr long long kMaxQuads = 4096LL * 4096;  // the whole terrain

// The int part of f when it fits an int, for grid numbers; false for NaN and huge values.
bool TruncToInt(float f, int& out) {
    // Written as a negated range test because NaN fails both comparisons. 2.0e9 lies below the
    // largest int, so the cast that follows is always defined.
    if (!(f > -2.0e9f && f < 2.0e9f)) return false;
    out = static_cast<int>(f);
    return true;
}

}  // namespace

CTerrain::CTerrain() : world(CMatrix4::Identity()) {}

CTerrain::~CTerrain() {
    Release();
}

// Releases the old terrain before checking the arguments, so a refused grid leaves the object
// empty rather than unchanged.
bool CTerrain::Create(CRenderer* pRenderer, CTextureManager* /*pTextures*/, int nPatchesZ, int nPatchesX,
                      int nQuadsZ, int nQuadsX, float fQuadSize, int nCellQuads) {
    Release();
    const char* szReason = nullptr;
    // The negated comparison on fQuadSize also catches NaN, and isfinite catches infinity.
    if (nPatchesZ <= 0 || nPatchesX <= 0 || nQuadsZ <= 0 || nQuadsX <= 0 || !(fQuadSize > 0.0f) ||
        !std::isfinite(fQuadSize) || nCellQuads <= 0)
        szReason = "a grid value is not positive";
    else if (nCellQuads != kTerrainCellQuads)
        szReason = "cells must be 16 quads wide";
    else if (static_cast<long>(nQuadsX + 1) * (nQuadsZ + 1) > kMaxPatchVertices)
        szReason = "a patch has more than 65536 vertices";
    else if (static_cast<long long>(nQuadsX) * nPatchesX * nQuadsZ * nPatchesZ > kMaxQuads)
        szReason = "more than 4096 x 4096 quads";
    if (szReason) {
        std::fprintf(stderr, "terrain: grid %d x %d patches of %d x %d quads refused: %s\n", nPatchesZ,
                     nPatchesX, nQuadsZ, nQuadsX, szReason);
        return false;
    }
    quadsZ = nQuadsZ;
    quadsX = nQuadsX;
    quadSize = fQuadSize;
    cellQuads = nCellQuads;
    cellsZ = quadsZ / cellQuads;
    cellsX = quadsX / cellQuads;
    patchesZ = nPatchesZ;
    patchesX = nPatchesX;
    linked = 0;
    source = nullptr;
    // There is one more vertex than quads in each direction, so vertices on a shared border are
    // stored in both patches. For 64 x 64 quads that is 65 * 65 = 4225 heights and 64 * 64 * 2 =
    // 8192 planes.
    const std::size_t nHeights = static_cast<std::size_t>(quadsX + 1) * (quadsZ + 1);
    const std::size_t nPlanes = static_cast<std::size_t>(quadsX) * quadsZ * 2;
    // Patches are stored with x running fastest; the height data is laid out in the same order.
    for (int pz = 0; pz < patchesZ; ++pz)
        for (int px = 0; px < patchesX; ++px) {
            auto patch = std::make_unique<CTerrainPatch>();
            patch->terrain = this;
            // With 64 quads of size 100, the patch at px = 1 starts at x = 6400.
            patch->origin = CVector3(static_cast<float>(px * quadsX) * quadSize, 0.0f,
                                     static_cast<float>(pz * quadsZ) * quadSize);
            // The trailing parentheses zero the array, which makes the new terrain flat. Heights
            // and planes are shared pointers so that linked copies can hold the same arrays.
            patch->heights = std::shared_ptr<float[]>(new float[nHeights]());
            patch->planes = std::shared_ptr<CPlane[]>(new CPlane[nPlanes]);
            // Cells are owned by the patch, because a linked copy needs bounds of its own.
            patch->cells = std::make_unique<TerrainCell[]>(static_cast<std::size_t>(cellsX) * cellsZ);
            patch->m_nQuadsX = quadsX;
            patch->m_nQuadsZ = quadsZ;
            patch->m_nCellsX = cellsX;
            patch->m_nCellsZ = cellsZ;
            patch->m_fQuadSize = quadSize;
            const float fCell = static_cast<float>(kTerrainCellQuads) * quadSize;
            for (int cz = 0; cz < cellsZ; ++cz)
                for (int cx = 0; cx < cellsX; ++cx) {
                    TerrainCell& cell = *patch->CellAt(cz, cx);
                    cell.cellRow = cz;
                    cell.cellColumn = cx;
                    cell.minX = patch->origin.x + static_cast<float>(cx) * fCell;
                    // Both y bounds are provisional; BuildAllCells below replaces them with the
                    // lowest and highest height.
                    cell.minY = patch->origin.y;
                    cell.minZ = patch->origin.z + static_cast<float>(cz) * fCell;
                    cell.maxX = patch->origin.x + static_cast<float>(cx + 1) * fCell;
                    cell.maxY = patch->origin.y;
                    cell.maxZ = patch->origin.z + static_cast<float>(cz + 1) * fCell;
                }
            patches.push_back(std::move(patch));
        }
    // One entry per quad of the whole terrain, not per patch; rows are quadsX * patchesX wide, as
    // GetPropertyAt indexes them.
    const std::size_t nMapSize = static_cast<std::size_t>(quadsX) * patchesX * quadsZ * patchesZ;
    materialMap = std::shared_ptr<std::int32_t[]>(new std::int32_t[nMapSize]());
    propertyMap = std::shared_ptr<std::int32_t[]>(new std::int32_t[nMapSize]());
    BuildAllCells();
    // Needs the finished patch list, since border cells point into the next patch.
    LinkCellNeighbours();
    // A negative result makes Create return false, but the patches, cells and maps built above are
    // not undone here.
    return CreateBuffers(pRenderer) >= 0;
}

bool CTerrain::ReadHeightFile(const char* szPath) {
    if (!szPath || patches.empty() || linked) return false;
    CDataFile* pFile = OpenDataFile(szPath);
    if (!pFile) {
        std::fprintf(stderr, "terrain: height file %s: not found\n", szPath);
        return false;
    }
    // One byte beyond the grid tells a longer file from an exact one.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(PatchVertexCount()) * patches.size() * 4 + 1);
    // A negative read count is passed on as 0 bytes, so a read error ends in the same refusal as a
    // file that is too short.
    const int nRead = pFile->read(static_cast<int>(bytes.size()), bytes.data());
    CloseDataFile(pFile);
    return ReadHeightBytes(bytes.data(), nRead < 0 ? 0 : static_cast<std::size_t>(nRead), szPath);
}

// Expects 32-bit little-endian floats, patch after patch. For 2 x 2 patches of 64 x 64 quads that
// is 4 * 4225 * 4 = 67600 bytes. Fewer are refused, extra ones ignored with a message. A linked
// copy is refused because its heights belong to the source.
bool CTerrain::ReadHeightBytes(const unsigned char* pBytes, std::size_t nSize, const char* szName) {
    if (patches.empty() || linked || (!pBytes && nSize > 0)) return false;
    if (!szName) szName = "";
    const std::size_t nPerPatch = static_cast<std::size_t>(PatchVertexCount());
    const std::size_t nCount = nPerPatch * patches.size();
    if (nSize < nCount * 4) {
        std::fprintf(stderr, "terrain: height file %s: %zu bytes, the grid needs %zu\n", szName, nSize,
                     nCount * 4);
        return false;
    }
    // Everything is decoded and checked here first, so a bad value halfway through leaves the
    // current heights untouched.
    std::vector<float> values(nCount);
    for (std::size_t i = 0; i < nCount; ++i) {
        const unsigned char* p = pBytes + i * 4;
        // Putting the bytes together by shifts gives the same value whatever the machine's byte
        // order; memcpy then reuses the bits as a float.
        const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16) |
                                (static_cast<std::uint32_t>(p[3]) << 24);
        std::memcpy(&values[i], &u, 4);
        if (!std::isfinite(values[i])) {
            std::fprintf(stderr, "terrain: height file %s: height %zu is not a finite number\n", szName, i);
            return false;
        }
    }
    if (nSize > nCount * 4)
        std::fprintf(stderr, "terrain: height file %s: bytes after the last height ignored\n", szName);
    // Linked copies share these arrays and see the new heights at once, but their cell bounds date
    // from InitLinkedCopy. Load heights before making copies if the bounds are to match.
    for (std::size_t n = 0; n < patches.size(); ++n)
        std::copy(values.begin() + static_cast<long>(n * nPerPatch),
                  values.begin() + static_cast<long>((n + 1) * nPerPatch), patches[n]->heights.get());
    // A failed lock is reported but does not fail the load: cells and planes are still rebuilt
    // from the new heights.
    if (vertexBuffer && !FillVertexBuffer())
        std::fprintf(stderr, "terrain: height file %s: the vertex buffer could not be locked\n", szName);
    BuildAllCells();
    return true;
}

void CTerrain::BuildAllCells() {
    for (auto& patch : patches)
        for (int cz = 0; cz < cellsZ; ++cz)
            for (int cx = 0; cx < cellsX; ++cx) BuildCell(*patch, *patch->CellAt(cz, cx));
}

// Sets a cell's height bounds and the planes of its 16 x 16 quads. It reads the patch's heights,
// so it must run again whenever they change.
void CTerrain::BuildCell(CTerrainPatch& patch, TerrainCell& cell) const {
    const int x0 = kTerrainCellQuads * cell.cellColumn;
    const int z0 = kTerrainCellQuads * cell.cellRow;
    float fMin = 1e8f, fMax = -1e8f;
    // The loops include index 16: a cell 16 quads wide has 17 x 17 vertices, and its last row and
    // column are also the first of the next cell.
    for (int j = 0; j <= kTerrainCellQuads; ++j)
        for (int i = 0; i <= kTerrainCellQuads; ++i) {
            const float h = patch.HeightAt(x0 + i, z0 + j);
            fMin = std::min(fMin, h);
            fMax = std::max(fMax, h);
        }
    cell.minY = fMin;
    cell.maxY = fMax;
    const CVector3& o = patch.origin;
    for (int j = 0; j < kTerrainCellQuads; ++j)
        for (int i = 0; i < kTerrainCellQuads; ++i) {
            const int x = x0 + i, z = z0 + j;
            const float fx0 = o.x + static_cast<float>(x) * quadSize, fx1 = fx0 + quadSize;
            const float fz0 = o.z + static_cast<float>(z) * quadSize, fz1 = fz0 + quadSize;
            const CVector3 p0(fx0, patch.HeightAt(x, z) + o.y, fz0);
            const CVector3 p1(fx0, patch.HeightAt(x, z + 1) + o.y, fz1);
            const CVector3 p2(fx1, patch.HeightAt(x + 1, z) + o.y, fz0);
            const CVector3 p3(fx1, patch.HeightAt(x + 1, z + 1) + o.y, fz1);
            // Two planes per quad, by rows: quad x = 3, z = 2 in a patch 64 quads wide uses
            // entries (2 * 64 + 3) * 2 = 262 and 263.
            CPlane* pPlanes = &patch.planes[static_cast<std::size_t>(z * quadsX + x) * 2];
            // The quad is split along the diagonal p1 to p2. The first plane belongs to p0, p1, p2
            // and the second to p1, p2, p3. The operand order makes both normals point up (0, 1,
            // 0) on flat ground; swapping operands would turn them over.
            const CVector3 n0 = p2.Subtract(p1).Cross(p0.Subtract(p1)).Normalize();
            // The last term is minus the normal's dot product with a corner, so a point on the
            // plane gives 0.
            pPlanes[0] = CPlane(n0.x, n0.y, n0.z, -n0.Dot(p0));
            const CVector3 n1 = p1.Subtract(p2).Cross(p3.Subtract(p2)).Normalize();
            pPlanes[1] = CPlane(n1.x, n1.y, n1.z, -n1.Dot(p1));
        }
}

// Joins cells across patch borders as well as inside a patch. At the outer edge of the terrain no
// branch applies and the slot keeps its initial value. The links point into the patches' cell
// arrays, so they hold just as long as those patches do.
void CTerrain::LinkCellNeighbours() {
    for (int pz = 0; pz < patchesZ; ++pz)
        for (int px = 0; px < patchesX; ++px) {
            const CTerrainPatch& patch = *PatchAt(pz, px);
            for (int cz = 0; cz < cellsZ; ++cz)
                for (int cx = 0; cx < cellsX; ++cx) {
                    TerrainCell& cell = *patch.CellAt(cz, cx);
                    // With 4 cell rows, row 3 of one patch links to row 0 of the patch at pz + 1,
                    // and that cell links back through the minus-z case.
                    if (cz + 1 < cellsZ)
                        cell.neighbours[kNeighbourPlusZ] = patch.CellAt(cz + 1, cx);
                    else if (pz + 1 < patchesZ)
                        cell.neighbours[kNeighbourPlusZ] = PatchAt(pz + 1, px)->CellAt(0, cx);
                    if (cz > 0)
                        cell.neighbours[kNeighbourMinusZ] = patch.CellAt(cz - 1, cx);
                    else if (pz > 0)
                        cell.neighbours[kNeighbourMinusZ] = PatchAt(pz - 1, px)->CellAt(cellsZ - 1, cx);
                    if (cx > 0)
                        cell.neighbours[kNeighbourMinusX] = patch.CellAt(cz, cx - 1);
                    else if (px > 0)
                        cell.neighbours[kNeighbourMinusX] = PatchAt(pz, px - 1)->CellAt(cz, cellsX - 1);
                    if (cx + 1 < cellsX)
                        cell.neighbours[kNeighbourPlusX] = patch.CellAt(cz, cx + 1);
                    else if (px + 1 < patchesX)
                        cell.neighbours[kNeighbourPlusX] = PatchAt(pz, px + 1)->CellAt(cz, 0);
                }
        }
}

// A null source, or one that is itself a copy, leaves this terrain empty. Copies are one level
// deep, so source refers to the terrain that owns the buffers and must outlive its use here.
void CTerrain::InitLinkedCopy(const CTerrain* pSource, const CMatrix4* pWorld) {
    Release();
    if (!pSource || pSource->linked) return;
    world = pWorld ? *pWorld : CMatrix4::Identity();
    linked = 1;
    source = pSource;
    heightScale = pSource->heightScale;
    quadsZ = pSource->quadsZ;
    quadsX = pSource->quadsX;
    quadSize = pSource->quadSize;
    cellQuads = pSource->cellQuads;
    cellsZ = pSource->cellsZ;
    cellsX = pSource->cellsX;
    patchesZ = pSource->patchesZ;
    patchesX = pSource->patchesX;
    detailTexture = pSource->detailTexture;
    materialMap = pSource->materialMap;
    propertyMap = pSource->propertyMap;
    // Must come after linked and source are set, because ShareBuffers does nothing without them.
    ShareBuffers();
    const std::size_t nCells = static_cast<std::size_t>(cellsX) * cellsZ;
    for (const auto& from : pSource->patches) {
        auto patch = std::make_unique<CTerrainPatch>();
        patch->heights = from->heights;
        patch->planes = from->planes;
        patch->texture = from->texture;
        // The origin is copied without the world matrix; of the placement, only the cell bounds
        // below carry it.
        patch->origin = from->origin;
        patch->terrain = this;
        patch->linked = 1;
        patch->m_nQuadsX = quadsX;
        patch->m_nQuadsZ = quadsZ;
        patch->m_nCellsX = cellsX;
        patch->m_nCellsZ = cellsZ;
        patch->m_fQuadSize = quadSize;
        patch->cells = std::make_unique<TerrainCell[]>(nCells);
        for (std::size_t i = 0; i < nCells; ++i) {
            const TerrainCell& in = from->cells[i];
            TerrainCell& out = patch->cells[i];
            out.cellRow = in.cellRow;
            out.cellColumn = in.cellColumn;
            out.stripTriangles = in.stripTriangles;
            const CVector4 a = world.Transform(CVector3(in.minX, in.minY, in.minZ));
            const CVector4 b = world.Transform(CVector3(in.maxX, in.maxY, in.maxZ));
            // The matrix can swap the two corners, so they are put in order again: if it negates
            // x, bounds of 0 and 1600 become 0 and -1600, and the minimum must be -1600.
            out.minX = std::min(a.x, b.x);
            out.minY = std::min(a.y, b.y);
            out.minZ = std::min(a.z, b.z);
            out.maxX = std::max(a.x, b.x);
            out.maxY = std::max(a.y, b.y);
            out.maxZ = std::max(a.z, b.z);
        }
        patches.push_back(std::move(patch));
    }
    // Links the copy's own cells to each other, so walking the neighbours never leads into the
    // source's cells.
    LinkCellNeighbours();
}

// Copies the source's current buffer pointers. If the source's buffers are created anew, a copy
// keeps the old ones until this is called again.
void CTerrain::ShareBuffers() {
    if (linked && source) {
        vertexBuffer = source->vertexBuffer;
        indexBuffer = source->indexBuffer;
    }
}

const CTerrainPatch* CTerrain::PatchUnder(float x, float z) const {
    // Must come first: an empty terrain has size 0, and the divisions below would divide by zero.
    if (patches.empty()) return nullptr;
    int px = 0, pz = 0;
    // With patches 6400 wide, x = 7000 gives column 1. A point exactly on the far edge gives
    // patchesX and is refused, as are NaN and huge values.
    if (!TruncToInt(x / (static_cast<float>(quadsX) * quadSize), px) ||
        !TruncToInt(z / (static_cast<float>(quadsZ) * quadSize), pz))
        return nullptr;
    if (px < 0 || px >= patchesX || pz < 0 || pz >= patchesZ) return nullptr;
    return PatchAt(pz, px);
}

bool CTerrain::GetHeight(float* pOut, float x, float z) const {
    const CTerrainPatch* pPatch = PatchUnder(x, z);
    return pPatch && pPatch->GetHeight(pOut, x, z);
}

// Folds a point outside the terrain back across the nearest edge. With a width of 12800, x = -100
// reads at 100 and x = 13000 at 12600. It folds once: x = -13000 becomes 13000, still outside, and
// the call returns false.
bool CTerrain::GetHeightMirrored(float* pOut, float x, float z) const {
    const float fWidth = static_cast<float>(patchesX * quadsX) * quadSize;
    const float fDepth = static_cast<float>(patchesZ * quadsZ) * quadSize;
    if (x < 0.0f)
        x = -x;
    else if (x > fWidth)
        x = fWidth - (x - fWidth);
    if (z < 0.0f)
        z = -z;
    else if (z > fDepth)
        z = fDepth - (z - fDepth);
    return GetHeight(pOut, x, z);
}

// Returns 8 for a null point, a missing map or a point outside the grid.
std::int32_t CTerrain::GetPropertyAt(const CVector3* pPoint) const {
    if (!pPoint || !propertyMap) return 8;
    const int n = quadsX * patchesX;
    const float x = pPoint->x, z = pPoint->z;
    // Stated as what must hold, so that NaN fails it and also gets 8.
    if (!(x >= 0.0f && x < static_cast<float>(n) * quadSize && z >= 0.0f &&
          z < quadSize * static_cast<float>(patchesZ * quadsZ)))
        return 8;
    // x just below the far edge can round up to n in the division; the minimum keeps the index in
    // the last column. With quads of 100 and n = 128, the point 250, 700 gives qx = 2, qz = 7 and
    // entry 128 * 7 + 2 = 898.
    const int qx = std::min(static_cast<int>(x / quadSize), n - 1);
    const int qz = std::min(static_cast<int>(z / quadSize), patchesZ * quadsZ - 1);
    return propertyMap[static_cast<std::size_t>(n) * qz + qx];
}

// Lets go of the patches and maps; what a linked copy still shares stays alive through its shared
// pointers.
void CTerrain::Release() {
    patches.clear();
    materialMap.reset();
    propertyMap.reset();
    // Has to be read before linked is cleared below. A copy's buffers belong to its source.
    if (!linked) {
        m_pOwnedVertices.reset();
        m_pOwnedIndices.reset();
    }
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    quadsZ = quadsX = cellsZ = cellsX = patchesZ = patchesX = cellQuads = 0;
    quadSize = 0.0f;
    linked = 0;
    source = nullptr;
    world = CMatrix4::Identity();
}

// Finds the index range, both ends included, that a circle covers on a patch: whole quads, or grid
// lines with the upper end rounded to nearest. With quads of 100, a centre 1000 from the origin
// and radius 220, the ends are 7.8 and 12.2, giving 7 to 13 for quads and 7 to 12 for lines. A
// null argument or a zero quad size leaves the outputs unwritten.
void GetTerrainCellRange(const CTerrainPatch* pPatch, int* pX0, int* pX1, int* pZ0, int* pZ1,
                         const CVector3* pCentre, float fRadius, bool bWholeQuads) {
    if (!pPatch || !pX0 || !pX1 || !pZ0 || !pZ1 || !pCentre || !(pPatch->m_fQuadSize > 0.0f)) return;
    const float q = pPatch->m_fQuadSize;
    const float fX = pCentre->x - pPatch->origin.x;
    const float fZ = pCentre->z - pPatch->origin.z;
    const float fAdd = bWholeQuads ? 1.0f : 0.5f;
    const int nLimitX = bWholeQuads ? pPatch->m_nQuadsX - 1 : pPatch->m_nQuadsX;
    const int nLimitZ = bWholeQuads ? pPatch->m_nQuadsZ - 1 : pPatch->m_nQuadsZ;
    // Truncation toward zero, then clamped; values beyond int range (or NaN) clamp like the limits.
    auto clamped = [](float f, int nLimit) {
        int n = 0;
        if (!TruncToInt(f, n)) n = (f > 0.0f) ? nLimit : 0;
        // A circle that misses the patch still gets a range at the nearest edge, such as 0 to 0,
        // so callers cannot tell a miss from the result.
        return std::clamp(n, 0, nLimit);
    };
    *pX0 = clamped((fX - fRadius) / q, nLimitX);
    *pZ0 = clamped((fZ - fRadius) / q, nLimitZ);
    *pX1 = clamped((fX + fRadius) / q + fAdd, nLimitX);
    *pZ1 = clamped((fZ + fRadius) / q + fAdd, nLimitZ);
}
