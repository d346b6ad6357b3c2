// Real pixels (gl backend on llvmpipe, offscreen SDL): UI::DrawSprite cuts a 4 x 4 checker cell out
// of an atlas and, point-sampled, puts each texel on exactly the pixels it should cover, 1:1 at an
// integer position and doubled when scaled, and bilinear filtering at 1:1 still meets every
// texel centre (the half-pixel shift); the colour argument tints the texels.
#include "ui/sprite/Sprite.h"

#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>

#include <cstdint>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/services/GameRenderer.h"

namespace {

CRenderer* g_pSpriteTestRenderer = nullptr;

constexpr UINT kSpriteFrameSize = 64;
constexpr UINT kSpriteAtlasSide = 8;
constexpr std::uint32_t kSpriteClear = 0xFF000000u;
constexpr std::uint32_t kSpriteFiller = 0xFF00FF00u;  // atlas texels outside the cell
constexpr std::uint32_t kSpriteLight = 0xFFFFFFFFu;
constexpr std::uint32_t kSpriteDark = 0xFF0000FFu;

// The cell at atlas texels (4, 4) to (7, 7): a checker of white and blue, white at its top left.
std::uint32_t CellTexel(int nColumn, int nRow) {
    return ((nColumn + nRow) % 2 == 0) ? kSpriteLight : kSpriteDark;
}

class SpritePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvSpritePixelTest", kSpriteFrameSize, D3DFMT_UNKNOWN));
        g_pSpriteTestRenderer = &m_renderer;
        ASSERT_EQ(m_renderer.CreateTexture(kSpriteAtlasSide, kSpriteAtlasSide, 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, &m_atlas),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_atlas.LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < kSpriteAtlasSide; ++y) {
            auto* pRow = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kSpriteAtlasSide; ++x)
                pRow[x] = (x >= 4 && y >= 4) ? CellTexel(static_cast<int>(x) - 4, static_cast<int>(y) - 4)
                                             : kSpriteFiller;
        }
        ASSERT_EQ(m_atlas.UnlockRect(0), D3D_OK);
    }
    void TearDown() override {
        g_pSpriteTestRenderer = nullptr;
        m_atlas.Attach(nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }

    // A black frame with the atlas bound point-sampled, no depth, no blending, default culling.
    void BeginFrame() {
        ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kSpriteClear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        (void)m_renderer.SetTexture(0, &m_atlas);
        texture_test::PointSampledModulate(m_renderer);
    }
    std::vector<std::uint32_t> EndFrame() {
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        (void)m_renderer.SetTexture(0, nullptr);
        return m_gl.ReadFrame(m_renderer);
    }
    static std::uint32_t Pixel(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kSpriteFrameSize + static_cast<std::size_t>(x)) | 0xFF000000u;
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTexture m_atlas;
};

struct SpritePlacement {
    const char* szName;
    int nX, nY;  // top left pixel
    int nScale;    // pixels per texel
    bool bLinear;  // bilinear filtering: exact texels only where texel centres meet pixel centres
};

TEST_F(SpritePixelTest, CheckerCellLandsOnExactlyItsPixels) {
    const SpritePlacement cases[] = {
        {"1:1 at (10, 12)", 10, 12, 1, false},
        {"doubled at (30, 20)", 30, 20, 2, false},
        {"tripled at (5, 40)", 5, 40, 3, false},
        {"1:1 at (40, 44), bilinear", 40, 44, 1, true},
    };
    for (const SpritePlacement& c : cases) {
        SCOPED_TRACE(c.szName);
        ASSERT_NO_FATAL_FAILURE(BeginFrame());
        if (c.bLinear) {
            (void)m_renderer.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
            (void)m_renderer.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        }
        const float fSide = 4.0f * static_cast<float>(c.nScale);
        UI::DrawSprite(static_cast<float>(c.nX), static_cast<float>(c.nY), fSide, fSide, 4.0f, 4.0f, 4.0f, 4.0f,
                       kSpriteAtlasSide, kSpriteAtlasSide, -1);
        const std::vector<std::uint32_t> px = EndFrame();
        ASSERT_EQ(px.size(), kSpriteFrameSize * kSpriteFrameSize);
        const int nSide = 4 * c.nScale;
        // Every pixel of the cell's square and a one-pixel ring around it.
        for (int y = c.nY - 1; y <= c.nY + nSide; ++y) {
            for (int x = c.nX - 1; x <= c.nX + nSide; ++x) {
                const bool bInside = x >= c.nX && x < c.nX + nSide && y >= c.nY && y < c.nY + nSide;
                const std::uint32_t expected =
                    bInside ? CellTexel((x - c.nX) / c.nScale, (y - c.nY) / c.nScale) : kSpriteClear;
                ASSERT_EQ(Pixel(px, x, y), expected) << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(SpritePixelTest, ColourTintsTheTexels) {
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    // Red tint: white texels turn red, blue ones black.
    UI::DrawSprite(8.0f, 8.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, kSpriteAtlasSide, kSpriteAtlasSide,
                   static_cast<int>(0xFFFF0000u));
    const std::vector<std::uint32_t> px = EndFrame();
    ASSERT_EQ(px.size(), kSpriteFrameSize * kSpriteFrameSize);
    EXPECT_EQ(Pixel(px, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(Pixel(px, 9, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(px, 9, 9), 0xFFFF0000u);
}

TEST_F(SpritePixelTest, NothingWithoutRendererOrAtlasSize) {
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    UI::DrawSprite(8.0f, 8.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 0, kSpriteAtlasSide, -1);
    g_pSpriteTestRenderer = nullptr;
    UI::DrawSprite(20.0f, 8.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, kSpriteAtlasSide, kSpriteAtlasSide, -1);
    g_pSpriteTestRenderer = &m_renderer;
    const std::vector<std::uint32_t> px = EndFrame();
    ASSERT_EQ(px.size(), kSpriteFrameSize * kSpriteFrameSize);
    for (std::uint32_t p : px) ASSERT_EQ(p | 0xFF000000u, kSpriteClear);
}

}  // namespace

CRenderer* GetGameRenderer() {
    return g_pSpriteTestRenderer;
}
