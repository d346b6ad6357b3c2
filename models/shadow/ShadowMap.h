#pragma once
// CShadowMap draws the shadow of one caster (a soldier or a vehicle) into a small texture and
// projects it onto the surfaces around it. From a point: the caster is drawn white on black, seen
// from the light, and softened into the quality target the caller picked. Along a direction: the
// caster is seen through an orthographic fit into a target with a depth surface, for the caller's
// depth-coded pass with the ramp texture. The program makes one; each use is a Begin, the caller's
// caster, the End (or the caller's depth pass), SetReceiverStage, the receivers and
// ResetShadowStage. Main thread.
#include <memory>

#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/renderer/Resources.h"

class CRenderer;

class CShadowMap {
public:
    static constexpr int kQualityCount = 3;
    static constexpr int kQualitySize[kQualityCount] = {128, 256, 512};
    static constexpr unsigned kRampWidth = 2048;

    CShadowMap();
    CShadowMap(const CShadowMap&) = delete;
    CShadowMap& operator=(const CShadowMap&) = delete;
    // Releases the targets, the depth surface, the ramp and any surfaces still held.
    virtual ~CShadowMap();

    // Stores the size and creates the targets, the D16 depth surface and the ramp texture. A
    // refused creation leaves that resource missing, and the operations that need it answer -1.
    // Returns 1.
    int Create(CRenderer* pRenderer, int nWidth, int nHeight);
    // 1 for 0, 1 or 2 (stored); -1 otherwise, the quality unchanged.
    int SetQuality(int nQuality);
    // Fits the light's frustum around box (model space, placed by mWorld), redirects drawing to
    // the main target and sets up the white silhouette. -1 without a main target (no device call).
    int BeginFromPoint(CRenderer* pRenderer, const CVector3& vLight, const CMatrix4& mWorld,
                       const CBoundBox& box);
    // Softens the main target into the selected quality target and puts back the targets and
    // matrices kept by the Begin. -1 without the main or the quality target, or without a Begin
    // to end (no device call).
    int EndFromPoint(CRenderer* pRenderer);
    int EndFromDirection(CRenderer* pRenderer);
    // Fits an orthographic frustum along vDirection around box (world space), redirects drawing to
    // the main target with the depth surface and clears both to the farthest depth code. -1
    // without the main target or the depth surface (no device call).
    int BeginFromDirection(CRenderer* pRenderer, CVector3 vDirection, CBoundBox box);
    // Projects the selected quality target through stage 0. -1 when it is missing.
    int SetReceiverStage(CRenderer* pRenderer);
    // Device lost: releases every resource and held surface. Returns 1.
    int ReleaseTargets();
    // Device reset: re-creates everything with the stored size. -1 before a Create.
    int RestoreTargets(CRenderer* pRenderer);
    // Stage 0 back to plain texturing. Returns 1.
    int ResetShadowStage(CRenderer* pRenderer);

    [[nodiscard]] int GetQuality() const { return m_nQuality; }
    [[nodiscard]] CTexture* GetMainTarget() const { return m_pTarget.get(); }
    [[nodiscard]] CTexture* GetQualityTarget(int nQuality) const;
    [[nodiscard]] CTexture* GetRampTexture() const { return m_pRamp.get(); }
    [[nodiscard]] bool IsHoldingTargets() const { return m_bHolding; }

    CFrustum m_frustum;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    void CreateResources(CRenderer* pRenderer);
    // Puts back the targets and matrices kept by a Begin and releases the held surfaces.
    void RestoreKeptTargets(CRenderer* pRenderer);
    void KeepCurrentTargets(CRenderer* pRenderer);
    void ReleaseHeld();

    std::unique_ptr<CTexture> m_pTarget;
    std::unique_ptr<CTexture> m_pQuality[kQualityCount];
    int m_nQuality = 0;
    std::unique_ptr<CSurface> m_pDepth;
    std::unique_ptr<CTexture> m_pRamp;
    // Held between a Begin and its End.
    bool m_bHolding = false;
    CSurface m_keptTarget;
    CSurface m_keptDepth;
    CSurface m_current;
    CMatrix4 m_matSavedView;
    CMatrix4 m_matSavedProj;
};

// Texel i of the ramp: an 11-bit depth code, red the low eight bits, green the top three.
[[nodiscard]] constexpr unsigned RampTexel(unsigned i) {
    return ((i & 0xFFu) << 16) | ((i >> 8) << 13);
}
