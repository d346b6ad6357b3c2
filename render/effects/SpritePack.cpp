/*
 * Collects a frame's sprite geometry in two fixed arrays and draws it in batches. A caller locks
 * vertices, writes them and commits them with AddBatch, which also builds the indices; batches
 * added between BeginGroup and EndGroup belong to that group. SortGroups orders the groups from
 * far to near, and Render draws ungrouped batches first, then the groups in their current order.
 * Reset empties the pack for reuse, after which earlier batch numbers and group pointers no longer
 * hold.
 */
#include "render/effects/SpritePack.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/Plane.h"
#include "engine/renderer/Renderer.h"

CSpritePack* g_pSpritePack = nullptr;

namespace {

// Reserved at creation, so that the first frames of a busy scene do not grow the lists.
constexpr std::size_t kReservedBatches = 4096;
constexpr std::size_t kReservedGroups = 1024;

// Strict even when a distance is not a number: such groups compare equal to each other and after
// every number, so the sort's ordering stays consistent.
bool IsDrawnBefore(const SpriteGroup* pA, const SpriteGroup* pB) {
    const bool bNanA = std::isnan(pA->fDistance);
    const bool bNanB = std::isnan(pB->fDistance);
    if (bNanA || bNanB) return !bNanA && bNanB;
    return pA->fDistance > pB->fDistance;
}

}  // namespace

CSpritePack::CSpritePack(std::uint32_t nVertexCapacity, std::uint32_t nIndexCapacity)
    : m_nVertexCapacity(nVertexCapacity),
      m_nIndexCapacity(nIndexCapacity),
      m_pIndices(new std::uint16_t[nIndexCapacity]()),
      m_pVertices(new SpriteVertex[nVertexCapacity]) {
    m_batches.reserve(kReservedBatches);
    m_groups.reserve(kReservedGroups);
    m_groupStore.reserve(kReservedGroups);
}

CSpritePack::~CSpritePack() = default;

// Locking reserves nothing: until AddBatch advances the count, a second call returns the same
// address and its vertices overwrite the first.
SpriteVertex* CSpritePack::LockVertices(std::uint32_t n) {
    if (n == 0) return nullptr;
    // Summed in 64 bits so that a huge request cannot wrap round and appear to fit.
    const std::uint64_t nWanted = static_cast<std::uint64_t>(m_nUsedVertices) + n;
    // The comparison is strict, so the last element stays unused: with capacity 100 and 90 used, 9
    // vertices fit and 10 do not.
    if (nWanted < m_nVertexCapacity) return m_pVertices.get() + m_nUsedVertices;
    if (!m_bVertexOverflowLogged) {
        // Reset leaves this flag set, so the message appears once per pack rather than each frame.
        m_bVertexOverflowLogged = true;
        std::fprintf(stderr, "Sprite pack vertex overflow: %u vertices requested, %u free\n", n,
                     m_nVertexCapacity - m_nUsedVertices);
    }
    return nullptr;
}

int CSpritePack::AddBatch(std::uint32_t n, int nType, CBaseTexture* pTexture, int nSrcBlend, int nDestBlend) {
    // Only room LockVertices could have granted can be committed: more would draw past the array.
    if (n == 0 || static_cast<std::uint64_t>(m_nUsedVertices) + n >= m_nVertexCapacity) return -1;
    SpriteBatch batch;
    batch.pTexture = pTexture;
    batch.nType = nType;
    // A byte offset, unlike the index offset below, which counts elements; DrawBatch adds it to a
    // byte pointer.
    batch.nFirstVertex = static_cast<int>(m_nUsedVertices) * kSpriteVertexStride;
    batch.nFirstIndex = static_cast<int>(m_nUsedIndices);
    std::uint32_t nIndices = 0;
    if (nType == kSpriteQuads || nType == kSpriteStrip || nType == kSpriteFan) {
        const std::uint32_t nQuads = n / 4;
        // Eight vertices make two quads, hence 12 indices and 4 triangles. Strips and fans take
        // one index per vertex.
        nIndices = nType == kSpriteQuads ? nQuads * 6 : n;
        if (static_cast<std::uint64_t>(m_nUsedIndices) + nIndices >= m_nIndexCapacity) {
            if (!m_bIndexOverflowLogged) {
                m_bIndexOverflowLogged = true;
                std::fprintf(stderr, "Sprite pack index overflow: %u indices requested, %u free\n", nIndices,
                             m_nIndexCapacity - m_nUsedIndices);
            }
            // The refused batch keeps an entry in the list but claims no vertices or indices and
            // joins no group.
            m_batches.push_back(batch);
            return -1;
        }
        std::uint16_t* pOut = m_pIndices.get() + m_nUsedIndices;
        if (nType == kSpriteQuads) {
            for (std::uint32_t q = 0; q < nQuads; ++q) {
                // Indices count from the batch's own first vertex, because DrawBatch passes a
                // pointer to it. The 16-bit range therefore limits one batch, not the whole pack.
                const auto nBase = static_cast<std::uint16_t>(4 * q);
                // Corners come in strip order, so the triangles are 0-1-2 and 1-2-3. They wind
                // opposite ways, which is why Render turns culling off.
                const std::uint16_t quad[6] = {nBase,
                                               static_cast<std::uint16_t>(nBase + 1),
                                               static_cast<std::uint16_t>(nBase + 2),
                                               static_cast<std::uint16_t>(nBase + 1),
                                               static_cast<std::uint16_t>(nBase + 2),
                                               static_cast<std::uint16_t>(nBase + 3)};
                std::copy(quad, quad + 6, pOut + 6 * q);
            }
            batch.nPrimitiveCount = nQuads * 2;
        } else {
            for (std::uint32_t i = 0; i < n; ++i) pOut[i] = static_cast<std::uint16_t>(i);
            // Each vertex after the first two adds a triangle: six give 4. The test keeps the
            // unsigned subtraction from wrapping.
            batch.nPrimitiveCount = n >= 2 ? n - 2 : 0;
        }
    }
    batch.nSrcBlend = nSrcBlend;
    batch.nDestBlend = nDestBlend;
    batch.nVertexCount = n;
    const int nNumber = static_cast<int>(m_batches.size());
    if (m_pOpenGroup != nullptr) {
        // The mark keeps the batch out of Render's first pass, so it is drawn once, with its
        // group.
        batch.bGrouped = 1;
        m_pOpenGroup->batches.push_back(nNumber);
    }
    m_batches.push_back(batch);
    m_nUsedVertices += n;
    m_nUsedIndices += nIndices;
    return nNumber;
}

