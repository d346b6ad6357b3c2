// The drops on the glass in front of the eye.
#include "render/water/ScreenRain.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"

namespace {

constexpr int kScreenRainTextureFolder = 2;
constexpr int kScreenRainVertices = 6;
constexpr float kScreenRainFadeTime = 0.25f;

// With kv_rand() in 0..32767 this is a fraction from 0 to 1, both ends included.
float ScreenRainUnit() {
    return static_cast<float>(kv_rand()) * (1.0f / 32767.0f);
}

// The spread of a spawn delay and of a drop's life: 1 +- 0.175.
float ScreenRainSpread() {
    return (ScreenRainUnit() - 0.5f) * 0.35f + 1.0f;
}

}  // namespace

// The interval is the drop life shared among the drops: 30 drops give 1.5 / 30 = 0.05 s, about
// enough to replace each one as it dies. With no drops it stays at 1.5, since a zero delay would
// keep the loop in Update from ending. The later initialisers read m_nCount, so it must stay
// declared before them.
CScreenRain::CScreenRain(int nCount)
    : m_nCount(nCount > 0 ? nCount : 0),
      m_fSpawnInterval(m_nCount > 0 ? kScreenRainLife / static_cast<float>(m_nCount) : kScreenRainLife),
      m_pDrops(new ScreenRainDrop[static_cast<std::size_t>(m_nCount)]),
      m_pVertices(new ScreenVertex[static_cast<std::size_t>(m_nCount) * kScreenRainVertices]) {
    m_fNextSpawnDelay = ScreenRainSpread() * m_fSpawnInterval;
}

void CScreenRain::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pRenderer != nullptr)
        SetScreenSize(pRenderer->m_d3dsdBackBuffer.Width, pRenderer->m_d3dsdBackBuffer.Height);
    if (pTextures == nullptr) return;
    SetCurrentDataFolder(kScreenRainTextureFolder);
    const int nIndex = pTextures->LoadTexture(pRenderer, "Sprite\\OnFrontGlass_Rain.dds");
    m_pTexture = nIndex >= 0 ? pTextures->GetTexture(nIndex) : nullptr;
}

void CScreenRain::SetScreenSize(std::uint32_t nWidth, std::uint32_t nHeight) {
    m_nScreenWidth = nWidth;
    m_nScreenHeight = nHeight;
    m_fWidthHundredth = static_cast<float>(nWidth) / 100.0f;
    m_fHeightHundredth = static_cast<float>(nHeight) / 100.0f;
}

int CScreenRain::FindFreeDrop() const {
    // The same test of life as in Update and BuildVertices, so a slot becomes reusable exactly
    // when it is no longer moved or drawn.
    for (int i = 0; i < m_nCount; ++i)
        if (!(m_pDrops[i].fLife > 0.0f)) return i;
    return -1;
}

void CScreenRain::SpawnDrop(int nIndex) {
    // FindFreeDrop's -1 ends here when every slot is in use: the spawn is skipped and no living
    // drop is overwritten.
    if (nIndex < 0 || nIndex >= m_nCount) return;
    ScreenRainDrop& d = m_pDrops[nIndex];
    d.fLife = ScreenRainSpread() * kScreenRainLife;
    d.x = static_cast<float>(static_cast<int>(ScreenRainUnit() * 100.0f));
    d.y = static_cast<float>(static_cast<int>(ScreenRainUnit() * 100.0f));
    d.fSpeedX = (ScreenRainUnit() - 0.5f) * 0.1f;
    d.fSpeedY = (ScreenRainUnit() - 0.5f) * 0.1f + 1.0f;
    // The lower half of the range is cut to 0, so about half of the drops stand still. A draw of
    // 0.75 gives g = 0.25 and a factor of 5, about 5 hundredths of the screen per second
    // downwards.
    float g = ScreenRainUnit() - 0.5f;
    if (g < 0.0f) g = 0.0f;
    d.fSpeedX *= 20.0f * g;
    d.fSpeedY *= 20.0f * g;
    d.fWidth = ScreenRainUnit() * 9.0f + 15.5f;
    d.fHeight = d.fWidth;
    d.nQuarter = kv_rand() % 4;
}

