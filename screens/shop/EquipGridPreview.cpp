// The equipment grid's turning soldier: drawn in screen pixels through an orthographic projection
// with its own light, turned by the right-button drag, holding the weapon of the selected slot; and
// its buffers across a device reset.
#include <kv/d3d8/D3D8.h>

#include <cstdint>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/tables/ItemData.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/chars/models/CharModel.h"

namespace {

constexpr int kLowerBodyMotion = 320;
constexpr float kPreviewBlend = 0.25f;
constexpr float kPreviewScale = 24.0f;  // model units to layout pixels
constexpr float kPreviewX = 158.0f, kPreviewY = 560.0f, kPreviewDepth = 500.0f;
constexpr float kFarPlane = 10000.0f;
constexpr float kYawPerCount = 0.5f;  // degrees per mouse count
constexpr float kLightDiffuse = 0.53f, kLightAmbient = 0.35f;

D3DLIGHT8 PreviewLight() {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {kLightDiffuse, kLightDiffuse, kLightDiffuse, 0.0f};
    light.Ambient = {kLightAmbient, kLightAmbient, kLightAmbient, 0.0f};
    light.Direction = {-1.0f, -1.0f, 1.0f};
    return light;
}

// Screen pixels, y down, depth 0..10000, shifted half a pixel so texel and pixel centres meet.
// The span is the back buffer's own: a 1024-row screen lays the interface out as 960 rows (sy),
// but the soldier is placed in screen pixels, and 768 sy rows stretched over 1024 would stand him
// a fifteenth lower and taller than his place, his feet in the tab strip.
CMatrix4 PreviewProjection(const CRenderer& device, float sx, float sy) {
    float fWidth = CEquipGrid::kLayoutWidth * sx, fHeight = CEquipGrid::kLayoutHeight * sy;
    if (device.m_d3dsdBackBuffer.Width > 0 && device.m_d3dsdBackBuffer.Height > 0) {
        fWidth = static_cast<float>(device.m_d3dsdBackBuffer.Width);
        fHeight = static_cast<float>(device.m_d3dsdBackBuffer.Height);
    }
    CMatrix4 shift = CMatrix4::Identity();
    shift.m[3][0] = -0.5f;
    shift.m[3][1] = -0.5f;
    CMatrix4 ortho;
    ortho.SetOrthoOffCenter(0.0f, fHeight, fWidth, 0.0f, 0.0f, kFarPlane);
    return shift.Multiply(ortho);
}

}  // namespace

void CEquipGrid::HoldPreviewWeapon(int nWeapon) {
    if (m_pPreview == nullptr) return;
    CChar& preview = *m_pPreview;
    if (nWeapon != preview.m_nWeapon) {
        (void)preview.ShowWeapon(preview.m_nWeapon, 0);
        (void)preview.ShowWeapon(nWeapon, 1);
        preview.m_nWeapon = static_cast<std::int16_t>(nWeapon);
        preview.m_nWeaponInHand = preview.m_nWeapon;
    }
    (void)preview.PlayAnimation(WeaponMotion::Get(WeaponMotion::Row::Still, CChar::kStanceStand, nWeapon),
                                kPreviewBlend, CChar::kChannelUpper, 0);
    (void)preview.PlayAnimation(kLowerBodyMotion, kPreviewBlend, CChar::kChannelLower, 0);
}

