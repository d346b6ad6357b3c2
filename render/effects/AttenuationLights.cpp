/*
 * Keeps a list of fading lights whose triangles share one vertex buffer, and redraws them over the
 * level each frame. AddLight filters a request, copies the level triangles near it into the next
 * stretch of the buffer and drops older lights it overwrote; Update ages the list; Render turns
 * the life left into brightness and positions the two falloff pictures by texture matrices. The
 * newest light must stay last in the list, since the next write position is taken from it. Losing
 * the buffer empties the list, because each entry is only a range of vertices in it.
 */
#include "render/effects/AttenuationLights.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/options/GameOption.h"

CAttenuationLights* g_pAttenuationLights = nullptr;

namespace {

constexpr int kAttenuationRootFolder = 0;
constexpr int kAttenuationTextureFolder = 2;
// Three floats and one colour, 16 bytes, which has to agree with kVertexSize and with the order in
// which AddLight writes them.
constexpr DWORD kAttenuationFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr float kNearVisibleDistance = 2000.0f;  // effect detail 1
constexpr float kFarVisibleDistance = 3000.0f;   // effect detail 2
constexpr float kHalfPi = 1.5707963267948966f;

// The stage states through which the falloff pictures reach the draw: stage 0 multiplies the
// brightness by the radial picture (its second argument), stage 1 multiplies that by the depth
// picture. The level's passes before the lights leave exactly these values, so in the frame setting
// them changes nothing; a caller that left stage 0 reading its colour or stage 1 off would get the
// whole sphere at twice the brightness, neither picture sampled. Each is read back from the device
// first and put back after the draw, so the caller keeps its own.
struct InheritedStageState {
    DWORD dwStage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD dwValue;  // what the draw needs
};
constexpr InheritedStageState kFalloffStageStates[] = {
    {0, D3DTSS_COLORARG2, D3DTA_TEXTURE},
    {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
    {1, D3DTSS_COLORARG2, D3DTA_TEXTURE},
};
constexpr std::size_t kFalloffStageStateCount = std::size(kFalloffStageStates);

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether [a, a + na) and [b, b + nb) share a vertex.
bool RangesOverlap(std::int32_t a, std::int32_t na, std::int32_t b, std::int32_t nb) {
    // Ranges that merely touch do not overlap: [0, 300) and [300, 600) fail the second test, so
    // neighbours in the ring leave each other alone.
    return a < b + nb && b < a + na;
}

}  // namespace

// That is 20000 entries of 32 bytes. Erasing and clearing keep the capacity, so adding a light
// does not reallocate the list.
CAttenuationLights::CAttenuationLights() {
    // Live lights hold disjoint ranges of at least one triangle, so the ring bounds their number.
    m_Lights.reserve(kMaxVertices / 3);
}

CAttenuationLights::~CAttenuationLights() = default;

void CAttenuationLights::CreateBuffer(CRenderer* pRenderer) {
    // The new buffer is built aside and taken over only when both the result and the pointer are
    // good, so a non-null m_pVertexBuffer means a usable one. Default pool memory does not survive
    // a device reset, hence the pair InvalidateDeviceObjects and RestoreDeviceObjects.
    auto pBuffer = std::make_unique<CVertexBuffer>();
    if (pRenderer != nullptr &&
        pRenderer->CreateVertexBuffer(kBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kAttenuationFvf,
                                      D3DPOOL_DEFAULT, pBuffer.get()) == D3D_OK &&
        pBuffer->m_pBuffer != nullptr) {
        m_pVertexBuffer = std::move(pBuffer);
    } else {
        m_pVertexBuffer.reset();  // AddLight refuses every light until a reset makes it
    }
}

int CAttenuationLights::LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pTextures != nullptr) {
        SetCurrentDataFolder(kAttenuationTextureFolder);
        m_pRadialTexture = pTextures->GetTexture(pTextures->LoadTexture(pRenderer, kRadialTextureName));
        m_pDepthTexture = pTextures->GetTexture(pTextures->LoadTexture(pRenderer, kDepthTextureName));
        SetCurrentDataFolder(kAttenuationRootFolder);
    }
    // Made even without a texture manager. The return value stays 1 if this fails; AddLight and
    // Render check the buffer themselves.
    CreateBuffer(pRenderer);
    return 1;
}

// Runs only when a light is added, so a light accepted once is not tested again as the camera
// moves. The null check on the scene tree also covers AddLight, which uses the tree straight after
// this returns false.
bool CAttenuationLights::Refused(const CVector3& vPosition, float fRadius) const {
    const int nDetail = g_Option.m_nEffectDetail;
    if (nDetail <= 0) return true;
    if (g_pCamera == nullptr || g_pSceneTree == nullptr) return true;
    const float fVisible = nDetail == 1 ? kNearVisibleDistance : kFarVisibleDistance;
    const CVector3 vToLight = vPosition.Subtract(g_pCamera->m_vEye);
    // Measures to the near edge of the sphere: at detail 1 a light 2400 away with radius 500
    // counts as 1900 and passes, while with radius 300 it counts as 2100 and is refused.
    if (std::sqrt(vToLight.LengthSq()) - fRadius > fVisible) return true;
    if (!g_Frustum.ContainsSphere(vPosition, fRadius)) return true;
    return g_pSceneTree->IsSphereOccluded(vPosition, fRadius);
}

