// The rendered-text cache on the recording device: one entry and one upload per string and font,
// bands and pages filled in order, pages reused and the ring grown, only dirty rows uploaded, and
// strings drawn as one quad per band on one line, clipped by the rectangle.
#include "ui/font/GUITextCache.h"

#include "ui/font/GUIFontData.h"
#include "ui/font/tests/FontFileFixture.h"

#include <kv/testing/TempInstallTree.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"

namespace {

using font_test::FontFileBytes;
using font_test::TestGlyph;

constexpr int kCacheGlyphHeight = 20;  // bands of 21 rows: 24 bands to a page
constexpr int kCacheBand = kCacheGlyphHeight + 1;

struct TextVertexView {
    float x, y, z, rhw;
    DWORD color;
    float tu, tv;
};

class TextCacheTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        // Capitals 100 pixels wide (five to a band), small letters 10, all 20 high, coverage 3 and 1.
        std::vector<TestGlyph> glyphs;
        for (char c = 'A'; c <= 'Z'; ++c) glyphs.push_back({static_cast<uint16_t>(c), 100, kCacheGlyphHeight, 3});
        for (char c = 'a'; c <= 'z'; ++c) glyphs.push_back({static_cast<uint16_t>(c), 10, kCacheGlyphHeight, 1});
        ASSERT_TRUE(m_tree.WriteFile("Data/wide.fnt", FontFileBytes(glyphs)));
        for (CGUIFontData* font : {&m_font, &m_otherFont})
            ASSERT_EQ(font->Load(m_tree.NativePath("Data/wide.fnt").c_str(), "Dodum", 13, 1), 1);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        m_cache.Clear();
        texture_test::RecordRendererTest::TearDown();
    }

    // The 16-bit texel of a page texture; 0xDEAD when the page has no texture.
    uint16_t Texel(int page, int x, int y) {
        auto* tex = static_cast<CTexture*>(m_cache.GetTextureManager()->GetTexture(m_cache.GetPageTexture(page)));
        if (!tex) return 0xDEAD;
        D3DLOCKED_RECT locked{};
        if (FAILED(tex->LockRect(0, &locked, nullptr, 0))) return 0xDEAD;
        const uint16_t v = reinterpret_cast<const uint16_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x];
        (void)tex->UnlockRect(0);
        return v;
    }
    // Overwrites rows of a page texture with a marker.
    void Scribble(int page, int first, int last) {
        auto* tex = static_cast<CTexture*>(m_cache.GetTextureManager()->GetTexture(m_cache.GetPageTexture(page)));
        ASSERT_NE(tex, nullptr);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < CGUITextCache::kPageSize; ++x)
                reinterpret_cast<uint16_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0x1234;
        ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    }
    // The four vertices of draw k.
    std::vector<TextVertexView> Quad(size_t k) {
        const auto& draw = m_pLog->Draw(k);
        std::vector<TextVertexView> v(draw.upVertices.size() / sizeof(TextVertexView));
        std::memcpy(v.data(), draw.upVertices.data(), v.size() * sizeof(TextVertexView));
        return v;
    }

    platform::testing::TempInstallTree m_tree;
    CGUIFontData m_font{nullptr};
    CGUIFontData m_otherFont{nullptr};
    CGUITextCache m_cache{&m_renderer, 3};
};

TEST_F(TextCacheTest, TheSameTextIsOneEntryAndOneUploadPerFont) {
    CGUITextEntry* ab = m_cache.FindOrAdd("AB", &m_font);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(m_cache.FindOrAdd("AB", &m_font), ab);
    CGUITextEntry* other = m_cache.FindOrAdd("AB", &m_otherFont);
    EXPECT_NE(other, ab);
    EXPECT_EQ(m_cache.GetEntryCount(), 2);
    EXPECT_EQ(ab->x, 0u);
    EXPECT_EQ(ab->nWidth, 200);
    EXPECT_EQ(ab->nHeight, static_cast<uint32_t>(kCacheGlyphHeight));
    EXPECT_EQ(other->x, 201u) << "one empty column between strings";
    EXPECT_EQ(m_cache.GetPageTexture(0), -1) << "nothing is uploaded before the batch ends";

    m_cache.EndFrame();
    EXPECT_EQ(Texel(0, 0, 0), 0xFFFF);              // coverage 3: alpha 15, white
    EXPECT_EQ(Texel(0, 200, 0), 0x0FFF);            // the gap: alpha 0
    EXPECT_EQ(Texel(0, 0, kCacheGlyphHeight), 0x0FFF);  // the band's empty row

    // Asking again uploads nothing: what a second upload would overwrite stays.
    Scribble(0, 0, kCacheBand - 1);
    EXPECT_EQ(m_cache.FindOrAdd("AB", &m_font), ab);
    m_cache.EndFrame();
    EXPECT_EQ(Texel(0, 0, 0), 0x1234);
}

