/*
 * Builds one flat grid the size of a terrain cell and draws it again for each visible cell that
 * reaches below the water, moved into place by a world matrix. The constructor runs Build, which
 * lists the cells, thins the list with ClipToWater and makes the buffers. LoadShaders is a
 * separate step, and Render draws nothing until both have succeeded. The table points into the
 * terrain's own cells, so the terrain must stay alive as long as the table is used. Render also
 * relies on the registers filled by SetWaterShaderConstants.
 */
#include "render/water/WaterShader.h"

#include <kv/d3dx8/D3DX8.h>

#include <cstdio>
#include <limits>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "models/terrain/Terrain.h"
#include "models/terrain/TerrainCell.h"
#include "models/terrain/TerrainPatch.h"
#include "render/water/WaterSurface.h"

namespace {

constexpr int kShaderDataFolder = 7;

// The layout must match the declaration in LoadShaders, two groups of three floats, and its size
// is the stream stride in Render.
struct WaterGridVertex {
    float x, y, z;
    float u, v, w;
};
static_assert(sizeof(WaterGridVertex) == 24);

// Clip space to texture space, by rows.
CMatrix4 ProjectiveTextureMatrix() {
    // For row vectors this gives x' = 0.5x + 0.5w, y' = -0.5y + 0.5w and z' = w. After the
    // division by w, -1..1 becomes 0..1 with y turned over: the clip corner (1, 1) lands on (1,
    // 0), the top right of a texture.
    CMatrix4 t = CMatrix4::Identity();
    t.m[0][0] = 0.5f;
    t.m[1][1] = -0.5f;
    t.m[2][2] = 0.0f;
    t.m[3][0] = 0.5f;
    t.m[3][1] = 0.5f;
    t.m[3][2] = 1.0f;
    t.m[3][3] = 1.0f;
    return t;
}

void SetTransposed(CRenderer& r, DWORD dwRegister, CMatrix4 m) {
    // The matrices are built for row vectors, while a vertex shader multiplies by a dot product
    // with each register, so each register has to hold a column. The parameter is a copy, so the
    // caller's matrix stays as it was.
    m.Transpose();
    (void)r.SetVertexShaderConstant(dwRegister, &m.m[0][0], 4);
}

// Opens the backslash name, assembles the forward-slash one, creates the shader and closes the
// file on every path.
HRESULT AssembleWaterShader(CRenderer* pRenderer, const char* szName, const char* szAssembleName,
                            const DWORD* pDeclaration, DWORD* pHandle) {
    CDataFile* pFile = OpenDataFile(szName);
    ID3DXBuffer* pCode = nullptr;
    ID3DXBuffer* pErrors = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(szAssembleName, 0, nullptr, &pCode, &pErrors);
    if (FAILED(hr)) {
        std::fprintf(stderr, "water: %s does not assemble: %s\n", szName,
                     pErrors ? static_cast<const char*>(pErrors->GetBufferPointer()) : "no file");
    } else {
        const auto* pFunction = static_cast<const DWORD*>(pCode->GetBufferPointer());
        hr = pDeclaration ? pRenderer->CreateVertexShader(pDeclaration, pFunction, pHandle, 0)
                          : pRenderer->CreatePixelShader(pFunction, pHandle);
        // Marks the handle as absent again, so that HasShaders reports the failure and
        // ReleaseShaders does not delete a handle that was never made.
        if (FAILED(hr)) *pHandle = kNoWaterShader;
    }
    // Not earlier: pFunction points into this buffer while the shader is created.
    if (pCode) pCode->Release();
    if (pErrors) pErrors->Release();
    if (pFile) CloseDataFile(pFile);
    return hr;
}

}  // namespace

// A constructor cannot return Build's result; callers learn of a failure from HasGrid.
CWaterShader::CWaterShader(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain) {
    (void)Build(pRenderer, fHeight, pTerrain);
}

// Defined here because the header only forward-declares the buffer classes, which unique_ptr needs
// complete to delete. Shader handles are not released, so ReleaseShaders has to be called first.
CWaterShader::~CWaterShader() = default;

