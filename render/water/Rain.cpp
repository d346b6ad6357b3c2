// The falling rain's sheets and splashes.
#include "render/water/Rain.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"

namespace {

// Simulates a fixed pool of falling sheets and a pool of splashes, then turns both into vertex
// arrays for the device. Update spends the time gathered in m_fSpawnTimer on SpawnDrop, passes
// each sheet through MoveDrop and BuildSheet, and ends with BuildSplashes, so a splash started by
// a hit is drawn in the same frame. In both pools a life above 0 marks a slot in use. Render only
// reads the finished arrays, so Update has to run before it.
constexpr int kRainTextureFolder = 2;
// 333.3333 units in a life of 0.45 s is about 741 units per second. Spawned 200 above the eye, a
// sheet ends roughly 133 below it.
constexpr float kRainSpeed = 333.3333f / kRainDropLife;
constexpr float kRainSheetLength = 0.35f;
// One over kRainSplashLife, so life times this runs from 1 down to 0; the two must change
// together.
constexpr float kRainSplashFade = 6.6666665f;
constexpr DWORD kRainSplashDepthBias = 2;

float RainUnit() {
    return static_cast<float>(kv_rand()) * (1.0f / 32767.0f);
}

CBaseTexture* LoadRainPicture(CRenderer* pRenderer, CTextureManager* pTextures, const char* szName) {
    const int nIndex = pTextures->LoadTexture(pRenderer, szName);
    return nIndex >= 0 ? pTextures->GetTexture(nIndex) : nullptr;
}

// The fade goes into alpha as well as the three colours: 0.5 gives 127, so 0x7F7F7F7F. It must
// stay within 0 to 1, since the mask would wrap a larger value.
std::uint32_t RainGrey(float fFade) {
    const auto c = static_cast<std::uint32_t>(fFade * 255.0f) & 0xFFu;
    return c << 24 | c << 16 | c << 8 | c;
}

}  // namespace

// With 800 sheets the interval is 0.45 / 800 = 0.0005625 s, enough to replace the whole pool once
// per life. m_nCount must stay declared ahead of the interval and the arrays, because members
// initialise in declaration order and these read it.
CRain::CRain(int nCount, float fRadius)
    : m_nCount(nCount > 0 ? nCount : 0),
      m_fRadius(fRadius),
      m_fSpawnInterval(m_nCount > 0 ? kRainDropLife / static_cast<float>(m_nCount) : kRainDropLife),
      m_pDrops(new RainDrop[static_cast<std::size_t>(m_nCount)]),
      m_pSplashes(new RainSplash[static_cast<std::size_t>(m_nCount)]),
      m_pSheetVertices(new SpriteVertex[static_cast<std::size_t>(m_nCount) * kRainVerticesPerQuad]),
      m_pSplashVertices(new SpriteVertex[static_cast<std::size_t>(m_nCount) * kRainVerticesPerQuad]) {}

void CRain::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pTextures == nullptr) return;
    SetCurrentDataFolder(kRainTextureFolder);
    m_pSheetA = LoadRainPicture(pRenderer, pTextures, "Sprite\\rain_sheet_a.dds");
    m_pSheetB = LoadRainPicture(pRenderer, pTextures, "Sprite\\rain_sheet_b.dds");
    m_pSplashTexture = LoadRainPicture(pRenderer, pTextures, "Sprite\\rain_splash.dds");
}

int CRain::ChooseDrop() const {
    int nLeast = 0;
    for (int i = 0; i < m_nCount; ++i) {
        if (!(m_pDrops[i].fLife > 0.0f)) return i;
        if (m_pDrops[i].fLife < m_pDrops[nLeast].fLife) nLeast = i;
    }
    return m_nCount > 0 ? nLeast : -1;
}

void CRain::SpawnDrop(int nIndex, const CVector3& vEye, float fHeadStart) {
    if (nIndex < 0 || nIndex >= m_nCount) return;
    RainDrop& d = m_pDrops[nIndex];
    d.fLife = kRainDropLife;
    // The offsets fill a square, not a circle: at radius 400 a corner lies about 566 from the eye.
    const float fOffsetZ = (RainUnit() - 0.5f) * 2.0f * m_fRadius;
    const float fOffsetX = (RainUnit() - 0.5f) * 2.0f * m_fRadius;
    d.vPosition = CVector3(vEye.x + fOffsetX, vEye.y + kRainSpawnHeight, vEye.z + fOffsetZ);
    d.vPrevious = d.vPosition;
    const float nx = RainUnit() - 0.5f;
    const float ny = RainUnit() - 0.5f;
    const float nz = RainUnit() - 0.5f;
    const CVector3 n = CVector3(nx, ny, nz).Normalize();
    // The random unit vector only tilts the fall: at 0.09 against 1 the y part stays negative and
    // the speed within 9 percent of kRainSpeed.
    d.vVelocity = CVector3(0.09f * n.x, 0.09f * n.y - 1.0f, 0.09f * n.z).Scale(kRainSpeed);
    MoveDrop(nIndex, fHeadStart);
}