TEST_F(TextCacheTest, OnlyTheRowsWrittenSinceTheLastUploadAreUploaded) {
    (void)m_cache.FindOrAdd("ABCDEF", &m_font);  // bands 0 and 1
    m_cache.EndFrame();
    Scribble(0, 0, 200);
    (void)m_cache.FindOrAdd("a", &m_font);  // continues band 1 after "F"
    m_cache.EndFrame();
    EXPECT_EQ(Texel(0, 0, 0), 0x1234) << "band 0 was not written again";
    EXPECT_EQ(Texel(0, 0, kCacheBand), 0xFFFF) << "band 1 was uploaded again";
    EXPECT_EQ(Texel(0, 102, kCacheBand), 0x4FFF) << "the small letter: coverage 1 is alpha 4";
    EXPECT_EQ(Texel(0, 0, 2 * kCacheBand), 0x1234) << "below the dirty rows nothing was locked";
}

TEST_F(TextCacheTest, AStringContinuesInTheNextBandAndPageAndDrawsAsOneLine) {
    CGUITextEntry* seven = m_cache.FindOrAdd("ABCDEFG", &m_font);
    EXPECT_EQ(seven->nWidth, 700);
    std::string longText(130, 'A');  // 24 bands of five, then two more letters on the next page
    CGUITextEntry* wrapped = m_cache.FindOrAdd(longText.c_str(), &m_font);
    m_cache.EndFrame();
    EXPECT_GE(m_cache.GetPageTexture(1), 0) << "the string reached page 1";

    const size_t before = m_pLog->DrawCount();
    m_cache.DrawEntry(CRectangle(10, 20, 1000, 100), 1.0f, 0.5f, 0, 0xFF00FF00, 0, seven);
    ASSERT_EQ(m_pLog->DrawCount(), before + 2);
    const auto first = Quad(before);
    const auto second = Quad(before + 1);
    EXPECT_FLOAT_EQ(first[0].x, 9.5f);
    EXPECT_FLOAT_EQ(first[1].x, 509.5f);
    EXPECT_FLOAT_EQ(second[0].x, 509.5f);
    EXPECT_FLOAT_EQ(second[1].x, 709.5f);
    for (const auto* q : {&first, &second}) {
        EXPECT_FLOAT_EQ((*q)[0].y, 19.5f);
        EXPECT_FLOAT_EQ((*q)[2].y, 39.5f);
        EXPECT_EQ((*q)[0].color, 0xFF00FF00u);
        EXPECT_FLOAT_EQ((*q)[0].z, 0.5f);
        EXPECT_FLOAT_EQ((*q)[0].rhw, 1.0f);
    }
    EXPECT_FLOAT_EQ(first[1].tu, 500.0f / 512.0f);
    EXPECT_FLOAT_EQ(second[0].tu, 0.0f);
    EXPECT_FLOAT_EQ(second[0].tv, static_cast<float>(kCacheBand) / 512.0f);
    EXPECT_EQ(m_pLog->Draw(before).type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(m_pLog->ShadersAtDraw(before)[0], 0x144u);

    const size_t wrapStart = m_pLog->DrawCount();
    m_cache.DrawEntry(CRectangle(0, 0, 20000, 100), 1.0f, 0.0f, 0, 0xFFFFFFFF, 0, wrapped);
    const size_t pieces = m_pLog->DrawCount() - wrapStart;
    ASSERT_GE(pieces, 26u);
    const auto* page1 = m_cache.GetTextureManager()->GetTexture(m_cache.GetPageTexture(1))->m_pTexture;
    EXPECT_EQ(m_pLog->TexturesAtDraw(m_pLog->DrawCount() - 1)[0], page1);
    for (size_t k = wrapStart; k < m_pLog->DrawCount(); ++k)
        if (m_pLog->TexturesAtDraw(k)[0] == page1) {
            EXPECT_FLOAT_EQ(Quad(k)[0].tv, 0.0f) << "the next page starts at row 0";
            break;
        }
    EXPECT_FLOAT_EQ(Quad(m_pLog->DrawCount() - 1)[2].x, 12999.5f) << "all pieces side by side";
}

TEST_F(TextCacheTest, AReusedPageKeepsTheBatchsStringsAndForgetsTheOthers) {
    const std::string fill(120, 'C');  // a page of bands
    CGUITextEntry* kept = m_cache.FindOrAdd("AAAAA", &m_font);
    (void)m_cache.FindOrAdd("b", &m_font);   // page 0 too
    (void)m_cache.FindOrAdd(fill.c_str(), &m_font);  // from page 0 into page 1
    m_cache.EndFrame();
    ASSERT_EQ(kept->nPage, 0);
    ASSERT_EQ(kept->x, 0u);
    ASSERT_EQ(m_cache.GetEntryCount(), 3);

    // The next batch asks for "AAAAA" again and fills the ring until page 0 is reused: "AAAAA" is
    // laid out again, in place; "b" and the first filler, not asked for, are forgotten.
    EXPECT_EQ(m_cache.FindOrAdd("AAAAA", &m_font), kept);
    (void)m_cache.FindOrAdd(std::string(120, 'D').c_str(), &m_font);
    (void)m_cache.FindOrAdd(std::string(120, 'E').c_str(), &m_font);
    EXPECT_EQ(m_cache.GetRingSize(), 3);
    EXPECT_EQ(m_cache.GetEntryCount(), 3);
    EXPECT_EQ(m_cache.FindOrAdd("AAAAA", &m_font), kept) << "the entry stayed cached";
    EXPECT_EQ(kept->nPage, 0);
    EXPECT_NE(kept->x, 0u) << "it was laid out again after the string that reused its page";
    (void)m_cache.FindOrAdd("b", &m_font);
    EXPECT_EQ(m_cache.GetEntryCount(), 4) << "the forgotten string is rendered again";
}

TEST_F(TextCacheTest, ABatchLargerThanTheRingAddsAPageAndRebuilds) {
    std::vector<CGUITextEntry*> strings;
    for (char c : {'A', 'B', 'C', 'D'}) strings.push_back(m_cache.FindOrAdd(std::string(120, c).c_str(), &m_font));
    EXPECT_EQ(m_cache.GetRingSize(), 4);
    EXPECT_EQ(m_cache.GetEntryCount(), 4);
    m_cache.EndFrame();
    for (int page = 0; page < 4; ++page) EXPECT_GE(m_cache.GetPageTexture(page), 0) << page;
    // Each string ends on a page of its own.
    std::vector<const IDirect3DBaseTexture8*> lastPages;
    for (CGUITextEntry* e : strings) {
        m_cache.DrawEntry(CRectangle(0, 0, 20000, 100), 1.0f, 0.0f, 0, 0xFFFFFFFF, 0, e);
        const auto* t = m_pLog->TexturesAtDraw(m_pLog->DrawCount() - 1)[0];
        for (const auto* seen : lastPages) EXPECT_NE(seen, t);
        lastPages.push_back(t);
    }
    m_cache.Clear();
    EXPECT_EQ(m_cache.GetRingSize(), 3);
    EXPECT_EQ(m_cache.GetEntryCount(), 0);
    EXPECT_EQ(m_cache.GetTextureManager()->GetCount(), 0);
}

TEST_F(TextCacheTest, ClippingShowsTheChosenPartAndStopsPastTheRightEdge) {
    CGUITextEntry* e = m_cache.FindOrAdd("AB", &m_font);  // 200 x 20 at texels (0, 0)
    m_cache.EndFrame();
    struct Row {
        const char* name;
        CRectangle rect;
        DWORD format;
        float x1, y2, tu0, tu1, tv0, tv1;
    };
    const Row rows[] = {
        {"cut right, left part", CRectangle(0, 0, 150, 100), 0, 149.5f, 19.5f, 0.0f, 150.0f / 512, 0.0f, 20.0f / 512},
        {"cut right, end shown", CRectangle(0, 0, 150, 100), 0x10, 149.5f, 19.5f, 50.0f / 512, 200.0f / 512, 0.0f,
         20.0f / 512},
        {"cut bottom, top part", CRectangle(0, 0, 500, 5), 0, 199.5f, 4.5f, 0.0f, 200.0f / 512, 0.0f, 5.0f / 512},
        {"cut bottom, bottom shown", CRectangle(0, 0, 500, 5), 0x80, 199.5f, 4.5f, 0.0f, 200.0f / 512, 15.0f / 512,
         20.0f / 512},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t k = m_pLog->DrawCount();
        m_cache.DrawEntry(row.rect, 1.0f, 0.0f, row.format, 0xFFFFFFFF, 0, e);
        ASSERT_EQ(m_pLog->DrawCount(), k + 1);
        const auto q = Quad(k);
        EXPECT_FLOAT_EQ(q[1].x, row.x1);
        EXPECT_FLOAT_EQ(q[2].y, row.y2);
        EXPECT_NEAR(q[0].tu, row.tu0, 1e-6);
        EXPECT_NEAR(q[1].tu, row.tu1, 1e-6);
        EXPECT_NEAR(q[0].tv, row.tv0, 1e-6);
        EXPECT_NEAR(q[2].tv, row.tv1, 1e-6);
    }

    // A two-band string whose first piece already passes the right edge draws no second piece.
    CGUITextEntry* seven = m_cache.FindOrAdd("ABCDEFG", &m_font);
    m_cache.EndFrame();
    size_t k = m_pLog->DrawCount();
    m_cache.DrawEntry(CRectangle(0, 0, 250, 100), 1.0f, 0.0f, 0, 0xFFFFFFFF, 0, seven);
    EXPECT_EQ(m_pLog->DrawCount(), k + 1);

    // The shadow box: first untextured in the shadow colour, then the text.
    k = m_pLog->DrawCount();
    m_cache.DrawEntry(CRectangle(0, 0, 500, 100), 1.0f, 0.0f, 0x100, 0xFFFFFFFF, 0x80000000, e);
    ASSERT_EQ(m_pLog->DrawCount(), k + 2);
    EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], nullptr);
    EXPECT_EQ(Quad(k)[0].color, 0x80000000u);
    EXPECT_NE(m_pLog->TexturesAtDraw(k + 1)[0], nullptr);
}