int CAttenuationLights::AddLight(float fLife, const CVector3* pPosition, float fRadius) {
    if (pPosition == nullptr || !IsFiniteVector(*pPosition)) return 0;
    // Written as !(x > 0) so that NaN is refused too. Positive values here are what let Brightness
    // divide by the initial life and Render by the range.
    if (!(fLife > 0.0f) || !(fRadius > 0.0f) || !std::isfinite(fLife) || !std::isfinite(fRadius)) return 0;
    if (m_pVertexBuffer == nullptr) return 0;
    if (Refused(*pPosition, fRadius)) return 0;

    g_pSceneTree->RangeTest(*pPosition, fRadius, CSceneHirerachyTree::kRangeTriangles);
    // A reference to the tree's own array, read below as three points per triangle.
    const std::vector<CVector3>& points = g_pSceneTree->m_RangePoints;
    // Whole triangles only, at most the ring.
    const std::size_t nWhole = points.size() / 3 * 3;
    if (nWhole < 3) return 0;
    // 60000 is itself a multiple of 3, so the cap cannot cut a triangle in half. Triangles beyond
    // it are left out.
    const auto nCount = static_cast<std::int32_t>(std::min<std::size_t>(nWhole, kMaxVertices));

    AttenuationLight light;
    light.fInitialLife = light.fLife = fLife;
    light.vPosition = *pPosition;
    light.fRange = fRadius * kRangeScale;
    // Writing continues where the newest surviving light ends. If that end is 59700 and 600
    // vertices are needed, 60300 exceeds the ring and the light starts at 0 instead: it is never
    // split, because one draw call needs one continuous range.
    light.nFirstVertex = m_Lights.empty() ? 0 : m_Lights.back().nFirstVertex + m_Lights.back().nVertexCount;
    if (light.nFirstVertex + nCount > kMaxVertices) light.nFirstVertex = 0;
    light.nVertexCount = nCount;

    BYTE* pData = nullptr;
    // Offset and size are in bytes. The flags stay 0 because a discarding lock would throw away
    // the vertices of the other live lights as well.
    if (m_pVertexBuffer->Lock(static_cast<UINT>(light.nFirstVertex * kVertexSize),
                              static_cast<UINT>(nCount * kVertexSize), &pData, 0) != D3D_OK ||
        pData == nullptr)
        return 0;
    for (std::int32_t i = 0; i < nCount; ++i) {
        const CVector3& p = points[static_cast<std::size_t>(i)];
        const float xyz[3] = {p.x, p.y, p.z};
        std::memcpy(pData, xyz, sizeof xyz);
        std::memcpy(pData + sizeof xyz, &kVertexColour, sizeof kVertexColour);
        pData += kVertexSize;
    }
    (void)m_pVertexBuffer->Unlock();

    // An older light whose range the new vertices overwrote would draw them: it goes now.
    std::erase_if(m_Lights, [&light](const AttenuationLight& old) {
        // Done after the copy, so a failed lock costs no existing light, and before the push, so
        // the new light is not compared with itself.
        return RangesOverlap(old.nFirstVertex, old.nVertexCount, light.nFirstVertex, light.nVertexCount);
    });
    m_Lights.push_back(light);
    return 1;
}

int CAttenuationLights::Update(float fFrameTime) {
    for (AttenuationLight& light : m_Lights) light.fLife -= fFrameTime;
    // A life of exactly 0 survives until the next pass and draws with brightness 0. The erase
    // keeps the order of the rest, on which the ring position in AddLight depends.
    std::erase_if(m_Lights, [](const AttenuationLight& light) { return light.fLife < 0.0f; });
    return 1;
}

std::uint32_t CAttenuationLights::Brightness(float fLife, float fInitialLife) {
    // Falls fastest at the start and flattens towards the end: full life gives 255, half life
    // gives 1 - cos(45 degrees) = 0.293, so 74, and no life gives 0.
    const float fCurve = 1.0f - std::cos(fLife / fInitialLife * kHalfPi);
    const float fByte = std::clamp(fCurve * 255.0f, 0.0f, 255.0f);
    return static_cast<std::uint32_t>(fByte);
}

