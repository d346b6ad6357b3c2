/*
 * Renders strings into a staging bitmap, uploads it to a ring of page textures and draws each
 * string back as quads. FindOrAdd returns a cached string or lays out a new one at the cursor;
 * when a page fills up, it is uploaded, the ring moves on and the strings on the reused page are
 * dropped or laid out again. EndFrame uploads the remaining rows and starts the next batch, so a
 * new string must be drawn after it. An entry pointer holds through its batch; a later FindOrAdd
 * may erase the entry. DrawEntry stores no glyph positions but repeats the layout's arithmetic, so
 * the two must change together.
 */
#include "ui/font/GUITextCache.h"

#include <kv/d3d8/D3D8.h>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "ui/font/GUIFontData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPage = CGUITextCache::kPageSize;
constexpr DWORD kTextVertexFormat = 0x144;  // XYZRHW | DIFFUSE | TEX1
constexpr int kPagePool = 1;
// The alpha of the four coverage levels, of which the texel keeps the high nibble.
constexpr BYTE kCoverageAlpha[4] = {0x00, 0x40, 0xC4, 0xFF};

// The field order must match kTextVertexFormat.
struct TextVertex {
    float x, y, z, rhw;
    DWORD color;
    float tu, tv;
};

// The code of the character at p and the byte after it: a lead byte followed by a non-zero byte
// forms a two-byte code, a lead byte before the terminator stands alone.
WORD NextCode(const unsigned char*& p) {
    // Callers must stop at the terminator themselves: called there, this would step past the end
    // of the text.
    WORD code = *p++;
    if (code >= 0x80 && *p) code = static_cast<WORD>((code << 8) | *p++);
    return code;
}

}  // namespace

// At least one page, since CurrentPage divides by the ring size. Textures are made only when a
// page is first uploaded, until then its slot is -1.
CGUITextCache::CGUITextCache(CRenderer* pDevice, int nBasePages)
    : m_pageTextures(static_cast<size_t>(std::max(1, nBasePages)), -1),
      m_pTextures(std::make_unique<CTextureManager>()),
      m_nBasePages(std::max(1, nBasePages)),
      m_staging(static_cast<size_t>(kPage) * kPage, 0),
      m_pDevice(pDevice) {}

CGUITextCache::~CGUITextCache() {
    Clear();
}

int CGUITextCache::GetPageTexture(int nPage) const {
    if (nPage < 0 || nPage >= static_cast<int>(m_pageTextures.size())) return -1;
    return m_pageTextures[static_cast<size_t>(nPage)];
}

CGUITextEntry* CGUITextCache::FindOrAdd(const char* szText, CGUIFontData* pFontData) {
    KV_ASSERT_THREAD(m_thread);
    if (!szText || !pFontData) return nullptr;
    for (CGUITextEntry& e : m_entries)
        if (e.pFontData == pFontData && e.text == szText) {
            e.nLastBatch = m_nBatch;
            return &e;
        }
    CGUITextEntry& entry = m_entries.emplace_front();
    entry.text = szText;
    entry.pFontData = pFontData;
    LayoutEntry(entry);
    // May move other strings of this batch too, so an entry's position is to be read when drawing
    // and not kept from an earlier call.
    Settle();
    entry.nLastBatch = m_nBatch;
    return &entry;
}

