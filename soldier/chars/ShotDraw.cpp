// The shots drawn in the trace pass: bullet traces as additive crossed ribbons from vertices in
// memory, projectiles as the manager's meshes under the level's light. Main thread.
#include <cmath>

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/tables/ItemData.h"
#include "models/prefab/PrefabMesh.h"
#include "soldier/chars/ShotManager.h"

namespace {

constexpr DWORD kShotVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kShotVertexStride = sizeof(SpriteVertex);
constexpr std::uint32_t kShotWhite = 0xFFFFFFFFu;
constexpr float kShotLightScale = 1.35f;
constexpr float kShotDegreesToRadians = 0.01745329f;
constexpr float kMinTraceStep = 0.01f;
constexpr float kTraceLengthPerWidth = 75.0f;
constexpr float kThrownScale = 0.13f;
constexpr float kAlignedScale = 0.2f;
constexpr float kShellSize = 2.0f;
constexpr float kGlowHalfSize = 15.0f;

float MeanOf(const CVector3& v) {
    return (v.x + v.y + v.z) / 3.0f;
}

D3DCOLORVALUE ShotLightColour(float fMean) {
    const float f = fMean * kShotLightScale;
    return {g_vGlobalAmbient.x * f, g_vGlobalAmbient.y * f, g_vGlobalAmbient.z * f, 1.0f};
}

// Light 0 as the level lights the projectiles: a sun from the map's light direction whose colours
// are the means of the map's diffuse and ambient values in the tint of its global ambient.
void SetShotLight(CRenderer* pRenderer) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = ShotLightColour(MeanOf(g_vDiffuse));
    light.Ambient = ShotLightColour(MeanOf(g_vAmbient));
    light.Direction = {-g_vLightDirection.x, -g_vLightDirection.y, -g_vLightDirection.z};
    (void)pRenderer->SetLight(0, &light);
    (void)pRenderer->LightEnable(0, TRUE);
}

float ShotRandom() {
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) - 0.5f;
}

// A unit vector across d for the ribbon's roll, from a random direction; a draw that came out
// (nearly) along d falls back to the axis least aligned with it.
CVector3 RandomSideOf(const CVector3& d) {
    const float rx = ShotRandom();
    const float ry = ShotRandom();
    const CVector3 r = CVector3(rx, ry, ShotRandom()).Normalize();
    CVector3 side = d.Cross(r);
    if (side.LengthSq() < 1e-8f) {
        const CVector3 a = std::fabs(d.x) < 0.5f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 1.0f, 0.0f);
        side = d.Cross(a);
    }
    return side.Normalize();
}

// The quad from tail to head, widened by o, in strip order.
void FillRibbonQuad(const CVector3& vTail, const CVector3& vHead, const CVector3& o, SpriteVertex (&quad)[4]) {
    quad[0].Set(vTail.Add(o), kShotWhite, 0.0f, 1.0f);
    quad[1].Set(vTail.Subtract(o), kShotWhite, 0.0f, 0.0f);
    quad[2].Set(vHead.Add(o), kShotWhite, 1.0f, 1.0f);
    quad[3].Set(vHead.Subtract(o), kShotWhite, 1.0f, 0.0f);
}

// A uniform scale on the upper 3 x 3 block, the translation in row 3.
CMatrix4 PlaceScaled(CMatrix4 rotation, float fScale, const CVector3& vAt) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rotation.m[r][c] *= fScale;
    rotation.m[3][0] = vAt.x;
    rotation.m[3][1] = vAt.y;
    rotation.m[3][2] = vAt.z;
    rotation.m[3][3] = 1.0f;
    return rotation;
}

// The rotation that turns +z onto the unit direction d, about d x (0, 0, 1). Along +z that is the
// identity; straight along -z the axis vanishes, and the half turn about y keeps the nose forward.
CMatrix4 TurnZOnto(const CVector3& d) {
    constexpr float kHalfTurn = 3.14159265f;
    CMatrix4 rotation;
    const CVector3 vAxis(d.y, -d.x, 0.0f);
    if (vAxis.LengthSq() < 1e-7f) {
        if (d.z < 0.0f) rotation.SetRotationAxis(CVector3(0.0f, 1.0f, 0.0f), kHalfTurn);
        return rotation;
    }
    rotation.SetRotationAxis(vAxis, std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.z))));
    return rotation;
}

bool HasBuffers(const CPrefabMesh* pMesh) {
    return pMesh != nullptr && pMesh->m_pVertexBuffer != nullptr && pMesh->m_pIndexBuffer != nullptr;
}

}  // namespace