int CAttenuationLights::Render(CRenderer* pRenderer) {
    if (m_Lights.empty() || pRenderer == nullptr || m_pVertexBuffer == nullptr) return 0;
    CRenderer& r = *pRenderer;
    DWORD adwCallerStates[kFalloffStageStateCount];
    for (std::size_t i = 0; i < kFalloffStageStateCount; ++i) {
        const InheritedStageState& st = kFalloffStageStates[i];
        // Preset so that, with no device to ask, the restore loop at the end writes a defined
        // value.
        adwCallerStates[i] = st.dwValue;
        if (r.m_pd3dDevice != nullptr)
            (void)r.m_pd3dDevice->GetTextureStageState(st.dwStage, st.type, &adwCallerStates[i]);
        (void)r.SetTextureStageState(st.dwStage, st.type, st.dwValue);
    }
    // The triangles are not cut to the sphere and can reach far past it. Clamping makes such parts
    // take the edge texel instead of repeating the picture.
    for (DWORD stage = 0; stage < 2; ++stage) {
        (void)r.SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        (void)r.SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ZBIAS, 4);
    // The stored vertices are already in world space, so any world matrix left by an earlier draw
    // would shift them off the level surfaces they must cover.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetTexture(0, m_pRadialTexture);
    (void)r.SetTexture(1, m_pDepthTexture);
    (void)r.SetTexture(2, nullptr);
    (void)r.SetStreamSource(0, m_pVertexBuffer.get(), kVertexSize);
    (void)r.SetVertexShader(kAttenuationFvf);

    int nTriangles = 0;
    for (const AttenuationLight& light : m_Lights) {
        const std::uint32_t b = Brightness(light.fLife, light.fInitialLife);
        (void)r.SetRenderState(D3DRS_TEXTUREFACTOR, b << 24 | b << 16 | b << 8 | b);
        // The device generates texture coordinates from camera space positions, so the light has
        // to be brought into the same space with the same view matrix.
        const CVector4 vLight = r.m_matView.Transform(light.vPosition);
        const float fInv = 1.0f / light.fRange;
        // Gives u = (light.x - p.x) / fRange + 0.5, and v likewise from y, so the picture is
        // centred on the light and its edges lie half of fRange away. With radius 4, fRange is 5:
        // a vertex level with the light reads 0.5, one 2.5 units to the side reads 0 or 1.
        CMatrix4 radial;
        radial.m[0][0] = -fInv;
        radial.m[1][1] = -fInv;
        radial.m[2][2] = 0.0f;
        radial.m[3][0] = vLight.x * fInv + 0.5f;
        radial.m[3][1] = vLight.y * fInv + 0.5f;
        radial.m[3][3] = 1.0f;
        // Row 2 feeds column 0, so u = (light.z - p.z) / fRange + 0.5 and v stays at 0.5: the
        // picture is read along a single line by depth. The radial picture alone would light
        // everything along the view axis; multiplying by this one limits it in depth.
        CMatrix4 depth;
        depth.m[0][0] = 0.0f;
        depth.m[1][1] = 0.0f;
        depth.m[2][2] = 0.0f;
        depth.m[2][0] = -fInv;
        depth.m[3][0] = vLight.z * fInv + 0.5f;
        depth.m[3][1] = 0.5f;
        depth.m[3][3] = 1.0f;
        // The vertices carry no texture coordinates, so both stages build them from the camera
        // space position and pass them through the matrices set below.
        for (DWORD stage = 0; stage < 2; ++stage) {
            (void)r.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
            (void)r.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        }
        (void)r.SetTransform(D3DTS_TEXTURE0, &radial);
        (void)r.SetTransform(D3DTS_TEXTURE1, &depth);
        const int nLightTriangles = light.nVertexCount / 3;
        (void)r.DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(light.nFirstVertex),
                              static_cast<UINT>(nLightTriangles));
        nTriangles += nLightTriangles;
    }

    (void)r.SetTransform(D3DTS_PROJECTION, &r.m_matProj);
    // These go back to fixed values rather than to what the caller had. Writing the plain stage
    // number also switches off the generated coordinates, which would otherwise affect later
    // textured draws.
    for (DWORD stage = 0; stage < 2; ++stage) {
        (void)r.SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        (void)r.SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        (void)r.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        (void)r.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    // Only the four states read at the top are returned to the caller's own values.
    for (std::size_t i = 0; i < kFalloffStageStateCount; ++i)
        (void)r.SetTextureStageState(kFalloffStageStates[i].dwStage, kFalloffStageStates[i].type,
                                     adwCallerStates[i]);
    (void)r.SetRenderState(D3DRS_ZBIAS, 0);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    return nTriangles;
}

int CAttenuationLights::InvalidateDeviceObjects(CRenderer*) {
    // The vertices vanish with the buffer, so the lights cannot outlive it. Until it is remade,
    // AddLight and Render both return 0.
    m_pVertexBuffer.reset();
    m_Lights.clear();
    return 1;
}

int CAttenuationLights::RestoreDeviceObjects(CRenderer* pRenderer) {
    // The list is empty after InvalidateDeviceObjects, so the next light starts at vertex 0 of the
    // new buffer.
    CreateBuffer(pRenderer);
    return 1;
}