void CRain::MoveDrop(int nIndex, float dt) {
    RainDrop& d = m_pDrops[nIndex];
    if (d.fLife < 0.0f) return;
    d.fLife -= dt;
    d.vPrevious = d.vPosition;
    d.vPosition = d.vPosition.Add(d.vVelocity.Scale(dt));
    CSceneHirerachyTree* pTree = g_pSceneTree;
    if (pTree == nullptr) return;
    // Tests the whole path of this step, not just its end, so a sheet moving about 12 units in a
    // 16 ms frame cannot jump through a thin surface.
    pTree->RayTrace(d.vPrevious, d.vPosition, CSceneHirerachyTree::kRayTriangle);
    if (!pTree->m_bHit) return;
    d.fLife = -1.0f;
    d.vPrevious = CVector3();
    d.vPosition = CVector3();
    // With no free splash slot the index is -1 and StartSplash drops the splash; the sheet still
    // dies.
    StartSplash(pTree->m_vHitPoint.Add(pTree->m_vHitNormal.Scale(kRainSplashLift)), FindFreeSplash());
}

int CRain::FindFreeSplash() const {
    for (int i = 0; i < m_nCount; ++i)
        if (!(m_pSplashes[i].fLife > 0.0f)) return i;
    return -1;
}

void CRain::StartSplash(const CVector3& vPosition, int nIndex) {
    if (nIndex < 0 || nIndex >= m_nCount) return;
    RainSplash& s = m_pSplashes[nIndex];
    s.fLife = kRainSplashLife;
    s.vPosition = vPosition;
    s.fSize = RainUnit() * 4.4f + 5.5f;
    s.fGrowth = (RainUnit() - 0.5f) * 40.0f + 80.0f;
    s.nQuarter = kv_rand() % 4;
}

void CRain::Update(float dt, const CVector3& vEye, const CVector3& vView) {
    m_fSpawnTimer += dt;
    // Discards the backlog after a stall. At 800 sheets this also limits one frame to 711 spawns
    // (0.4 / 0.0005625).
    if (m_fSpawnTimer > kRainLongFrame) m_fSpawnTimer = 0.0f;
    while (m_nCount > 0 && m_fSpawnTimer >= m_fSpawnInterval) {
        m_fSpawnTimer -= m_fSpawnInterval;
        // The time left in the timer is how long ago this sheet was due, which spreads sheets of
        // one frame along their fall. A timer of 0.002 s gives head starts of 0.0014375, 0.000875
        // and 0.0003125 s.
        SpawnDrop(ChooseDrop(), vEye, m_fSpawnTimer);
    }
    for (int i = 0; i < m_nCount; ++i) {
        MoveDrop(i, dt);
        BuildSheet(i, vView);
    }
    BuildSplashes(dt, vView);
}

