/*
 * Draws flat water by reusing one small grid for each visible terrain cell that dips below the
 * water height. Creation works out where each detail level's strip starts, then fills one vertex
 * buffer and one index buffer holding the strips back to back. Each frame Update moves a scroll
 * offset and writes it into two texture matrices, while Render shifts the grid to a cell's corner
 * and picks the strip by that cell's detail level. Render draws nothing until the buffers exist,
 * but Update works without them.
 */
#include "render/water/WaterSurface.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/terrain/Terrain.h"
#include "models/terrain/TerrainCell.h"

namespace {

// The field order must match kWaterSurfaceFvf, and the size is also the stream stride.
struct WaterSurfaceVertex {
    float x, y, z;
    std::uint32_t dwColour;
    float u, v;
};
static_assert(sizeof(WaterSurfaceVertex) == 24);

constexpr int kSurfaceSteps[kWaterSurfaceLevels] = {1, 2, 4};

// The fraction of a value: the value less its truncation toward zero.
float SurfaceFraction(float f) {
    // The sign survives: 1.25 gives 0.25 and -1.25 gives -0.25.
    return f - std::trunc(f);
}

std::uint32_t SurfaceChannel(float f) {
    const float fScaled = f * 255.0f;
    // The negated test also catches NaN, whose conversion to an integer would be undefined.
    if (!(fScaled > 0.0f)) return 0u;
    if (fScaled >= 255.0f) return 255u;
    return static_cast<std::uint32_t>(fScaled);
}

}  // namespace

int WriteWaterGridStrip(std::uint16_t* pOut, int nCapacity, int nSide, int nStep) {
    int n = 0;
    auto put = [&](int nIndex) {
        // Counting goes on past the capacity, so a result above nCapacity tells the caller that
        // the strip was cut short.
        if (n < nCapacity) pOut[n] = static_cast<std::uint16_t>(nIndex);
        ++n;
    };
    const int nLast = nSide - 1;
    // nSide - 1 must be a multiple of nStep, or r + nStep would index past the last row.
    for (int r = 0; r < nLast; r += nStep) {
        if (r > 0) {
            // The repeated indices make zero-area triangles that hide the jump between rows.
            // Adding two keeps the index count even, so the winding does not flip.
            put(r * nSide + nLast);  // the last of the finished row
            put(r * nSide);                            // the first of the next
        }
        for (int c = 0; c <= nLast; c += nStep) {
            put(r * nSide + c);
            put((r + nStep) * nSide + c);
        }
    }
    return n;
}

CWaterSurface::CWaterSurface(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain, float fStage1X,
                             float fStage1Y, float fStage2X, float fStage2Y, float fTextureScale,
                             const CVector3& vShallow, const CVector3& vDeep) {
    (void)Create(pRenderer, fHeight, pTerrain, fStage1X, fStage1Y, fStage2X, fStage2Y, fTextureScale, vShallow,
                 vDeep);
}

// Defined here because unique_ptr needs the complete buffer types, which the header only forward
// declares.
CWaterSurface::~CWaterSurface() = default;

int CWaterSurface::Create(CRenderer* pRenderer, float fHeight, const CTerrain* pTerrain, float fStage1X,
                          float fStage1Y, float fStage2X, float fStage2Y, float fTextureScale,
                          const CVector3& /*vShallow*/, const CVector3& vDeep) {
    m_fHeight = fHeight;
    m_fStage1X = fStage1X;
    m_fStage1Y = fStage1Y;
    m_fStage2X = fStage2X;
    m_fStage2Y = fStage2Y;
    m_fTextureScale = fTextureScale;
    m_vDeep = vDeep;
    m_mTexture1 = CMatrix4::Identity();
    m_mTexture2 = CMatrix4::Identity();
    // The second layer swaps u and v, so the same offsets move it differently across the water.
    m_mTexture2.m[0][0] = 0.0f;
    m_mTexture2.m[0][1] = 1.0f;
    m_mTexture2.m[1][0] = 1.0f;
    m_mTexture2.m[1][1] = 0.0f;
    if (pTerrain == nullptr) return -1;
    return CreateBuffers(pRenderer, pTerrain);
}

