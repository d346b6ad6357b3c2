/*
 * Scatters copies of one mesh over a terrain and draws them, with the number at each sample point
 * set by a density. The constructor ties a block of samples to each terrain cell, and filling
 * turns densities into random placement matrices. Setting the mesh computes the radius that
 * filling adds to the terrain cells' height and that culling tests, so the mesh belongs before the
 * density map. Each frame, culling advances the sway and marks samples, and rendering reads those
 * marks, so culling comes first. The cell counts bound the loops over the groups, which is why
 * they drop to zero whenever the groups are absent.
 */
#include "models/deco/Decoration.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/deco/BitmapFile.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/MeshNode.h"
#include "models/terrain/Terrain.h"

namespace {

// Copied byte for byte into the vertex buffer, so the order must match the vertex format: three
// position floats, then one coordinate pair. Five floats of 4 bytes make the stride of 20 that the
// assertion below holds it to.
struct DecorationVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(DecorationVertex) == kDecorationVertexSize);

constexpr DWORD kAlphaReference = 0x3F3F3F3F;

// Visits groups, batches and primitives in storage order. SetMesh joins the indices in this order
// and Render finds each primitive's start by adding up the counts before it, so both must walk the
// mesh through here.
template <class Fn>
void ForEachPrimitive(const CMeshNode& node, Fn fn) {
    if (!node.m_pDrawGroups) return;
    for (int g = 0; g < node.m_nGroupCount; ++g)
        for (int b = 0; b < node.m_pDrawGroups[g].m_nBatchCount; ++b) {
            const DrawBatch& batch = node.m_pDrawGroups[g].m_pBatches[b];
            for (int p = 0; p < batch.m_nPrimitiveCount; ++p) fn(batch.m_pPrimitives[p]);
        }
}

DWORD Channel(float f) {
    const float fScaled = f * 255.0f;
    // Written as a negated comparison so that NaN takes this branch along with zero and negatives;
    // converting any of those but zero to an unsigned integer would be undefined.
    if (!(fScaled > 0.0f)) return 0;
    // Truncates rather than rounds: 0.5 gives 127.5 and so 127. The upper clamp keeps a value such
    // as 1.15 (293) from spilling into the neighbouring channel's bits.
    return fScaled >= 255.0f ? 255u : static_cast<DWORD>(fScaled);
}

}  // namespace

CDecoration::CDecoration(CRenderer* /*pRenderer*/, CTerrain* pTerrain, int nInstancesPerSample)
    : instancesPerSample(nInstancesPerSample) {
    // Leaves both cell counts at 0, so the other methods find no groups to walk.
    if (!pTerrain || pTerrain->patches.empty()) return;
    quadSize = pTerrain->quadSize;
    cellQuads = pTerrain->cellQuads;
    cellRows = pTerrain->patchesZ * pTerrain->cellsZ;
    cellColumns = pTerrain->patchesX * pTerrain->cellsX;
    // Both counts are cleared, not just the bad one, because the loops run to their product: -1
    // times -1 would be 1 with no groups behind it.
    if (cellRows <= 0 || cellColumns <= 0) {
        cellRows = cellColumns = 0;
        return;
    }
    cellGroups = std::make_unique<DecorationCellGroup[]>(static_cast<std::size_t>(cellRows) * cellColumns);
    for (int i = 0; i < cellRows; ++i)
        for (int j = 0; j < cellColumns; ++j) {
            DecorationCellGroup& group = *GroupAt(i, j);
            // The quotient picks the patch and the remainder the cell within it: with 2 cells per
            // patch, row 3 is cell 1 of patch 1. The pointer is borrowed, so the terrain must
            // outlive the groups.
            group.terrainCell = pTerrain->PatchAt(i / pTerrain->cellsZ, j / pTerrain->cellsX)
                                    ->CellAt(i % pTerrain->cellsZ, j % pTerrain->cellsX);
            group.samples = std::make_unique<DecorationSample[]>(kDecorationSamplesPerCell);
            for (int k = 0; k < kDecorationSamplesPerCell; ++k) {
                DecorationSample& sample = group.samples[k];
                // Numbers count across the whole map: sample 17 of group (1, 2) is row 16 + 1 =
                // 17, column 32 + 1 = 33.
                sample.row = 16 * i + k / 16;
                sample.column = 16 * j + k % 16;
                // The half puts the point at the centre of its quad, which the bounds computed in
                // SetMesh rely on. The height is filled in by FillInstances.
                sample.position = CVector3((static_cast<float>(sample.column) + 0.5f) * quadSize, 0.0f,
                                           (static_cast<float>(sample.row) + 0.5f) * quadSize);
            }
        }
    // Densities are still 0, so this places nothing; it gives the samples their ground height.
    FillInstances(pTerrain);
}

