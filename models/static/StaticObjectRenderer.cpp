/*
 * Owns the vertex and index buffers that static objects share and the list of what is to be drawn
 * from them. Create makes both buffers, Lock hands out their memory for filling, GetBatch files
 * one draw item per call under a batch of like material, and Unlock ends the filling and reserves
 * room for the alpha list. The render passes walk the batches in the order they were created here.
 * Release drops buffers and items together, so item pointers handed out by GetBatch end there.
 */
#include "models/static/StaticObjectRenderer.h"

#include "engine/renderer/Renderer.h"
#include "models/mesh/MeshMaterial.h"

namespace {

bool IsSameBatchMaterial(const CMeshMaterial* a, const CMeshMaterial* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->m_pTexture == b->m_pTexture && a->m_nAlphaBlendEnable == b->m_nAlphaBlendEnable &&
           a->m_nAlphaTestEnable == b->m_nAlphaTestEnable && a->m_nReflective == b->m_nReflective;
}

}  // namespace

HRESULT CStaticObjectRenderer::Create(CRenderer* pRenderer, DWORD dwVertexFormat, int nVertexStride,
                                      int nVertexCount, int nIndexSize, int nIndexCount) {
    // The old buffers go first, so a failure cannot leave them in use: bad arguments or a failed
    // vertex buffer leave none, a failed index buffer leaves only the new vertex buffer, and Lock
    // and the passes refuse to work without both.
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    if (pRenderer == nullptr || nVertexStride <= 0 || nVertexCount <= 0 || nIndexSize <= 0 ||
        nIndexCount <= 0)
        return E_FAIL;
    m_dwVertexFormat = dwVertexFormat;
    m_nVertexStride = nVertexStride;
    auto pVertices = std::make_unique<CVertexBuffer>();
    HRESULT hr =
        pRenderer->CreateVertexBuffer(static_cast<UINT>(nVertexStride) * static_cast<UINT>(nVertexCount),
                                      D3DUSAGE_WRITEONLY, dwVertexFormat, D3DPOOL_MANAGED, pVertices.get());
    if (FAILED(hr)) return hr;
    m_pVertexBuffer = std::move(pVertices);
    auto pIndices = std::make_unique<CIndexBuffer>();
    hr = pRenderer->CreateIndexBuffer(static_cast<UINT>(nIndexSize) * static_cast<UINT>(nIndexCount),
                                      D3DUSAGE_WRITEONLY, nIndexSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                      D3DPOOL_MANAGED, pIndices.get());
    if (FAILED(hr)) return hr;
    m_pIndexBuffer = std::move(pIndices);
    return 0;
}

HRESULT CStaticObjectRenderer::Lock(BYTE** ppVertices, BYTE** ppIndices) {
    if (ppVertices != nullptr) *ppVertices = nullptr;
    if (ppIndices != nullptr) *ppIndices = nullptr;
    if (!m_pVertexBuffer || !m_pIndexBuffer || ppVertices == nullptr || ppIndices == nullptr) return E_FAIL;
    HRESULT hr = m_pVertexBuffer->Lock(0, 0, ppVertices, 0);
    if (FAILED(hr)) {
        *ppVertices = nullptr;
        return hr;
    }
    hr = m_pIndexBuffer->Lock(0, 0, ppIndices, 0);
    if (FAILED(hr)) {
        (void)m_pVertexBuffer->Unlock();
        *ppVertices = nullptr;
        *ppIndices = nullptr;
        return hr;
    }
    return 0;
}

HRESULT CStaticObjectRenderer::Unlock() {
    HRESULT hrFirst = 0;
    const HRESULT hrVertices = m_pVertexBuffer ? m_pVertexBuffer->Unlock() : E_FAIL;
    if (FAILED(hrVertices)) hrFirst = hrVertices;
    // Tried even when the vertex unlock failed, so that one failure does not leave the other
    // buffer locked; a missing buffer counts as E_FAIL.
    const HRESULT hrIndices = m_pIndexBuffer ? m_pIndexBuffer->Unlock() : E_FAIL;
    if (FAILED(hrIndices) && hrFirst == 0) hrFirst = hrIndices;
    // The items are all registered once the buffers are filled: from here on no pass allocates.
    ReserveAlphaItems();
    return hrFirst;
}

CStaticDrawItem* CStaticObjectRenderer::GetBatch(const CMeshMaterial* pMaterial, const DrawBatch* pBatch,
                                                 int nStartIndex, int nBaseVertex, int nVertexCount,
                                                 int nKind, CStaticObject* pObject) {
    CStaticBatch* pTarget = nullptr;
    for (const auto& pCandidate : m_Batches)
        if (IsSameBatchMaterial(pCandidate->m_pMaterial, pMaterial)) {
            pTarget = pCandidate.get();
            break;
        }
    if (pTarget == nullptr) {
        m_Batches.push_back(std::make_unique<CStaticBatch>());
        pTarget = m_Batches.back().get();
        pTarget->m_pMaterial = pMaterial;
    }
    auto pItem = std::make_unique<CStaticDrawItem>();
    pItem->m_nStartIndex = nStartIndex;
    pItem->m_nBaseVertex = nBaseVertex;
    pItem->m_nVertexCount = nVertexCount;
    pItem->m_pBatch = pBatch;
    pItem->m_nKind = nKind;
    pItem->m_pObject = pObject;
    // Takes the batch's material, not the caller's, so that the alpha pass uses the same one as
    // the opaque pass.
    pItem->m_pMaterial = pTarget->m_pMaterial;
    // The batch holds its items by unique_ptr, so the returned pointer stays good when the vector
    // grows.
    pTarget->m_Items.push_back(std::move(pItem));
    return pTarget->m_Items.back().get();
}

void CStaticObjectRenderer::Release() {
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    m_Batches.clear();
    // The entries are bare pointers to the items just deleted, so the list has to be emptied too.
    m_AlphaItems.clear();
    m_AlphaItems.shrink_to_fit();
}
