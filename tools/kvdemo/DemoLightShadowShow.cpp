/*
 * Runs projected lights and one blob shadow for a view. Build creates the light manager, owns it
 * and publishes it through g_pAttenuationLights; AddLight feeds it, Step ages it and Draw renders
 * it before the box and the shadow. The blob shadows live in globals that Build sets up and
 * Release frees, so two built objects would share them. The lost and reset calls belong on either
 * side of a device reset.
 */
#include "tools/kvdemo/DemoLightShadowShow.h"

#include <kv/d3d8/D3D8.h>

#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"

namespace {

constexpr float kDemoLightLife = 2.0f;
constexpr float kDemoLightRadius = 120.0f;
constexpr float kDemoLightHeight = 12.0f;
constexpr float kDemoBoxHover = 30.0f;  // the box's centre above the ground
constexpr float kDemoShadowRadius = 100.0f;
constexpr std::uint32_t kDemoBoxColour = 0xFF9A9A9Au;

struct DemoBoxVertex {
    float x, y, z;
    std::uint32_t dwColour;
};

}  // namespace

CDemoLightShadowShow::CDemoLightShadowShow() = default;

CDemoLightShadowShow::~CDemoLightShadowShow() {
    Release();
}

void CDemoLightShadowShow::Build(CRenderer* pRenderer, CTextureManager* pTextures, const CVector3& vGround) {
    InitBlobShadows();
    m_pLights = std::make_unique<CAttenuationLights>();
    (void)m_pLights->LoadTextures(pRenderer, pTextures);
    g_pAttenuationLights = m_pLights.get();
    m_vBoxCentre = vGround.Add(CVector3(0.0f, kDemoBoxHover, 0.0f));
}

void CDemoLightShadowShow::Release() {
    // The global is cleared only while it still names this object's manager, and before that
    // manager is freed, so it is not left pointing at freed memory and another owner's manager
    // stays in place.
    if (g_pAttenuationLights == m_pLights.get()) g_pAttenuationLights = nullptr;
    m_pLights.reset();
    ReleaseBlobShadows();
}

// Only the device's objects go; the manager itself stays, so OnResetDevice can restore it.
void CDemoLightShadowShow::OnLostDevice() {
    if (m_pLights) (void)m_pLights->InvalidateDeviceObjects(nullptr);
    (void)InvalidateBlobShadows();
}

void CDemoLightShadowShow::OnResetDevice(CRenderer* pRenderer) {
    if (m_pLights) (void)m_pLights->RestoreDeviceObjects(pRenderer);
    (void)RestoreBlobShadows();
}

bool CDemoLightShadowShow::AddLight(const CVector3& vPoint) {
    if (!m_pLights) return false;
    const CVector3 vLight = vPoint.Add(CVector3(0.0f, kDemoLightHeight, 0.0f));
    return m_pLights->AddLight(kDemoLightLife, &vLight, kDemoLightRadius) == 1;
}

void CDemoLightShadowShow::Step(float fFrameTime) {
    if (m_pLights) (void)m_pLights->Update(fFrameTime);
}

void CDemoLightShadowShow::DrawBox(CRenderer& renderer) const {
    const CVector3& c = m_vBoxCentre;
    const CVector3& e = m_vBoxHalf;
    DemoBoxVertex corners[8];
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is at +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corners[i] = {c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z),
                      kDemoBoxColour};
    // Each face lists its corners around the edge, so 0 1 2 and 0 2 3 split it along a diagonal; 6
    // faces of 6 vertices fill the 36. The faces do not wind alike seen from outside, which is why
    // culling is off.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    DemoBoxVertex tris[36];
    int n = 0;
    for (const auto& f : kFaces)
        for (int k : {0, 1, 2, 0, 2, 3}) tris[n++] = corners[f[k]];
    const CMatrix4 identity = CMatrix4::Identity();
    (void)renderer.SetTransform(D3DTS_WORLD, &identity);
    (void)renderer.SetTexture(0, nullptr);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    (void)renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)renderer.SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, tris, sizeof(DemoBoxVertex));
}

void CDemoLightShadowShow::Draw(CRenderer& renderer) {
    if (m_pLights) (void)m_pLights->Render(&renderer);
    (void)renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawBox(renderer);
    // The box shows even when either shadow object is absent.
    if (g_pBlobShadow == nullptr || g_pShadowMap == nullptr) return;
    // The blob projected from the sun through the box, multiplied into the receivers' shadow colour.
    const CBoundBox box(m_vBoxHalf.Negate(), m_vBoxHalf);
    // The bounds are centred on the origin, so the world matrix carries only the move to the box's
    // centre, in its last row.
    CMatrix4 world;
    world.m[3][0] = m_vBoxCentre.x;
    world.m[3][1] = m_vBoxCentre.y;
    world.m[3][2] = m_vBoxCentre.z;
    const CVector3 vSun = m_vBoxCentre.Add(g_vLightDirection.Scale(1000.0f));
    // When Begin fails the stage and blend states below stay untouched. When it succeeds the
    // shadow is blended by alpha, the texture's times the vertex's, with the colour from the
    // vertices alone.
    if (g_pBlobShadow->Begin(&renderer, vSun, world, box) < 0) return;
    (void)g_pBlobShadow->SetReceiverStage(&renderer);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)renderer.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    (void)renderer.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)DrawBlobShadow(&renderer, m_vBoxCentre, m_vBoxHalf, kDemoShadowRadius);
    (void)g_pShadowMap->ResetShadowStage(&renderer);
    (void)renderer.SetRenderState(D3DRS_FOGENABLE, FALSE);
}