CDecoration::~CDecoration() = default;

int CDecoration::SetMesh(CRenderer* pRenderer, const CMeshNode* pNode) {
    if (!pNode) return 0;
    auto copy = std::make_unique<CMeshNode>();
    // A failed copy returns before anything is replaced, so the previous mesh and buffers stay in
    // use.
    if (!copy->CopyFrom(pNode)) return 0;
    // The old buffers go before the new mesh comes in. If a later step fails, Render finds no
    // buffers and draws nothing, instead of pairing old buffers with the new mesh's index counts.
    vertexBuffer.reset();
    indexBuffer.reset();
    m_nVertexCount = 0;
    mesh = std::move(copy);
    // The minimum corner alone sets the radius.
    CVector3 minimum(1e9f, 1e9f, 1e9f);
    for (int i = 0; i < mesh->m_nVertexCount; ++i) {
        const float* p = mesh->m_pVertices[i].position;
        minimum = CVector3(std::min(minimum.x, p[0]), std::min(minimum.y, p[1]), std::min(minimum.z, p[2]));
    }
    // Half the quad's diagonal covers an instance standing in a corner while the sphere sits at
    // the centre. With quads of 8 that is sqrt(128) / 2 = 5.66, and a minimum corner at distance
    // sqrt(32) adds another 5.66.
    bounds =
        CSphere(CVector3(), std::sqrt(2.0f * quadSize * quadSize) / 2.0f + std::sqrt(minimum.LengthSq()));

    // With texture coordinates there is one buffer vertex per coordinate entry, so a position
    // shared by several entries is written once for each. Without them there is one per mesh
    // vertex and the coordinates stay 0.
    const bool bChannel = mesh->m_bChannelPresent[0] && mesh->m_Channels[0].m_pCoordinates;
    const int nVertices = bChannel ? mesh->m_Channels[0].m_nCount : mesh->m_nVertexCount;
    std::vector<std::uint16_t> indices;
    ForEachPrimitive(*mesh, [&](const PrimitiveGroup& group) {
        indices.insert(indices.end(), group.indices, group.indices + group.indexCount);
    });
    // Still a success: the mesh and bounds are kept, and Render returns 0 for want of buffers.
    if (!pRenderer || nVertices <= 0 || indices.empty()) return 1;
    auto vertices = std::make_unique<CVertexBuffer>();
    HRESULT hr = pRenderer->CreateVertexBuffer(static_cast<UINT>(nVertices) * kDecorationVertexSize,
                                               D3DUSAGE_WRITEONLY, kDecorationVertexFvf, D3DPOOL_MANAGED,
                                               vertices.get());
    if (FAILED(hr)) return static_cast<int>(hr);
    BYTE* pBytes = nullptr;
    hr = vertices->Lock(0, 0, &pBytes, 0);
    // A lock that succeeds but yields no pointer is turned into E_FAIL, so the caller still gets a
    // negative code. The new buffer is freed on return.
    if (FAILED(hr) || !pBytes) return FAILED(hr) ? static_cast<int>(hr) : static_cast<int>(E_FAIL);
    for (int k = 0; k < nVertices; ++k) {
        int nSource = k;
        DecorationVertex v{};
        if (bChannel) {
            // The map leads from a coordinate entry to its position; without one, both lists share
            // the same numbering.
            if (mesh->m_Channels[0].m_pVertexMap) nSource = mesh->m_Channels[0].m_pVertexMap[k];
            v.u = mesh->m_Channels[0].m_pCoordinates[k][0];
            v.v = mesh->m_Channels[0].m_pCoordinates[k][1];
        }
        // An entry that points outside the vertex array keeps the zeroed position, so the array is
        // not read out of bounds.
        if (nSource >= 0 && nSource < mesh->m_nVertexCount) {
            // Stored positions have the up axis third.
            const float* p = mesh->m_pVertices[nSource].position;
            v.x = p[0];
            v.y = p[2];
            v.z = p[1];
        }
        std::memcpy(pBytes + static_cast<std::size_t>(k) * kDecorationVertexSize, &v, sizeof v);
    }
    (void)vertices->Unlock();
    auto indexWrapper = std::make_unique<CIndexBuffer>();
    hr = pRenderer->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), D3DUSAGE_WRITEONLY,
                                      D3DFMT_INDEX16, D3DPOOL_MANAGED, indexWrapper.get());
    if (FAILED(hr)) return static_cast<int>(hr);
    hr = indexWrapper->Lock(0, 0, &pBytes, 0);
    if (FAILED(hr) || !pBytes) return FAILED(hr) ? static_cast<int>(hr) : static_cast<int>(E_FAIL);
    std::memcpy(pBytes, indices.data(), indices.size() * 2);
    (void)indexWrapper->Unlock();
    // Both members are set only after both buffers are filled, so a failure on the index side
    // leaves neither behind.
    vertexBuffer = std::move(vertices);
    indexBuffer = std::move(indexWrapper);
    m_nVertexCount = nVertices;
    return 1;
}