TEST_F(TextCacheTest, ASystemGlyphTallerThanTheFontStaysInsideItsBand) {
    std::vector<TestGlyph> tiny = {{'a', 3, 4, 3}};
    ASSERT_TRUE(m_tree.WriteFile("Data/tiny.fnt", FontFileBytes(tiny)));
    CGUIFontData small(nullptr);
    ASSERT_EQ(small.Load(m_tree.NativePath("Data/tiny.fnt").c_str(), "Dodum", 16, 1), 1);
    // '#' is not in the file: drawn through the system font, 16 high, into bands of 5 rows.
    CGUITextEntry* e = m_cache.FindOrAdd("a#a", &small);
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->nWidth, 6);
    const BYTE* staging = m_cache.GetStaging();
    for (int y = 4; y < 40; ++y)
        for (int x = 0; x < e->nWidth; ++x)
            ASSERT_EQ(staging[y * CGUITextCache::kPageSize + x], 0) << x << "," << y;
    // Many such strings fill bands down to the page's last rows without writing past them.
    for (int i = 0; i < 2000; ++i) (void)m_cache.FindOrAdd(("#" + std::to_string(i)).c_str(), &small);
    m_cache.EndFrame();
    EXPECT_EQ(m_cache.GetEntryCount(), 2001);
}

}  // namespace