void CGUITextCache::LayoutEntry(CGUITextEntry& entry) {
    CGUIFontData& font = *entry.pFontData;
    const int h = font.GetMaxHeight();
    entry.x = static_cast<uint32_t>(m_nCursorX);
    entry.nBandTop = static_cast<uint32_t>(m_nBandTop);
    entry.nPage = CurrentPage();
    entry.nWidth = 0;
    entry.nHeight = static_cast<uint32_t>(h);
    // Stamped before any glyph is placed: a long string can come round to its own first page, and
    // EvictPage would then erase the entry still being laid out instead of moving it to m_pending.
    entry.nLastBatch = m_nBatch;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(entry.text.c_str());
    while (*p) {
        const WORD code = NextCode(p);
        const int w = font.GetGlyphWidth(code);
        // A glyph that ends exactly at 512 still fits; at cursor 508 a width of 6 would reach 514
        // and opens a new band. The entry keeps its starting place, even if its first glyph moves
        // on.
        if (m_nCursorX + w > kPage) AllocRows(h);
        BYTE* pDest = m_staging.data() + static_cast<size_t>(m_nBandTop) * kPage + static_cast<size_t>(m_nCursorX);
        (void)font.CopyGlyph(pDest, kPage, code, kPage - m_nCursorX, kPage - m_nBandTop);
        m_nCursorX += w;
        entry.nWidth += w;
    }
    m_nDirtyEnd = std::max(m_nDirtyEnd, std::min(kPage, m_nBandTop + h + 1));
    // Leaves one empty column between strings.
    if (++m_nCursorX >= kPage) AllocRows(h);
}

void CGUITextCache::Settle() {
    for (;;) {
        // True once the batch has come back to the page it started on: with two pages and a start
        // at 0, when the counter reaches 2.
        if (m_nPageCounter - m_nPageCounterAtBatchStart >= GetRingSize()) {
            // The batch has used every page of the ring: one page more, and everything again.
            AddPage();
            Rebuild();
            continue;
        }
        // Strings can be displaced without a full lap: one cached on page 1 and requested again in
        // this batch is hit when the cursor moves from page 0 to page 1. Laying it out may
        // displace others, hence the loop.
        if (m_pending.empty()) return;
        EntryList displaced;
        displaced.swap(m_pending);
        while (!displaced.empty()) {
            m_entries.splice(m_entries.begin(), displaced, displaced.begin());
            LayoutEntry(m_entries.front());
        }
    }
}

void CGUITextCache::AllocRows(int nHeight) {
    m_nCursorX = 0;
    m_nBandTop += nHeight + 1;
    // Each band takes the font height and one empty row. With height 13 the bands start at 0, 14
    // and so on to 490; the next, at 504, would end at 518, so a new page begins.
    if (m_nBandTop + nHeight + 1 <= kPage) return;
    // Must come before the counter moves, while CurrentPage still names the finished page.
    // Uploading down to the last row also overwrites what an earlier lap left below the last band.
    UploadRows(CurrentPage(), m_nDirtyStart, kPage - 1);
    std::fill(m_staging.begin(), m_staging.end(), BYTE{0});
    ++m_nPageCounter;
    m_nBandTop = 0;
    m_nDirtyEnd = 0;
    m_nDirtyStart = 0;
    EvictPage(CurrentPage());
}

// Checking the first page of a string is enough: pages are reused in ring order, so a string
// running over from the page before went when that page was reused.
void CGUITextCache::EvictPage(int nPage) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (it->nPage == nPage) {
            // Splicing keeps the address that FindOrAdd gave out in this batch; only strings from
            // older batches are erased.
            if (it->nLastBatch == m_nBatch)
                m_pending.splice(m_pending.begin(), m_entries, it);
            else
                m_entries.erase(it);
        }
        it = next;
    }
}

void CGUITextCache::AddPage() {
    m_pageTextures.push_back(-1);
    ++m_nAddedPages;
}

// Needed after the ring grows, because the same counter then means another page: 2 is page 0 of
// two pages but page 2 of three. LayoutEntry stamps every string with the current batch, so none
// is erased on the way.
void CGUITextCache::Rebuild() {
    EntryList all;
    all.splice(all.end(), m_entries);
    all.splice(all.end(), m_pending);
    std::fill(m_staging.begin(), m_staging.end(), BYTE{0});
    m_nPageCounter = 0;
    m_nPageCounterAtBatchStart = 0;
    m_nBandTop = 0;
    m_nCursorX = 0;
    m_nDirtyEnd = 0;
    m_nDirtyStart = 0;
    while (!all.empty()) {
        m_entries.splice(m_entries.begin(), all, all.begin());
        LayoutEntry(m_entries.front());
    }
}

