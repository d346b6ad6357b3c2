#pragma once
// The effects view's projected lights and blob shadow: the program's light manager and blob
// shadows made on the view's device, a light added at a ground point on request, and a grey box
// hovering over the ground beside the crate that casts its blob shadow every frame. Main thread.
#include <memory>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

class CAttenuationLights;
class CRenderer;
class CTextureManager;

class CDemoLightShadowShow {
public:
    CDemoLightShadowShow();
    ~CDemoLightShadowShow();
    CDemoLightShadowShow(const CDemoLightShadowShow&) = delete;
    CDemoLightShadowShow& operator=(const CDemoLightShadowShow&) = delete;

    // Makes the light manager (g_pAttenuationLights) and the blob shadows and hovers the box over
    // vGround; the sun is the demo's g_vLightDirection.
    void Build(CRenderer* pRenderer, CTextureManager* pTextures, const CVector3& vGround);
    void Release();
    void OnLostDevice();
    void OnResetDevice(CRenderer* pRenderer);
    // A two-second light of radius 120 just above vPoint; false when the manager refused it.
    bool AddLight(const CVector3& vPoint);
    void Step(float fFrameTime);
    // The lights over what is drawn, then the box and its blob shadow.
    void Draw(CRenderer& renderer);

private:
    void DrawBox(CRenderer& renderer) const;

    std::unique_ptr<CAttenuationLights> m_pLights;
    CVector3 m_vBoxCentre;
    CVector3 m_vBoxHalf{8.0f, 8.0f, 8.0f};
};