int CDecoration::LoadDensityMap(CTerrain* pTerrain, const char* szPath) {
    CBitmapFile bitmap;
    // Returns before any density is touched or any instance refilled.
    if (!bitmap.Load(szPath)) return -1;
    const float fColumns = static_cast<float>(16 * cellColumns), fRows = static_cast<float>(16 * cellRows);
    for (int g = 0; g < cellRows * cellColumns; ++g)
        for (int k = 0; k < kDecorationSamplesPerCell; ++k) {
            DecorationSample& sample = cellGroups[g].samples[k];
            // Dividing by the map's sample counts stretches the bitmap over the whole terrain,
            // whatever its size: column 32 of 64 samples reads at 0.5. The fractions stay below 1.
            sample.density = SampleBitmap(
                bitmap.width, bitmap.height, static_cast<float>(sample.column) / fColumns,
                static_cast<float>(sample.row) / fRows, bitmap.pixels.get(), bitmap.bitsPerPixel / 8);
        }
    FillInstances(pTerrain);
    return 1;
}

void CDecoration::FillInstances(CTerrain* pTerrain) {
    for (int g = 0; g < cellRows * cellColumns; ++g) {
        DecorationCellGroup& group = cellGroups[g];
        for (int k = 0; k < kDecorationSamplesPerCell; ++k) {
            DecorationSample& sample = group.samples[k];
            const float fWanted = static_cast<float>(instancesPerSample) * sample.density;
            // Truncates, so 10 x 0.55 gives 5. A density that is not finite counts as 0, and the
            // count has to fit 16 bits: 40000 would wrap to -25536 and end as 0.
            const int nWanted = std::max(0, static_cast<int>(static_cast<std::int16_t>(
                                                std::isfinite(fWanted) ? static_cast<int>(fWanted) : 0)));
            // Instances already placed are kept and just the shortfall is added. PlaceInstance
            // raises instanceCount, which ends the loop.
            while (sample.instanceCount < nWanted) {
                PlaceInstance(pTerrain, sample, sample.row, sample.column);
            }
            while (sample.instanceCount > nWanted) {
                sample.instances.pop_back();
                --sample.instanceCount;
            }
            float y = 0.0f;
            // Where the terrain gives no height, the sample keeps the one it had.
            if (pTerrain && pTerrain->GetHeight(&y, sample.position.x, sample.position.z))
                sample.position.y = y;
            // The cell's top is raised here but not lowered, so thinning the density leaves it as
            // it was. The radius comes from SetMesh; filling before that does not account for the
            // mesh.
            if (group.terrainCell && sample.position.y + bounds.radius > group.terrainCell->maxY)
                group.terrainCell->maxY = sample.position.y + bounds.radius;
        }
    }
}

