/*
 * Keeps a list of untyped instances and one table of class operations, and runs each call on an
 * instance through that table. Fill sets the table and Release clears it once the list is empty,
 * so a non-empty list has its table and the loops need no null check.
 */
#include "render/effects/EffectPool.h"

CEffectPoolBase::~CEffectPoolBase() {
    Release();
}

void CEffectPoolBase::Fill(const EffectClassOps* pOps, int nSize, CRenderer* pRenderer, CTextureManager* pTextures) {
    // Must come before m_pOps changes: the old instances have to be destroyed by the operations
    // that made them.
    Release();
    if (pOps == nullptr || nSize <= 0) return;
    m_pOps = pOps;
    m_instances.reserve(static_cast<std::size_t>(nSize));
    for (int n = 0; n < nSize; ++n) {
        void* pInstance = pOps->pfnCreate();
        // Stored before its textures load, so the pool already owns it.
        m_instances.push_back(pInstance);
        pOps->pfnLoadTexture(pInstance, pRenderer, pTextures);
    }
}

void CEffectPoolBase::Release() {
    while (!m_instances.empty()) {
        m_pOps->pfnDestroy(m_instances.back());
        m_instances.pop_back();
    }
    m_instances.shrink_to_fit();
    m_pOps = nullptr;
}

void CEffectPoolBase::UpdateAll(float fFrameTime) {
    for (void* pInstance : m_instances) m_pOps->pfnUpdate(pInstance, fFrameTime);
}

void CEffectPoolBase::RenderAll(CRenderer* pRenderer) {
    for (void* pInstance : m_instances) m_pOps->pfnRender(pInstance, pRenderer);
}

void CEffectPoolBase::ClearAll() {
    for (void* pInstance : m_instances) *m_pOps->pfnActiveFlag(pInstance) = 0;
}

void* CEffectPoolBase::GetInstance(int n) const {
    if (n < 0 || n >= static_cast<int>(m_instances.size())) return nullptr;
    return m_instances[static_cast<std::size_t>(n)];
}

int CEffectPoolBase::CountActive() const {
    int nActive = 0;
    for (void* pInstance : m_instances)
        if (*m_pOps->pfnActiveFlag(pInstance) != 0) ++nActive;
    return nActive;
}