int CWaterShader::Build(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain) {
    m_fHeight = fHeight;
    m_Table.clear();
    if (pTerrain == nullptr || pTerrain->patches.empty() || pTerrain->cellQuads <= 0) return -1;
    const int nRows = pTerrain->patchesZ * pTerrain->cellsZ;
    const int nColumns = pTerrain->patchesX * pTerrain->cellsX;
    if (nRows > std::numeric_limits<std::int16_t>::max() || nColumns > std::numeric_limits<std::int16_t>::max())
        return -1;
    m_nRows = static_cast<std::int16_t>(nRows);
    m_nColumns = static_cast<std::int16_t>(nColumns);
    m_fQuadSize = pTerrain->quadSize;
    m_fExtentX = static_cast<float>(pTerrain->cellQuads) * pTerrain->quadSize;
    m_fExtentZ = m_fExtentX;
    // Each grid quad covers two terrain quads per side: a cell of 16 quads gets a grid of 8. The
    // grid spans the whole cell only when cellQuads is even.
    m_nGrid = pTerrain->cellQuads / 2;
    m_Table.reserve(static_cast<std::size_t>(nRows) * static_cast<std::size_t>(nColumns));
    for (int row = 0; row < nRows; ++row)
        for (int column = 0; column < nColumns; ++column) {
            // Splits a map-wide index into patch and cell: with 4 cells per patch, row 9 is cell 1
            // of patch 2.
            const CTerrainPatch* pPatch = pTerrain->PatchAt(row / pTerrain->cellsZ, column / pTerrain->cellsX);
            TerrainCell* pCell = pPatch && pPatch->cells
                                     ? pPatch->CellAt(row % pTerrain->cellsZ, column % pTerrain->cellsX)
                                     : nullptr;
            m_Table.push_back({row, column, pCell});
        }
    ClipToWater();
    return CreateBuffers(pRenderer, g_fWaterTextureScale);
}

void CWaterShader::ClipToWater() {
    std::vector<WaterPatchEntry> kept;
    kept.reserve(m_Table.size());
    for (const WaterPatchEntry& entry : m_Table) {
        if (entry.pBounds == nullptr) break;  // the first missing record ends the table
        if (entry.pBounds->minY >= m_fHeight) continue;
        // Written into the terrain's own cell, not into a copy, so whoever reads its bounds
        // afterwards sees a box that includes the water surface. A cell from -5 to 3 under water
        // at 10 ends up from -5 to 10.
        if (entry.pBounds->maxY < m_fHeight) entry.pBounds->maxY = m_fHeight;
        kept.push_back(entry);
    }
    m_Table.swap(kept);
}

int CWaterShader::CreateBuffers(CRenderer* pRenderer, float fTextureScale) {
    // Dropped first and set again only at the very end, so any failure in between leaves HasGrid
    // false and never a half-made grid.
    m_pVertices.reset();
    m_pIndices.reset();
    if (pRenderer == nullptr || m_nGrid <= 0) return -1;
    const int nSide = m_nGrid + 1;
    // The largest grid that passes is 256 x 256 vertices, whose last index is 65535.
    if (nSide * nSide > 65536) {
        std::fprintf(stderr, "water: a grid of %d x %d vertices needs more than 16-bit indices\n", nSide, nSide);
        return -1;
    }
    auto pVertices = std::make_unique<CVertexBuffer>();
    auto pIndices = std::make_unique<CIndexBuffer>();
    // One strip for the whole grid: n rows of 2(n + 1) indices plus 2 to join each row to the
    // next. A grid of 8 needs 8 x 18 + 7 x 2 = 158.
    const int nIndices = GridIndices();
    if (FAILED(pRenderer->CreateVertexBuffer(static_cast<UINT>(nSide * nSide) * sizeof(WaterGridVertex),
                                             D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, pVertices.get())) ||
        FAILED(pRenderer->CreateIndexBuffer(static_cast<UINT>(nIndices) * sizeof(std::uint16_t), D3DUSAGE_WRITEONLY,
                                            D3DFMT_INDEX16, D3DPOOL_MANAGED, pIndices.get())))
        return -1;
    BYTE* pData = nullptr;
    if (FAILED(pVertices->Lock(0, 0, &pData, 0))) return -1;
    auto* pVertex = reinterpret_cast<WaterGridVertex*>(pData);
    // Two terrain quads, matching the halved grid size. The positions start at the origin and
    // already carry the water height, so Render only has to shift them in x and z.
    const float fStep = 2.0f * m_fQuadSize;
    const float fGrid = static_cast<float>(m_nGrid);
    for (int i = 0; i < nSide; ++i)
        for (int j = 0; j < nSide; ++j)
            *pVertex++ = {fStep * static_cast<float>(j), m_fHeight, fStep * static_cast<float>(i),
                          static_cast<float>(j) / fGrid * fTextureScale, static_cast<float>(i) / fGrid * fTextureScale,
                          0.0f};
    (void)pVertices->Unlock();
    if (FAILED(pIndices->Lock(0, 0, &pData, 0))) return -1;
    (void)WriteWaterGridStrip(reinterpret_cast<std::uint16_t*>(pData), nIndices, nSide, 1);
    (void)pIndices->Unlock();
    m_pVertices = std::move(pVertices);
    m_pIndices = std::move(pIndices);
    return 0;
}