void CSpritePack::BeginGroup(const CBoundBox& box) {
    // Group objects outlive Reset and are reused in order; a new one is made only when the frame
    // needs more than before. They are held by pointer, so growth of the store does not move
    // groups already in use.
    if (m_groups.size() == m_groupStore.size()) {
        m_groupStore.push_back(std::make_unique<SpriteGroup>());
        m_groupStore.back()->batches.reserve(8);
    }
    SpriteGroup* pGroup = m_groupStore[m_groups.size()].get();
    pGroup->fDistance = 0.0f;
    pGroup->box = box;
    pGroup->batches.clear();
    m_groups.push_back(pGroup);
    m_pOpenGroup = pGroup;
}

void CSpritePack::EndGroup() {
    m_pOpenGroup = nullptr;
}

void CSpritePack::SortGroups(const CPlane& plane) {
    for (SpriteGroup* pGroup : m_groups) {
        const CBoundBox& box = pGroup->box;
        // Picks the corner with the smallest signed distance to the plane. For a normal of (0, 0,
        // 1) that is the one at min.z, so a box from z = 10 to 20 sorts by its near face.
        const CVector3 corner(plane.a >= 0.0f ? box.min.x : box.max.x, plane.b >= 0.0f ? box.min.y : box.max.y,
                              plane.c >= 0.0f ? box.min.z : box.max.z);
        pGroup->fDistance = plane.DistanceToPoint(corner);
    }
    // Only the group pointers move. The batch list keeps its order, so the numbers held in the
    // groups stay valid.
    std::sort(m_groups.begin(), m_groups.end(), IsDrawnBefore);
}

const SpriteGroup* CSpritePack::GetGroup(int n) const {
    if (n < 0 || n >= static_cast<int>(m_groups.size())) return nullptr;
    return m_groups[static_cast<std::size_t>(n)];
}

int CSpritePack::DrawBatch(CRenderer* pRenderer, const SpriteBatch& batch) {
    // Covers batches too small for a triangle, such as a strip of two vertices.
    if (batch.nPrimitiveCount == 0) return 0;
    (void)pRenderer->SetTexture(0, batch.pTexture);
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(batch.nSrcBlend));
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(batch.nDestBlend));
    // The batch type below goes to Direct3D unchanged, so the sprite type constants must equal
    // D3DPRIMITIVETYPE values.
    const auto* pVertexBytes = reinterpret_cast<const unsigned char*>(m_pVertices.get()) + batch.nFirstVertex;
    (void)pRenderer->DrawIndexedPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(batch.nType), 0, batch.nVertexCount,
                                            batch.nPrimitiveCount, m_pIndices.get() + batch.nFirstIndex,
                                            D3DFMT_INDEX16, pVertexBytes, kSpriteVertexStride);
    return static_cast<int>(batch.nPrimitiveCount);
}

int CSpritePack::Render(CRenderer* pRenderer) {
    if (m_batches.empty() || pRenderer == nullptr) return 0;
    (void)pRenderer->SetVertexShader(kSpriteVertexFvf);
    (void)pRenderer->SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    int nDrawn = 0;
    // Ungrouped batches are drawn in the order they were added, beneath the groups where they
    // overlap, as depth writes are off.
    for (const SpriteBatch& batch : m_batches)
        if (batch.bGrouped == 0) nDrawn += DrawBatch(pRenderer, batch);
    for (const SpriteGroup* pGroup : m_groups) {
        (void)pRenderer->SetTexture(0, nullptr);
        (void)pRenderer->SetVertexShader(kSpriteVertexFvf);
        for (int nBatch : pGroup->batches) nDrawn += DrawBatch(pRenderer, m_batches[static_cast<std::size_t>(nBatch)]);
    }
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)pRenderer->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // Depth writes and fog are on again here whatever they were before; culling, blend factors and
    // the texture stay as the pass left them.
    return nDrawn;
}

void CSpritePack::Reset() {
    // The arrays are not cleared, only their counts, so old contents remain until overwritten.
    m_nUsedVertices = 0;
    m_nUsedIndices = 0;
    m_batches.clear();
    m_groups.clear();
    m_pOpenGroup = nullptr;
}