void CGUITextCache::EndFrame() {
    KV_ASSERT_THREAD(m_thread);
    // m_nDirtyEnd is exclusive; equal bounds mean that nothing was written since the last upload.
    if (m_nDirtyStart != m_nDirtyEnd) {
        m_nPageCounter %= GetRingSize();
        UploadRows(m_nPageCounter, m_nDirtyStart, m_nDirtyEnd - 1);
    }
    // The next string may join the current band, so its rows are uploaded again from the top;
    // staging still holds the strings already there.
    m_nDirtyStart = m_nBandTop;
    m_nDirtyEnd = m_nBandTop;
    ++m_nBatch;
    m_nPageCounterAtBatchStart = m_nPageCounter;
}

void CGUITextCache::UploadRows(int nPage, int nFirst, int nLast) {
    if (!m_pDevice || nPage < 0 || nPage >= static_cast<int>(m_pageTextures.size())) return;
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, kPage - 1);
    if (nFirst > nLast) return;
    int32_t& slot = m_pageTextures[static_cast<size_t>(nPage)];
    if (slot < 0) {
        auto pTexture = std::make_unique<CTexture>();
        if (FAILED(m_pDevice->CreateTexture(kPage, kPage, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, pTexture.get())) ||
            !pTexture->GetD3DTexture())
            return;  // these rows are lost; the next upload tries again
        char szName[32];
        std::snprintf(szName, sizeof szName, "TexHandle_%d", nPage);
        slot = m_pTextures->AddEntry(pTexture.release(), kPagePool, szName, "");
    }
    auto* pTexture = static_cast<CTexture*>(m_pTextures->GetTexture(slot));
    if (!pTexture) return;
    // The bottom of a RECT is exclusive. The locked bits start at row nFirst, which is why
    // CopyRows subtracts it.
    const RECT rows{0, nFirst, kPage, nLast + 1};
    D3DLOCKED_RECT locked{};
    if (FAILED(pTexture->LockRect(0, &locked, &rows, 0)) || !locked.pBits) return;
    CopyRows(static_cast<BYTE*>(locked.pBits), locked.Pitch, nFirst, nLast);
    (void)pTexture->UnlockRect(0);
}

void CGUITextCache::CopyRows(BYTE* pBits, int nPitch, int nFirst, int nLast) const {
    for (int y = nFirst; y <= nLast; ++y) {
        auto* pRow = reinterpret_cast<uint16_t*>(pBits + static_cast<ptrdiff_t>(y - nFirst) * nPitch);
        const BYTE* pCoverage = m_staging.data() + static_cast<size_t>(y) * kPage;
        // White with the coverage in the top four bits: levels 0 to 3 become 0x0FFF, 0x4FFF,
        // 0xCFFF and 0xFFFF, so the vertex colour can tint the text.
        for (int x = 0; x < kPage; ++x)
            pRow[x] = static_cast<uint16_t>(0x0FFF | ((kCoverageAlpha[pCoverage[x] & 3] >> 4) << 12));
    }
}