int CShotManager::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr) return 0;
    SetShotLight(pRenderer);
    if (m_Shots.empty()) return 1;
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (const ShotEvent& shot : m_Shots) {
        const ItemData* pItem = WeaponItemOf(shot.kind, shot.weaponIndex);
        if (pItem == nullptr) continue;
        const ShotWeapon weapon = WeaponOf(pItem);
        const char c = weapon.cLetter;
        if (shot.kind == 1) {
            if ((c >= 'B' && c <= 'I') || c == 'T') {
                DrawTraceRibbon(pRenderer, shot, 1.5f);
            } else if (c == 'J' || c == 'K') {
                DrawAlignedMesh(pRenderer, shot, m_pMissile.get(), 1.0f);
            } else if (c == 'M' || c == 'N') {
                if (weapon.nSubType == 1) DrawThrownMesh(pRenderer, shot, m_pGrenade.get());
            } else if (c == 'O') {
                if (weapon.nSubType == 1)
                    DrawThrownMesh(pRenderer, shot, m_pSmoke.get());
                else if (weapon.nSubType == 2 || weapon.nSubType == 3)
                    DrawThrownMesh(pRenderer, shot, m_pFlash.get());
            }
        } else {
            if (c == 'B') {
                DrawTraceRibbon(pRenderer, shot, 3.2f);
            } else if (c >= 'C' && c <= 'E') {
                DrawTraceRibbon(pRenderer, shot, 4.0f);
            } else if (c == 'F') {
                DrawShellWithGlow(pRenderer, shot);
            } else if (c >= 'G' && c <= 'K') {
                DrawAlignedMesh(pRenderer, shot, m_pMissile.get(), 1.0f);
            } else if (c == 'L') {
                DrawFlatAlignedMesh(pRenderer, shot, m_pMissile.get(), 2.0f);
            }
        }
    }
    return 1;
}

void CShotManager::SetAdditiveStates(CRenderer* pRenderer, CBaseTexture* pTexture) {
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    const CMatrix4 identity;
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetVertexShader(kShotVertexFvf);
    (void)r.SetTexture(0, pTexture);
    (void)r.SetTexture(1, nullptr);
}

void CShotManager::DrawTraceRibbon(CRenderer* pRenderer, const ShotEvent& shot, float w) {
    CVector3 d = shot.pos.Subtract(shot.prevPos);
    if (d.LengthSq() < kMinTraceStep * kMinTraceStep) return;
    d = d.Normalize();
    // A trace never reaches behind the muzzle: at point-blank range it is only as long as the flight.
    const float fFlown = std::sqrt(shot.pos.Subtract(shot.origin).LengthSq());
    const float fLength = std::fmin(w * kTraceLengthPerWidth, fFlown);
    const CVector3 vTail = shot.pos.Subtract(d.Scale(fLength));
    // A fresh roll every frame, so the thin ribbons shimmer instead of showing their edge.
    const CVector3 vSide = RandomSideOf(d);
    const CVector3 vUp = d.Cross(vSide).Normalize();

    SetAdditiveStates(pRenderer, m_pBulletTrace);
    SpriteVertex quad[4];
    FillRibbonQuad(vTail, shot.pos, vSide.Scale(w), quad);
    (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kShotVertexStride);
    FillRibbonQuad(vTail, shot.pos, vUp.Scale(w), quad);
    (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kShotVertexStride);
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void CShotManager::DrawMeshLocked(CRenderer* pRenderer, CPrefabMesh* pMesh, const CMatrix4& world) {
    if (!HasBuffers(pMesh)) return;  // its export was missing: nothing to draw
    CRenderer& r = *pRenderer;
    pMesh->m_Transform.world = world;
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    // The mesh's own material states are held off, so it keeps the blending and light set here.
    ++r.m_nRenderStateLock;
    (void)pMesh->Render(pRenderer);
    --r.m_nRenderStateLock;
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
}

void CShotManager::DrawThrownMesh(CRenderer* pRenderer, const ShotEvent& shot, CPrefabMesh* pMesh) {
    CMatrix4 rotation;
    rotation.SetRotationEuler(shot.rotation.Scale(kShotDegreesToRadians));
    DrawMeshLocked(pRenderer, pMesh, PlaceScaled(rotation, kThrownScale, shot.pos));
}

void CShotManager::DrawAlignedMesh(CRenderer* pRenderer, const ShotEvent& shot, CPrefabMesh* pMesh, float s) {
    const CVector3 d = shot.pos.Subtract(shot.prevPos).Normalize();
    DrawMeshLocked(pRenderer, pMesh, PlaceScaled(TurnZOnto(d), kAlignedScale * s, shot.pos));
}

void CShotManager::DrawFlatAlignedMesh(CRenderer* pRenderer, const ShotEvent& shot, CPrefabMesh* pMesh, float s) {
    CVector3 d = shot.pos.Subtract(shot.prevPos);
    d.y = 0.0f;
    DrawMeshLocked(pRenderer, pMesh, PlaceScaled(TurnZOnto(d.Normalize()), kAlignedScale * s, shot.pos));
}

void CShotManager::DrawShellWithGlow(CRenderer* pRenderer, const ShotEvent& shot) {
    DrawAlignedMesh(pRenderer, shot, m_pShell.get(), kShellSize);
    const float(*v)[4] = pRenderer->m_matView.m;
    const CVector3 vRight = CVector3(v[0][0], v[1][0], v[2][0]).Scale(kGlowHalfSize);
    const CVector3 vUp = CVector3(v[0][1], v[1][1], v[2][1]).Scale(kGlowHalfSize);
    const CVector3& p = shot.pos;
    SpriteVertex quad[4];
    quad[0].Set(p.Subtract(vRight).Add(vUp), kShotWhite, 0.0f, 1.0f);
    quad[1].Set(p.Subtract(vRight).Subtract(vUp), kShotWhite, 0.0f, 0.0f);
    quad[2].Set(p.Add(vRight).Add(vUp), kShotWhite, 1.0f, 1.0f);
    quad[3].Set(p.Add(vRight).Subtract(vUp), kShotWhite, 1.0f, 0.0f);
    SetAdditiveStates(pRenderer, m_pGlow);
    (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kShotVertexStride);
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
