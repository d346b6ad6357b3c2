// The two passes that draw the shared static buffers: the opaque pass, which also collects what
// must be blended, and the alpha pass, which draws the collected items back to front.
#include <algorithm>

#include "engine/renderer/Renderer.h"
#include "models/mesh/DrawGroup.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/MeshMaterial.h"
#include "models/renderstate/MeshTextureStages.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticFill.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMeshObject.h"

namespace {

void SetStage(CRenderer* pRenderer, DWORD nStage, DWORD dwArg1, DWORD dwOp, DWORD dwArg2) {
    (void)pRenderer->SetTextureStageState(nStage, D3DTSS_COLORARG1, dwArg1);
    (void)pRenderer->SetTextureStageState(nStage, D3DTSS_COLOROP, dwOp);
    (void)pRenderer->SetTextureStageState(nStage, D3DTSS_COLORARG2, dwArg2);
}

// Lit colour x texture x 2, then x the stage-1 texture.
void SetDefaultStages(CRenderer* pRenderer) {
    SetStage(pRenderer, 0, D3DTA_CURRENT, D3DTOP_MODULATE2X, D3DTA_TEXTURE);
    SetStage(pRenderer, 1, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE);
}

// Texture factor x texture x 2, then x light map x 2: a light-mapped object ignores the vertex
// lighting.
void SetLightMapStages(CRenderer* pRenderer) {
    // The texture factor holds the pass's colour. With 0.4 there, a texel of 0.5 and a light-map
    // texel of 0.75, stage 0 gives 0.4 x 0.5 x 2 = 0.4 and stage 1 gives 0.4 x 0.75 x 2 = 0.6.
    SetStage(pRenderer, 0, D3DTA_TFACTOR, D3DTOP_MODULATE2X, D3DTA_TEXTURE);
    SetStage(pRenderer, 1, D3DTA_CURRENT, D3DTOP_MODULATE2X, D3DTA_TEXTURE);
}

bool IsBlended(const CMeshMaterial* pMaterial) {
    return pMaterial != nullptr && pMaterial->m_nAlphaBlendEnable != 0;
}

// Must cover every material for which SetOptionStage binds something, since DrawItem uses it to
// decide whether the stage has to be reset after the draw.
bool HasOptionStage(const CMeshMaterial* pMaterial) {
    return pMaterial != nullptr && (pMaterial->m_nReflective != 0 || pMaterial->m_nSpecular != 0);
}

// Reflection is tested first, so a material with both flags gets the environment map and no
// specular cube map. The cube map needs the object's world matrix, hence the object test.
void SetOptionStage(CRenderer* pRenderer, const CStaticDrawItem& item, int nStage) {
    const CMeshMaterial* pMaterial = item.m_pMaterial;
    if (pMaterial == nullptr) return;
    if (pMaterial->m_nReflective != 0)
        (void)SetEnvironmentMapStage(pRenderer, pMaterial, nStage);
    else if (pMaterial->m_nSpecular != 0 && item.m_pObject != nullptr)
        (void)SetSpecularCubeMapStage(pRenderer, &item.m_pObject->m_Transform.world, nStage);
}

// Both passes draw from the same vertex stream. In Direct3D 8 SetVertexShader takes either a
// shader handle or a fixed vertex format, which is why -1 can fall back to the renderer's format.
void BeginPass(CRenderer* pRenderer, const CStaticObjectRenderer& renderer, int nVertexShader,
               int nPixelShader) {
    (void)pRenderer->SetStreamSource(0, renderer.m_pVertexBuffer.get(),
                                     static_cast<UINT>(renderer.m_nVertexStride));
    (void)pRenderer->SetVertexShader(nVertexShader != -1 ? static_cast<DWORD>(nVertexShader)
                                                         : renderer.m_dwVertexFormat);
    if (nPixelShader != -1) (void)pRenderer->SetPixelShader(static_cast<DWORD>(nPixelShader));
}

// Draws the item's primitive groups from the shared index buffer; with bBothSides each group
// twice, counter-clockwise culled first so back faces land before front faces.
int DrawItem(CRenderer* pRenderer, CIndexBuffer* pIndices, const CStaticDrawItem& item, int nOptionStage,
             bool bBothSides) {
    SetOptionStage(pRenderer, item, nOptionStage);
    (void)pRenderer->SetIndices(pIndices, static_cast<UINT>(item.m_nBaseVertex));
    int nDrawn = 0;
    // The groups of a strip batch lie one after another in the shared index buffer, so the start
    // moves on by each group's index count: from 300, groups of 120 and 60 indices start at 300
    // and 420. The base vertex given to SetIndices is added to every index, so the indices
    // themselves stay relative to the item.
    UINT nStart = static_cast<UINT>(item.m_nStartIndex);
    const UINT nVertices = static_cast<UINT>(item.m_nVertexCount);
    for (int p = 0; item.m_pBatch != nullptr && p < item.m_pBatch->m_nPrimitiveCount; ++p) {
        const PrimitiveGroup& group = item.m_pBatch->m_pPrimitives[p];
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
        const int nPrimitives = static_cast<int>(PrimitiveGroupDrawCount(group, type));
        if (bBothSides) {
            (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            (void)DrawPrimitiveGroup(pRenderer, group, 0, nVertices, nStart);
            (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            (void)DrawPrimitiveGroup(pRenderer, group, 0, nVertices, nStart);
            nDrawn += 2 * nPrimitives;
        } else {
            (void)DrawPrimitiveGroup(pRenderer, group, 0, nVertices, nStart);
            nDrawn += nPrimitives;
        }
        nStart += group.indexCount;
    }
    if (HasOptionStage(item.m_pMaterial)) (void)ResetEnvironmentMapStage(pRenderer, nOptionStage);
    return nDrawn;
}

// A standard item: the light-map stages with its object's light map, else the default; its light
// map goes on stage 1 only when it differs from the one bound. Returns the item's option stage.
int SetStandardStages(CRenderer* pRenderer, const CStaticDrawItem& item, CBaseTexture*& pBound) {
    CBaseTexture* pLightMap = static_cast<const CStandardMeshObject*>(item.m_pObject)->m_pLightMap;
    if (pLightMap != nullptr)
        SetLightMapStages(pRenderer);
    else
        SetDefaultStages(pRenderer);
    // The caller's tracker spares a texture change when successive objects share a light map. It
    // must match what stage 1 really holds, or an object would be drawn with another's light map.
    if (pLightMap != pBound) {
        (void)pRenderer->SetTexture(1, pLightMap);
        pBound = pLightMap;
    }
    // With a light map stage 1 is taken, so a reflection or specular map moves to stage 2; without
    // one it can use stage 1.
    return pLightMap != nullptr ? 2 : 1;
}

// A tree item: no light map, so a bound one is taken off stage 1 with the default stages back.
void ClearLightMap(CRenderer* pRenderer, CBaseTexture*& pBound) {
    if (pBound == nullptr) return;
    SetDefaultStages(pRenderer);
    (void)pRenderer->SetTexture(1, nullptr);
    pBound = nullptr;
}

}  // namespace

// Render files an item at most once and clears the list first, so one slot per registered item is
// enough for a frame. Items registered after this call are not counted until it runs again.
void CStaticObjectRenderer::ReserveAlphaItems() {
    std::size_t nItems = 0;
    for (const auto& pBatch : m_Batches) nItems += pBatch->m_Items.size();
    m_AlphaItems.reserve(nItems);
}

int CStaticObjectRenderer::Render(CRenderer* pRenderer, const CVector3* pColour, int nVertexShader,
                                  int nPixelShader) {
    if (!m_pVertexBuffer || !m_pIndexBuffer || pRenderer == nullptr) return 0;
    const CVector3 colour = pColour != nullptr ? *pColour : CVector3(0.0f, 0.0f, 0.0f);
    BeginPass(pRenderer, *this, nVertexShader, nPixelShader);
    m_AlphaItems.clear();
    SetDefaultStages(pRenderer);
    (void)pRenderer->SetRenderState(D3DRS_TEXTUREFACTOR, PackTextureFactor(255.0f, colour));
    // Stage 1 starts empty so that the light map tracked below is the one really bound.
    (void)pRenderer->SetTexture(1, nullptr);
    CBaseTexture* pBoundLightMap = nullptr;
    int nDrawn = 0;
    for (const auto& pBatch : m_Batches) {
        const CMeshMaterial* pMaterial = pBatch->m_pMaterial;
        if (pMaterial != nullptr) const_cast<CMeshMaterial*>(pMaterial)->Apply(pRenderer, 0);
        const bool bBlended = IsBlended(pMaterial);
        for (const auto& pItem : pBatch->m_Items) {
            CStaticDrawItem& item = *pItem;
            if (item.m_pObject == nullptr || item.m_pObject->m_nVisible == 0) continue;
            if (item.m_nKind == 1) {
                const float fDistance =
                    static_cast<const CTreeMeshObject*>(item.m_pObject)->m_fCameraDistance;
                // Written as a negated comparison so that a distance that is not a number is
                // dropped along with those beyond 5000.
                if (!(fDistance <= kTreeFadeEnd)) continue;
                // A tree at 3500 or nearer is drawn opaque here; one at 4200 waits for the alpha
                // pass, and so does a near one with a blending material.
                if (fDistance > kTreeFadeStart || bBlended) {
                    // The entry points at an item owned by its batch. Its key stays 0 until
                    // SortAlphaObjects sets it, so that call belongs between the two passes.
                    m_AlphaItems.push_back({&item, 0.0f});
                    continue;
                }
                ClearLightMap(pRenderer, pBoundLightMap);
                nDrawn += DrawItem(pRenderer, m_pIndexBuffer.get(), item, 1, false);
                // The option stage's reset leaves stage 1 empty, as tracked.
                continue;
            }
            if (bBlended) {
                m_AlphaItems.push_back({&item, 0.0f});
                continue;
            }
            const int nOptionStage = SetStandardStages(pRenderer, item, pBoundLightMap);
            nDrawn += DrawItem(pRenderer, m_pIndexBuffer.get(), item, nOptionStage, false);
            if (nOptionStage == 1 && HasOptionStage(item.m_pMaterial)) pBoundLightMap = nullptr;
        }
    }
    (void)pRenderer->SetPixelShader(0);
    return nDrawn;
}

// Runs after Render has collected the items and before RenderAlpha draws and empties the list. A
// null view direction gives no useful order, since the centres then no longer enter the keys.
int CStaticObjectRenderer::SortAlphaObjects(const CVector3* pCameraPosition, const CVector3* pViewDirection) {
    if (m_AlphaItems.empty()) return 0;
    const CVector3 p = pCameraPosition != nullptr ? *pCameraPosition : CVector3(0.0f, 0.0f, 0.0f);
    const CVector3 d = pViewDirection != nullptr ? *pViewDirection : CVector3(0.0f, 0.0f, 0.0f);
    for (CStaticAlphaEntry& entry : m_AlphaItems) {
        const CStaticDrawItem& item = *entry.m_pItem;
        // Height is left out: only x and z enter the key. The radius then pulls the key towards 0
        // but not past it: with radius 50, 300 becomes 250, 30 becomes 0 and -200 becomes -150.
        float s = d.x * (item.m_fCentre[0] - p.x) + d.z * (item.m_fCentre[2] - p.z);
        if (s >= 0.0f)
            s = std::max(0.0f, s - item.m_fRadius);
        else if (s < 0.0f)
            s = std::min(0.0f, s + item.m_fRadius);
        else
            s = 0.0f;  // not a number: no order to keep, and the sort must stay well defined
        entry.m_fSortKey = s;
    }
    // Greater-than puts the largest key first, so far items are blended before the near ones that
    // cover them. std::sort does not keep the order of items with equal keys.
    std::sort(
        m_AlphaItems.begin(), m_AlphaItems.end(),
        [](const CStaticAlphaEntry& a, const CStaticAlphaEntry& b) { return a.m_fSortKey > b.m_fSortKey; });
    return static_cast<int>(m_AlphaItems.size());
}

// Depth writes are off while the list is drawn, so blended items do not hide one another through
// the depth buffer; how they blend then rests on the order left by SortAlphaObjects.
int CStaticObjectRenderer::RenderAlpha(CRenderer* pRenderer, const CVector3* pColour, int nVertexShader,
                                       int nPixelShader) {
    if (!m_pVertexBuffer || !m_pIndexBuffer || pRenderer == nullptr) return 0;
    const CVector3 colour = pColour != nullptr ? *pColour : CVector3(0.0f, 0.0f, 0.0f);
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    (void)pRenderer->SetRenderState(D3DRS_ALPHAREF, 0);
    (void)pRenderer->SetRenderState(D3DRS_TEXTUREFACTOR, PackTextureFactor(255.0f, colour));
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    BeginPass(pRenderer, *this, nVertexShader, nPixelShader);
    SetDefaultStages(pRenderer);
    // The opaque pass may have left a light map on stage 1; start from an empty stage.
    (void)pRenderer->SetTexture(1, nullptr);
    CBaseTexture* pBoundLightMap = nullptr;
    int nDrawn = 0;
    for (const CStaticAlphaEntry& entry : m_AlphaItems) {
        const CStaticDrawItem& item = *entry.m_pItem;
        if (item.m_pMaterial != nullptr) (void)pRenderer->SetTexture(0, item.m_pMaterial->m_pTexture);
        int nOptionStage = 1;
        if (item.m_nKind == 1) {
            ClearLightMap(pRenderer, pBoundLightMap);
            // At 4250 the fade is (4250 - 3500) / 1500 = 0.5 and the factor's alpha 127.5; at 3500
            // or nearer, where only trees with a blending material arrive, it is 255. The colour
            // is packed again each time, so a light-mapped item drawn after a tree still finds the
            // pass's colour in the factor.
            const float fDistance = static_cast<const CTreeMeshObject*>(item.m_pObject)->m_fCameraDistance;
            const float fFade =
                fDistance <= kTreeFadeStart
                    ? 0.0f
                    : std::clamp((fDistance - kTreeFadeStart) / (kTreeFadeEnd - kTreeFadeStart), 0.0f, 1.0f);
            (void)pRenderer->SetRenderState(D3DRS_TEXTUREFACTOR,
                                            PackTextureFactor((1.0f - fFade) * 255.0f, colour));
            (void)pRenderer->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        } else {
            // A standard item takes its first alpha argument from the vertex colour, not from the
            // factor, whose alpha may still be that of the last tree.
            nOptionStage = SetStandardStages(pRenderer, item, pBoundLightMap);
            (void)pRenderer->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        }
        nDrawn += DrawItem(pRenderer, m_pIndexBuffer.get(), item, nOptionStage, true);
        if (nOptionStage == 1 && HasOptionStage(item.m_pMaterial)) pBoundLightMap = nullptr;
    }
    m_AlphaItems.clear();  // keeps its capacity: no pass allocates
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)pRenderer->SetPixelShader(0);
    return nDrawn;
}