long CWaterShader::LoadShaders(CRenderer* pRenderer) {
    if (pRenderer == nullptr) return E_FAIL;
    // Handles from an earlier load would be overwritten and lost without this.
    ReleaseShaders(pRenderer);
    SetCurrentDataFolder(kShaderDataFolder);
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                 D3DVSD_END()};
    HRESULT hr = AssembleWaterShader(pRenderer, "Shader\\Water.vsh", "Shader/Water.vsh", declaration,
                                     &m_nVertexShader);
    if (FAILED(hr)) return hr;
    hr = AssembleWaterShader(pRenderer, "Shader\\Water.psh", "Shader/Water.psh", nullptr, &m_nPixelShader);
    if (FAILED(hr)) return hr;
    return AssembleWaterShader(pRenderer, "Shader\\InWater.psh", "Shader/InWater.psh", nullptr,
                               &m_nUnderPixelShader);
}

void CWaterShader::ReleaseShaders(CRenderer* pRenderer) {
    // Without a renderer the handles are only forgotten.
    if (pRenderer != nullptr) {
        if (m_nVertexShader != kNoWaterShader) (void)pRenderer->DeleteVertexShader(m_nVertexShader);
        if (m_nPixelShader != kNoWaterShader) (void)pRenderer->DeletePixelShader(m_nPixelShader);
        if (m_nUnderPixelShader != kNoWaterShader) (void)pRenderer->DeletePixelShader(m_nUnderPixelShader);
    }
    m_nVertexShader = m_nPixelShader = m_nUnderPixelShader = kNoWaterShader;
}

int CWaterShader::Render(CRenderer* pRenderer, const CVector3& vEye) {
    if (pRenderer == nullptr || !HasGrid() || !HasShaders()) return 0;
    CRenderer& r = *pRenderer;
    const CMatrix4 viewProj = CMatrix4::Identity().Multiply(r.m_matView).Multiply(r.m_matProj);
    const float eye[4] = {vEye.x, vEye.y, vEye.z, 1.0f};
    // The direction is stretched to 5000 units and sent with w = 1, as a point far along it.
    const float light[4] = {g_vLightDirection.x * 5000.0f, g_vLightDirection.y * 5000.0f,
                            g_vLightDirection.z * 5000.0f, 1.0f};
    (void)r.SetVertexShaderConstant(8, eye, 1);
    (void)r.SetVertexShaderConstant(9, light, 1);
    (void)r.SetVertexShader(m_nVertexShader);
    (void)r.SetPixelShader(g_bUnderWater != 0 ? m_nUnderPixelShader : m_nPixelShader);
    (void)r.SetStreamSource(0, m_pVertices.get(), sizeof(WaterGridVertex));
    (void)r.SetIndices(m_pIndices.get(), 0);
    const CMatrix4 texture = ProjectiveTextureMatrix();
    int nDrawn = 0;
    for (const WaterPatchEntry& entry : m_Table) {
        // The visible flag is only read here; it has to be up to date for the frame before Render
        // is called.
        if (entry.pBounds == nullptr || entry.pBounds->visible == 0) continue;
        CMatrix4 world = CMatrix4::Identity();
        // Columns run along x and rows along z: column 3 with cells 64 units wide starts at x =
        // 192.
        world.m[3][0] = static_cast<float>(entry.nColumn) * m_fExtentX;
        world.m[3][2] = static_cast<float>(entry.nRow) * m_fExtentZ;
        const CMatrix4 worldView = world.Multiply(r.m_matView);
        const CMatrix4 worldViewProj = world.Multiply(viewProj);
        // The four matrices take registers 4-7, 12-15, 20-23 and 24-27. These fit between the eye
        // and light in 8 and 9 and the registers of SetWaterShaderConstants (0-3, 10, 11, 16-19),
        // so neither function overwrites the other's values.
        SetTransposed(r, 4, worldViewProj);
        SetTransposed(r, 12, world);
        SetTransposed(r, 20, worldViewProj.Multiply(texture));
        SetTransposed(r, 24, worldView);
        (void)r.DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(GridVertices()), 0,
                                     static_cast<UINT>(GridIndices() - 2));
        nDrawn += GridIndices();
    }
    (void)r.SetPixelShader(0);
    // Counts indices, not triangles: two visible cells with a grid of 8 return 316.
    return nDrawn;
}