void CDecoration::PlaceInstance(CTerrain* pTerrain, DecorationSample& sample, int nRow, int nColumn) {
    // Three separate initialisers fix the order of the draws as x, z, then angle. Changing it
    // would change every layout a given seed produces.
    const float r1 = static_cast<float>(kv_rand()), r2 = static_cast<float>(kv_rand()),
                r3 = static_cast<float>(kv_rand());
    // A draw of 0 lands on the near edge of the quad and 32767 exactly on the far one, so both
    // edges are possible.
    const float x = (static_cast<float>(nColumn) + r1 / 32767.0f) * quadSize;
    const float z = (static_cast<float>(nRow) + r2 / 32767.0f) * quadSize;
    float y = 0.0f;
    if (!pTerrain || !pTerrain->GetHeight(&y, x, z)) y = 0.0f;
    CMatrix4 placement = CMatrix4::Identity();
    placement.SetRotationAxis(CVector3(0.0f, 1.0f, 0.0f),
                              static_cast<float>(r3 / 32767.0f * 2.0 * 3.141592653589793));
    // The translation goes in the fourth row, as Direct3D's row-vector matrices expect.
    placement.m[3][0] = x;
    placement.m[3][1] = y;
    placement.m[3][2] = z;
    sample.instances.push_back(placement);
    // Must change together with the vector: FillInstances pops by this count, and Cull and Render
    // skip samples by it.
    ++sample.instanceCount;
}

void CDecoration::SetEnableAnimation(std::int32_t nValue) {
    // Going through unsigned keeps the sign bit from being smeared by the shift. 0x00010001 gives
    // enabled 1 and direction 1; the angle is left alone.
    const std::uint32_t u = static_cast<std::uint32_t>(nValue);
    swayEnabled = static_cast<std::int16_t>(u & 0xFFFF);
    swayDirection = static_cast<std::int16_t>(u >> 16);
}

int CDecoration::LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The material belongs to the copied mesh, so SetMesh has to come first. A failed load is not
    // reported.
    if (mesh && mesh->m_pMaterial) (void)mesh->m_pMaterial->LoadTextures(pRenderer, pTextures);
    return 0;
}

int CDecoration::Cull(float fFrameTime, const CFrustum* pFrustum) {
    // Runs before the frustum check, so a call with a null frustum still moves the sway.
    if (swayEnabled) {
        if (swayDirection == 0) {
            swayAngle += fFrameTime * swaySpeed;
            // Passing the limit clamps to it and turns the sway round for the next frame. Landing
            // exactly on it does not turn yet; the next frame does.
            if (swayAngle > swayLimit) {
                swayAngle = swayLimit;
                swayDirection = 1;
            }
        } else {
            swayAngle -= fFrameTime * swaySpeed;
            if (swayAngle < -swayLimit) {
                swayAngle = -swayLimit;
                swayDirection = 0;
            }
        }
    }
    if (!pFrustum) return 0;
    int nVisible = 0;
    for (int g = 0; g < cellRows * cellColumns; ++g) {
        DecorationCellGroup& group = cellGroups[g];
        // Flags in hidden cells keep their old values. Render repeats this cell test, and the
        // instance count test below, so stale flags draw nothing.
        if (!group.terrainCell || !group.terrainCell->visible) continue;
        for (int k = 0; k < kDecorationSamplesPerCell; ++k) {
            DecorationSample& sample = group.samples[k];
            if (sample.instanceCount <= 0) continue;
            sample.visible = pFrustum->ContainsSphere(sample.position, bounds.radius) ? 1 : 0;
            nVisible += sample.visible;
        }
    }
    return nVisible;
}

