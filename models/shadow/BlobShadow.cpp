/*
 * Keeps one loaded texture and one light frustum: Begin fits the frustum to a model, and
 * SetReceiverStage projects the texture through it, so Begin has to come first.
 */
#include "models/shadow/BlobShadow.h"

#include "models/shadow/ShadowProjection.h"

CBlobShadow::CBlobShadow() = default;

CBlobShadow::~CBlobShadow() = default;

int CBlobShadow::LoadTexture(CRenderer* pRenderer, const char* szPath) {
    // Loading goes into a fresh texture; a failure also drops the blob loaded earlier.
    auto pTexture = std::make_unique<CTexture>();
    if (SUCCEEDED(pTexture->CreateFromFile(pRenderer, szPath)) && pTexture->m_pTexture)
        m_pTexture = std::move(pTexture);
    else
        m_pTexture.reset();
    return 1;
}

int CBlobShadow::Begin(CRenderer*, const CVector3& vLight, const CMatrix4& mWorld, const CBoundBox& box) {
    if (!m_pTexture) return -1;
    FitFrustumFromPoint(vLight, mWorld, box, m_frustum);
    return 1;
}

int CBlobShadow::SetReceiverStage(CRenderer* pRenderer) {
    if (!m_pTexture) return -1;
    SetProjectedShadowStage(pRenderer, m_frustum, m_pTexture.get());
    return 1;
}