int CEquipGrid::RenderPreview(CRenderer* pDevice, float x, float y, float sx, float sy) {
    if (m_pPreview == nullptr || pDevice == nullptr) return 0;
    CChar& preview = *m_pPreview;
    (void)pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    const CMatrix4 projection = PreviewProjection(*pDevice, sx, sy);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)pDevice->SetTransform(D3DTS_PROJECTION, &projection);
    (void)pDevice->SetTransform(D3DTS_VIEW, &identity);

    if (m_nRotating != 0 && g_pCamera != nullptr) {
        DIMOUSESTATE state{};
        if (SUCCEEDED(g_pCamera->GetMouseState(&state)))
            m_fPreviewYaw += static_cast<float>(state.lX) * kYawPerCount;
    }
    // The soldier's yaw is only where he looks; his body follows it at the standing turn rate and
    // twists the spine meanwhile. The drag turns the whole soldier at once: body and view together.
    preview.SetYaw(m_fPreviewYaw);
    preview.SetModelRotation(0.0f, preview.m_fYaw, 0.0f);
    CCharModel* pModel = preview.m_pModel.get();
    if (pModel != nullptr) {
        const float fScale = kPreviewScale * sx;
        pModel->SetScale(CVector3(fScale, fScale, fScale));
    }
    int nFlags = 0;
    (void)preview.AdvanceAnimation(g_fFrameTime, &nFlags);
    if (pModel != nullptr) {
        // Screen y runs down: the model is flipped upright and stood at its place in the window.
        CMatrix4& world = pModel->m_WorldMatrix;
        world.m[1][1] = -world.m[1][1];
        world.m[3][0] = x + kPreviewX * sx;
        world.m[3][1] = y + kPreviewY * sy;
        world.m[3][2] = kPreviewDepth;
    }
    preview.UpdateModel();
    (void)preview.UpdateSkinning(0);

    const D3DLIGHT8 light = PreviewLight();
    (void)pDevice->SetLight(0, &light);
    (void)pDevice->LightEnable(0, TRUE);
    (void)pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    // Culling off for the parts whose material leaves the cull mode alone; the materials set
    // their own. The flip of the world matrix and the y-down projection mirror twice, so the
    // winding is the in-game one and a material's cull mode keeps the front faces. The caller's
    // mode is put back after.
    DWORD dwCull = D3DCULL_CCW;
    const bool bCullKnown = pDevice->m_pd3dDevice != nullptr &&
                            pDevice->m_pd3dDevice->GetRenderState(D3DRS_CULLMODE, &dwCull) == D3D_OK;
    (void)pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)preview.RenderModel(pDevice, -1, 0);
    if (bCullKnown) (void)pDevice->SetRenderState(D3DRS_CULLMODE, dwCull);

    (void)pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)pDevice->SetTransform(D3DTS_PROJECTION, &pDevice->m_matProj);
    (void)pDevice->SetTransform(D3DTS_VIEW, &pDevice->m_matView);
    (void)pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);

    const CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr && m_nBranch >= 0 && m_nBranch < kBranches && m_nSelectedSlot >= 0 &&
        m_nSelectedSlot < kSlots) {
        const CEquipSlot& slot = pSession->equipment[m_nBranch][m_nSelectedSlot];
        // Only a weapon can be held: another item's number is no weapon number.
        if (slot.used != 0 && slot.item != nullptr && slot.item->Code[0] == 'D') HoldPreviewWeapon(slot.item->Index);
    }

    (void)pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    return 1;
}

int CEquipGrid::InvalidateDeviceObjects() {
    if (m_pPreview != nullptr && m_pPreview->m_pModel != nullptr) (void)m_pPreview->m_pModel->ReleaseBuffers();
    return 1;
}

int CEquipGrid::RestoreDeviceObjects(CRenderer* pDevice) {
    if (m_pPreview != nullptr && m_pPreview->m_pModel != nullptr && pDevice != nullptr)
        (void)m_pPreview->m_pModel->CreateBuffers(pDevice);
    return 1;
}

void CEquipGrid::InvalidateInstanceDeviceObjects() {
    if (CEquipGrid* pGrid = GetInstance()) (void)pGrid->InvalidateDeviceObjects();
}

void CEquipGrid::RestoreInstanceDeviceObjects(CRenderer* pDevice) {
    if (CEquipGrid* pGrid = GetInstance()) (void)pGrid->RestoreDeviceObjects(pDevice);
}