int CWaterSurface::CreateBuffers(CRenderer* pRenderer, const CTerrain* pTerrain) {
    if (pTerrain == nullptr || pRenderer == nullptr) return -1;
    int nFirst = 0;
    for (int l = 0; l < kWaterSurfaceLevels; ++l) {
        const int k = (kWaterSurfaceGridSide - 1) / kSurfaceSteps[l];
        // k rows of 2(k + 1) indices plus 2(k - 1) joining ones. Steps 1, 2 and 4 give 158, 46 and
        // 14 indices, starting at 0, 158 and 204; a strip has two fewer triangles than indices.
        const int c = 2 * k * (k + 2) - 2;
        m_Levels[l] = {nFirst, c - 2};
        nFirst += c;
    }
    m_nIndices = nFirst;

    auto pVertices = std::make_unique<CVertexBuffer>();
    auto pIndices = std::make_unique<CIndexBuffer>();
    if (FAILED(pRenderer->CreateVertexBuffer(kWaterSurfaceVertices * sizeof(WaterSurfaceVertex), D3DUSAGE_WRITEONLY,
                                             kWaterSurfaceFvf, D3DPOOL_MANAGED, pVertices.get())) ||
        FAILED(pRenderer->CreateIndexBuffer(static_cast<UINT>(m_nIndices) * sizeof(std::uint16_t), D3DUSAGE_WRITEONLY,
                                            D3DFMT_INDEX16, D3DPOOL_MANAGED, pIndices.get())))
        return -1;

    // Eight grid steps span exactly one terrain cell.
    const float e = static_cast<float>(pTerrain->cellQuads) * pTerrain->quadSize / 8.0f;
    const std::uint32_t dwColour = (0xCCu << 24) | (SurfaceChannel(m_vDeep.x) << 16) |
                                   (SurfaceChannel(m_vDeep.y) << 8) | SurfaceChannel(m_vDeep.z);
    BYTE* pData = nullptr;
    if (FAILED(pVertices->Lock(0, 0, &pData, 0))) return -1;
    auto* pVertex = reinterpret_cast<WaterSurfaceVertex*>(pData);
    for (int d = 0; d < kWaterSurfaceGridSide; ++d)
        for (int j = 0; j < kWaterSurfaceGridSide; ++j)
            *pVertex++ = {e * static_cast<float>(j), m_fHeight, e * static_cast<float>(d), dwColour,
                          static_cast<float>(j) * 0.125f * m_fTextureScale,
                          static_cast<float>(d) * 0.125f * m_fTextureScale};
    (void)pVertices->Unlock();

    if (FAILED(pIndices->Lock(0, 0, &pData, 0))) return -1;
    auto* pIndex = reinterpret_cast<std::uint16_t*>(pData);
    for (int l = 0; l < kWaterSurfaceLevels; ++l)
        (void)WriteWaterGridStrip(pIndex + m_Levels[l].nFirstIndex, m_Levels[l].nPrimitives + 2,
                                  kWaterSurfaceGridSide, kSurfaceSteps[l]);
    (void)pIndices->Unlock();
    // Stored only once both are filled, so a failed call never leaves a half-written buffer here.
    m_pVertices = std::move(pVertices);
    m_pIndices = std::move(pIndices);
    return 0;
}

void CWaterSurface::Update(float fDeltaTime) {
    m_fOffsetU = SurfaceFraction(m_fOffsetU + fDeltaTime * m_fStage1X);
    m_fOffsetV = SurfaceFraction(m_fOffsetV + fDeltaTime * m_fStage1Y);
    // Two-component texture coordinates are transformed as (u, v, 1), so the third row holds the
    // translation.
    m_mTexture1.m[2][0] = m_fOffsetU;
    m_mTexture1.m[2][1] = m_fOffsetV;
    m_mTexture2.m[2][0] = m_fOffsetU;
    m_mTexture2.m[2][1] = m_fOffsetV;
}

int CWaterSurface::Render(CRenderer* pRenderer, const CVector3& /*vEye*/) {
    if (pRenderer == nullptr || !m_pVertices || !m_pIndices || g_pSceneTree == nullptr) return 0;
    CRenderer& r = *pRenderer;
    (void)r.SetStreamSource(0, m_pVertices.get(), sizeof(WaterSurfaceVertex));
    (void)r.SetVertexShader(kWaterSurfaceFvf);
    (void)r.SetIndices(m_pIndices.get(), 0);
    int nDrawn = 0;
    CMatrix4 world;
    for (const TerrainCell* pCell : g_pSceneTree->m_VisibleCells) {
        // Written so that a NaN height skips the cell too.
        if (pCell == nullptr || !(pCell->minY < m_fHeight)) continue;
        world = CMatrix4::Identity();
        world.m[3][0] = pCell->minX;
        world.m[3][2] = pCell->minZ;
        (void)r.SetTransform(D3DTS_WORLD, &world);
        const int nLevel = std::clamp<int>(pCell->lodLevel, 0, kWaterSurfaceLevels - 1);
        // The levels share the 81 vertices; a coarser one merely skips some of them.
        const WaterSurfaceLevel& level = m_Levels[nLevel];
        (void)r.DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(m_nVertices),
                                     static_cast<UINT>(level.nFirstIndex), static_cast<UINT>(level.nPrimitives));
        nDrawn += level.nPrimitives;
    }
    // Later draws would otherwise inherit the last cell's translation.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    return nDrawn;
}
