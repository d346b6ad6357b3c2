#pragma once
// CBlobShadow is the cheap shadow of the low detail level: a fixed soft blob texture projected
// from the light onto the surfaces under a model, fitted to the model's box the same way as the
// shadow map's point variant. Nothing is drawn into a target. CShadowMap::ResetShadowStage puts
// stage 0 back afterwards. Main thread.
#include <memory>

#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/renderer/Resources.h"

class CRenderer;

class CBlobShadow {
public:
    CBlobShadow();
    CBlobShadow(const CBlobShadow&) = delete;
    CBlobShadow& operator=(const CBlobShadow&) = delete;
    // Releases the texture.
    virtual ~CBlobShadow();

    // Loads the blob texture (packs are searched). A failed load leaves no texture, and Begin and
    // SetReceiverStage then answer -1. Returns 1.
    int LoadTexture(CRenderer* pRenderer, const char* szPath);
    // Fits the light's frustum around box (model space, placed by mWorld). -1 without a texture.
    int Begin(CRenderer* pRenderer, const CVector3& vLight, const CMatrix4& mWorld, const CBoundBox& box);
    // Projects the blob through stage 0. -1 without a texture (no device call).
    int SetReceiverStage(CRenderer* pRenderer);

    [[nodiscard]] CTexture* GetTexture() const { return m_pTexture.get(); }

    CFrustum m_frustum;

private:
    std::unique_ptr<CTexture> m_pTexture;
};