std::uint32_t CDecoration::TextureFactor(const DecorationSample& sample) const {
    // Brightness 0.5 with colour (1, 0.5, 0) gives 127, 63 and 0, packed as 0xFF7F3F00.
    return 0xFF000000u | (Channel(sample.brightness * colour[0]) << 16) |
           (Channel(sample.brightness * colour[1]) << 8) | Channel(sample.brightness * colour[2]);
}

int CDecoration::Render(CRenderer* pRenderer) {
    if (!pRenderer || !vertexBuffer || !indexBuffer || !mesh) return 0;
    if (mesh->m_pMaterial && mesh->m_pMaterial->m_bEnabled)
        (void)pRenderer->SetTexture(0, mesh->m_pMaterial->m_pTexture);
    CMatrix4 scale = CMatrix4::Identity();
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = meshScale;
    CMatrix4 local = scale;
    if (swayEnabled) {
        CMatrix4 sway = CMatrix4::Identity();
        sway.SetRotationAxis(CVector3(0.0f, 0.0f, 1.0f), swayAngle * 0.017453292f);
        // Scales first, then leans about z, with the angle converted from degrees to radians.
        CMatrix4::Multiply(local, scale, sway);
    }
    (void)pRenderer->SetStreamSource(0, vertexBuffer.get(), kDecorationVertexSize);
    (void)pRenderer->SetVertexShader(kDecorationVertexFvf);
    (void)pRenderer->SetIndices(indexBuffer.get(), 0);
    (void)pRenderer->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHAREF, kAlphaReference);
    (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    int nPrimitives = 0;
    for (int g = 0; g < cellRows * cellColumns; ++g) {
        const DecorationCellGroup& group = cellGroups[g];
        if (!group.terrainCell || !group.terrainCell->visible) continue;
        for (int k = 0; k < kDecorationSamplesPerCell; ++k) {
            const DecorationSample& sample = group.samples[k];
            if (!sample.visible || sample.instanceCount <= 0) continue;
            (void)pRenderer->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor(sample));
            // MultiplyTransform puts local in front of the instance matrix, so the mesh is scaled
            // and leaned about its own origin before it is turned and placed. Each instance
            // therefore leans in a direction set by its own random turn.
            for (const CMatrix4& instance : sample.instances) {
                (void)pRenderer->SetTransform(D3DTS_WORLD, &instance);
                (void)pRenderer->MultiplyTransform(D3DTS_WORLD, &local);
                // Starts again at 0 for each instance, since all of them draw from the same index
                // buffer.
                UINT nStart = 0;
                ForEachPrimitive(*mesh, [&](const PrimitiveGroup& primitive) {
                    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
                    nPrimitives += static_cast<int>(PrimitiveGroupDrawCount(primitive, type));
                    (void)DrawPrimitiveGroup(pRenderer, primitive, 0, static_cast<UINT>(m_nVertexCount),
                                             nStart);
                    nStart += primitive.indexCount;
                });
            }
        }
    }
    // Keeps the last instance's placement from leaking into later drawing. The alpha test,
    // culling, blending and texture factor stay as set above, so later drawing must choose its
    // own.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)pRenderer->SetTransform(D3DTS_WORLD, &identity);
    CIndexBuffer unbound;  // the renderer refuses null; an empty wrapper unbinds
    (void)pRenderer->SetIndices(&unbound, 0);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    return nPrimitives;
}

void CDecoration::Release() {
    mesh.reset();
    vertexBuffer.reset();
    indexBuffer.reset();
    m_nVertexCount = 0;
    cellGroups.reset();
    // Without groups the counts must be 0, or Cull and FillInstances would index a null array.
    cellRows = cellColumns = 0;
}