std::uint32_t CScreenRain::DropAlpha(float fLife) {
    if (!(fLife > 0.0f)) return 0u;
    // A life of 0.125 s gives 0.5, which truncates to alpha 127.
    const float fAlpha = fLife >= kScreenRainFadeTime ? 1.0f : 4.0f * fLife;
    return static_cast<std::uint32_t>(fAlpha * 255.0f) & 0xFFu;
}

void CScreenRain::Update(float dt, const CVector3& vEye) {
    m_fSpawnTimer += dt;
    bool bSkyOpen = true;
    if (CSceneHirerachyTree* pTree = g_pSceneTree) {
        pTree->RayTrace(vEye, vEye.Add(CVector3(0.0f, kScreenRainSkyReach, 0.0f)), CSceneHirerachyTree::kRayTriangle);
        bSkyOpen = !pTree->m_bHit;
    }
    // A long step can owe several spawns: with a timer of 0.12 and delays of 0.05, two drops spawn
    // and 0.02 is carried over. The timer also runs down under a roof, so no backlog bursts out
    // when the sky opens.
    if (m_fSpawnTimer > m_fNextSpawnDelay) {
        do {
            m_fSpawnTimer -= m_fNextSpawnDelay;
            if (bSkyOpen) SpawnDrop(FindFreeDrop());
            m_fNextSpawnDelay = ScreenRainSpread() * m_fSpawnInterval;
        } while (m_fNextSpawnDelay < m_fSpawnTimer);
    }
    for (int i = 0; i < m_nCount; ++i) {
        ScreenRainDrop& d = m_pDrops[i];
        if (!(d.fLife > 0.0f)) continue;
        d.fLife -= dt;
        d.x += d.fSpeedX * dt;
        d.y += d.fSpeedY * dt;
        d.fHeight += dt * d.fWidth * 0.5f;
    }
    BuildVertices();
}

void CScreenRain::BuildVertices() {
    // The count doubles as the write position: two triangles per living drop, so half of it is the
    // next free quad. Living drops are packed without gaps, and the array has room for all of
    // them.
    m_nTriangles = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const ScreenRainDrop& d = m_pDrops[i];
        if (!(d.fLife > 0.0f)) continue;
        const std::uint32_t dwColour = DropAlpha(d.fLife) << 24 | 0x00FFFFFFu;
        // The position is in hundredths of the back buffer, not of the drop's own width.
        const float x0 = d.x * m_fWidthHundredth, y0 = d.y * m_fHeightHundredth;
        const float x1 = x0 + d.fWidth, y1 = y0 + d.fHeight;
        const float u0 = 0.5f * static_cast<float>(d.nQuarter % 2);
        const float v0 = 0.5f * static_cast<float>(d.nQuarter / 2);
        ScreenVertex* v = &m_pVertices[static_cast<std::size_t>(m_nTriangles / 2) * kScreenRainVertices];
        // The top edge takes the larger v, so the quarter is drawn flipped vertically. The two
        // triangles wind in opposite directions, so the full quad needs culling off.
        v[0].Set(x0, y0, 1.0f, 1.0f, dwColour, u0, v0 + 0.5f);
        v[1].Set(x0, y1, 1.0f, 1.0f, dwColour, u0, v0);
        v[2].Set(x1, y0, 1.0f, 1.0f, dwColour, u0 + 0.5f, v0 + 0.5f);
        v[3].Set(x0, y1, 1.0f, 1.0f, dwColour, u0, v0);
        v[4].Set(x1, y0, 1.0f, 1.0f, dwColour, u0 + 0.5f, v0 + 0.5f);
        v[5].Set(x1, y1, 1.0f, 1.0f, dwColour, u0 + 0.5f, v0);
        m_nTriangles += 2;
    }
}

int CScreenRain::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_nTriangles == 0) return 0;
    CRenderer& r = *pRenderer;
    (void)r.SetTexture(0, m_pTexture);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetVertexShader(kScreenVertexFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_nTriangles), m_pVertices.get(),
                            kScreenVertexStride);
    return m_nTriangles;
}