void CGUITextCache::DrawEntry(const CRectangle& rect, float fScale, float z, DWORD dwFormat, DWORD dwColor,
                              DWORD dwShadowColor, const CGUITextEntry* pEntry) {
    if (!pEntry || !pEntry->pFontData || !m_pDevice) return;
    CGUIFontData& font = *pEntry->pFontData;
    const float right = static_cast<float>(rect.right);
    const float bottom = static_cast<float>(rect.bottom);
    const int h = static_cast<int>(pEntry->nHeight);
    float penX = static_cast<float>(rect.left);
    const float penY = static_cast<float>(rect.top);
    int x = static_cast<int>(pEntry->x);
    int bandTop = static_cast<int>(pEntry->nBandTop);
    int page = pEntry->nPage;
    int remaining = pEntry->nWidth;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pEntry->text.c_str());
    while (remaining > 0) {
        int pw = remaining;
        // The string may run past this band, so the glyph widths are added up as in LayoutEntry.
        // From x 500 with 30 left and glyphs 6 wide, two fit (12) and 18 remain. If the first
        // glyph had already moved to the next band, the part is 0 wide and the loop goes on there.
        if (x + remaining >= kPage) {
            // The part of the string that the layout put in this band.
            pw = 0;
            for (const unsigned char* q = p; *q;) {
                const unsigned char* next = q;
                const int w = font.GetGlyphWidth(NextCode(next));
                if (x + pw + w > kPage) break;
                pw += w;
                q = next;
                p = next;
            }
            pw = std::min(pw, remaining);
        }
        float sw = static_cast<float>(pw) * fScale;
        float sh = static_cast<float>(h) * fScale;
        // The pen advances by the unclipped width, so a part cut at the right edge takes it past
        // that edge and ends the loop.
        const float fullWidth = sw;
        float tu = static_cast<float>(x) / kPage;
        float tv = static_cast<float>(bandTop) / kPage;
        float tw = static_cast<float>(pw) / kPage;
        float th = static_cast<float>(h) / kPage;
        // Shrinks quad and texture range alike. A part 40 wide at 90 with the edge at 100 keeps a
        // quarter: the first, or with kShowRightPart the last, by moving tu on three quarters.
        if (penX + sw > right && sw > 0.0f) {
            const float ratio = (right - penX) / sw;
            sw = right - penX;
            if (dwFormat & kShowRightPart) tu += (1.0f - ratio) * tw;
            tw *= ratio;
        }
        if (penY + sh > bottom && sh > 0.0f) {
            const float ratio = (bottom - penY) / sh;
            sh = bottom - penY;
            if (dwFormat & kShowBottomPart) tv += (1.0f - ratio) * th;
            th *= ratio;
        }
        // A pen already beyond the right or bottom edge gives a negative size here, and nothing is
        // drawn.
        if (sw > 0.0f && sh > 0.0f)
            DrawQuad(GetPageTexture(page), penX, penY, sw, sh, tu, tv, tw, th, z, dwFormat, dwColor, dwShadowColor);
        remaining -= pw;
        penX += fullWidth;
        if (remaining <= 0 || right < penX) break;
        if (pw == 0 && !*p) break;  // nothing left to place
        // The same steps as AllocRows, so the next band is found where the layout put it.
        x = 0;
        bandTop += h + 1;
        if (bandTop + h + 1 > kPage) {
            bandTop = 0;
            page = (page + 1) % GetRingSize();
        }
    }
}

void CGUITextCache::DrawQuad(int nTexture, float x, float y, float w, float h, float tu, float tv, float tw, float th,
                             float z, DWORD dwFormat, DWORD dwColor, DWORD dwShadowColor) {
    // Direct3D 8 puts pixel centres at whole coordinates; the half-pixel shift lines texels up
    // with pixels at scale 1.
    TextVertex quad[4] = {
        {x - 0.5f, y - 0.5f, z, 1.0f, dwColor, tu, tv},
        {x + w - 0.5f, y - 0.5f, z, 1.0f, dwColor, tu + tw, tv},
        {x + w - 0.5f, y + h - 0.5f, z, 1.0f, dwColor, tu + tw, tv + th},
        {x - 0.5f, y + h - 0.5f, z, 1.0f, dwColor, tu, tv + th},
    };
    (void)m_pDevice->SetVertexShader(kTextVertexFormat);
    // The box is untextured and as large as the quad, and goes first so that the text lies over
    // it.
    if (dwFormat & kShadowBox) {
        TextVertex shadow[4];
        std::copy(std::begin(quad), std::end(quad), shadow);
        for (TextVertex& v : shadow) v.color = dwShadowColor;
        (void)m_pDevice->SetTexture(0, nullptr);
        (void)m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, shadow, sizeof(TextVertex));
    }
    (void)m_pDevice->SetTexture(0, nTexture >= 0 ? m_pTextures->GetTexture(nTexture) : nullptr);
    (void)m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TextVertex));
}

// Every entry pointer handed out before is dead afterwards.
void CGUITextCache::Clear() {
    // The manager holds the page textures alone, so emptying it releases exactly those.
    m_pTextures->Clear();
    m_nAddedPages = 0;
    m_pageTextures.assign(static_cast<size_t>(m_nBasePages), -1);
    m_entries.clear();
    m_pending.clear();
}