void CRain::BuildSheet(int nIndex, const CVector3& vView) {
    SpriteVertex* v = &m_pSheetVertices[static_cast<std::size_t>(nIndex) * kRainVerticesPerQuad];
    const RainDrop& d = m_pDrops[nIndex];
    const float s = std::sqrt(d.vVelocity.LengthSq());
    // Render draws the sheet array by slot without skipping dead ones, so a dead sheet must be
    // overwritten with six equal points, which cover no pixels. The speed test also guards the
    // division below.
    if (!(d.fLife > 0.0f) || !(s > 0.0f)) {
        for (int k = 0; k < kRainVerticesPerQuad; ++k) v[k].Set(CVector3(), 0xFFFFFFFFu, 0.0f, 0.0f);
        return;
    }
    const CVector3 dir = d.vVelocity.Scale(1.0f / s);
    const float fLength = kRainSheetLength * s;
    const CVector3 tail = d.vPosition.Subtract(dir.Scale(fLength));
    // Turns the sheet about its fall line towards the viewer. Its width shrinks to nothing when
    // the view runs along the fall.
    const CVector3 side = dir.Cross(vView).Scale(fLength * 0.5f);
    const CVector3 headLeft = d.vPosition.Subtract(side), headRight = d.vPosition.Add(side);
    const CVector3 tailLeft = tail.Subtract(side), tailRight = tail.Add(side);
    // The two triangles share the tailLeft to headRight edge but wind in opposite directions, so
    // face culling would drop half of each sheet.
    v[0].Set(headLeft, 0xFFFFFFFFu, 0.0f, 0.0f);
    v[1].Set(tailLeft, 0xFFFFFFFFu, 0.0f, 1.0f);
    v[2].Set(headRight, 0xFFFFFFFFu, 1.0f, 0.0f);
    v[3].Set(tailLeft, 0xFFFFFFFFu, 0.0f, 1.0f);
    v[4].Set(headRight, 0xFFFFFFFFu, 1.0f, 0.0f);
    v[5].Set(tailRight, 0xFFFFFFFFu, 1.0f, 1.0f);
}

void CRain::BuildSplashes(float dt, const CVector3& vView) {
    m_nSplashTriangles = 0;
    const CVector3 right(vView.z, 0.0f, -vView.x);
    for (int i = 0; i < m_nCount; ++i) {
        RainSplash& s = m_pSplashes[i];
        if (!(s.fLife > 0.0f)) continue;
        // Taken before the life is reduced, so a new splash shows at full brightness for its first
        // frame and an expiring one is still drawn once more.
        const float fFade = s.fLife >= kRainSplashLife ? 1.0f : s.fLife * kRainSplashFade;
        s.fLife -= dt;
        s.fSize += dt * s.fGrowth;
        const float h = s.fSize * 0.5f;
        const std::uint32_t dwColour = RainGrey(fFade);
        const float u0 = 0.5f * static_cast<float>(s.nQuarter % 2);
        const float v0 = 0.5f * static_cast<float>(s.nQuarter / 2);
        const CVector3 bottomLeft = s.vPosition.Subtract(right.Scale(h));
        const CVector3 bottomRight = s.vPosition.Add(right.Scale(h));
        const CVector3 up(0.0f, s.fSize, 0.0f);
        const CVector3 topLeft = bottomLeft.Add(up), topRight = bottomRight.Add(up);
        // Live splashes are packed from the front, unlike the sheets, so Render can draw just the
        // first m_nSplashTriangles triangles.
        SpriteVertex* v = &m_pSplashVertices[static_cast<std::size_t>(m_nSplashTriangles / 2) * kRainVerticesPerQuad];
        v[0].Set(topLeft, dwColour, u0, v0 + 0.5f);
        v[1].Set(bottomLeft, dwColour, u0, v0);
        v[2].Set(topRight, dwColour, u0 + 0.5f, v0 + 0.5f);
        v[3].Set(bottomLeft, dwColour, u0, v0);
        v[4].Set(topRight, dwColour, u0 + 0.5f, v0 + 0.5f);
        v[5].Set(bottomRight, dwColour, u0 + 0.5f, v0);
        m_nSplashTriangles += 2;
    }
}

int CRain::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_nCount == 0) return 0;
    CRenderer& r = *pRenderer;
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetVertexShader(kRainVertexFvf);
    // An odd count gives the extra sheet to the second half: 5 splits into 2 and 3. A single sheet
    // leaves the first half empty.
    const int nFirstHalf = m_nCount / 2;
    const int nSecondHalf = m_nCount - nFirstHalf;
    if (nFirstHalf > 0) {
        (void)r.SetTexture(0, m_pSheetA);
        (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(nFirstHalf * 2), m_pSheetVertices.get(),
                                sizeof(SpriteVertex));
    }
    (void)r.SetTexture(0, m_pSheetB);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(nSecondHalf * 2),
                            &m_pSheetVertices[static_cast<std::size_t>(nFirstHalf) * kRainVerticesPerQuad],
                            sizeof(SpriteVertex));
    (void)r.SetRenderState(D3DRS_ZBIAS, kRainSplashDepthBias);
    (void)r.SetTexture(0, m_pSplashTexture);
    if (m_nSplashTriangles > 0)
        (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_nSplashTriangles), m_pSplashVertices.get(),
                                sizeof(SpriteVertex));
    (void)r.SetRenderState(D3DRS_ZBIAS, 0);
    return m_nCount * 2;
}
