/*
 * Serves glyph widths and coverage from three tables that must stay in step: ascending codes, a
 * glyph record at the same index, and coverage bytes the record's offset points into. Loading
 * replaces all three and picks the system font for characters the file lacks. Measuring and
 * copying both start with a lookup, and a lookup that misses inserts a new glyph. Even a width
 * query can therefore shift indexes and move the coverage, so neither may be kept across lookups.
 */
#include "ui/font/GUIFontData.h"

#include <kv/win32/Input.h>

#include "game/services/GUI.h"
#include "ui/font/FontFile.h"
#include "ui/font/SystemGlyph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct EnumTarget {
    LOGFONTA* font;
};

// Every reported font replaces the whole description; the last one wins.
int TakeReportedFont(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lParam) {
    *reinterpret_cast<EnumTarget*>(lParam)->font = *lf;
    // A non-zero result keeps the enumeration going; zero would stop it at the first font.
    return 1;
}

}  // namespace

CGUIFontData::CGUIFontData(HWND hWnd) : m_hWnd(hWnd) {}

CGUIFontData::~CGUIFontData() = default;

int CGUIFontData::Load(const char* szFileName, const char* szFaceName, int nHeight, int nWeightIndex) {
    if (!szFileName) return 0;
    std::vector<BYTE> bytes;
    CFontFileTables parsed;
    const char* szReason = "";
    // Parsing fills locals only, so a failure here leaves the loaded tables as they were.
    if (!ReadFontFileBytes(szFileName, bytes) || !ReadFontFile(bytes, parsed, szReason)) return 0;
    m_nMaxHeight = parsed.maxHeight;
    m_nGlyphCount = static_cast<uint16_t>(parsed.codes.size());
    m_codes = std::move(parsed.codes);
    m_glyphs = std::move(parsed.glyphs);
    m_coverage = std::move(parsed.coverage);
    m_nCoverageSize = static_cast<uint32_t>(m_coverage.size());

    LOGFONTA asked{};
    asked.lfCharSet = GUI::GetCharsetFromLayout(static_cast<int>(reinterpret_cast<intptr_t>(GetKeyboardLayout(0))));
    asked.lfPitchAndFamily = 0;
    if (szFaceName) {
        // A longer face name is cut to LF_FACESIZE - 1 bytes; the zeroed structure supplies the
        // terminator.
        const size_t n = std::min(std::strlen(szFaceName), static_cast<size_t>(LF_FACESIZE - 1));
        std::memcpy(asked.lfFaceName, szFaceName, n);
    }
    // The request itself stands when there is no device context or no font is reported.
    m_systemFont = asked;
    HDC hdc = GetDC(m_hWnd);
    if (hdc) {
        EnumTarget target{&m_systemFont};
        (void)EnumFontFamiliesExA(hdc, &asked, &TakeReportedFont, reinterpret_cast<LPARAM>(&target), 0);
        ReleaseDC(m_hWnd, hdc);
    }
    // Set after the enumeration, which overwrites the whole description. Weight index 1 gives 400,
    // index 2 gives 600.
    m_systemFont.lfHeight = nHeight;
    m_systemFont.lfWidth = 0;
    m_systemFont.lfWeight = 200 * (nWeightIndex + 1);
    return 1;
}

int CGUIFontData::FindGlyph(WORD nCode) {
    // With no codes the search below would read element 0 of an empty vector.
    if (m_nGlyphCount == 0) return RasterizeGlyph(nCode, 0);
    int lo = 0;
    int hi = m_nGlyphCount - 1;
    // Narrows to the first code not below nCode, or to the last code when all are below. With
    // codes 65, 70, 80, looking for 72 ends on 80 and inserts at 2; looking for 90 also ends on 80
    // but inserts at 3.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_codes[static_cast<size_t>(mid)] < nCode)
            lo = mid + 1;
        else
            hi = mid;
    }
    const WORD found = m_codes[static_cast<size_t>(lo)];
    if (found == nCode) return lo;
    return RasterizeGlyph(nCode, found > nCode ? lo : lo + 1);
}

int CGUIFontData::RasterizeGlyph(WORD nCode, int nIndex) {
    KV_ASSERT_THREAD(m_thread);
    // The count is 16 bits wide, so one more glyph would wrap it to 0.
    if (m_nGlyphCount == UINT16_MAX || nIndex < 0 || nIndex > m_nGlyphCount) return -1;
    char text[3];
    const int nBytes = CodeToBytes(nCode, text);

    CSystemGlyph glyph;
    RasterizeSystemGlyph(m_hWnd, m_systemFont, text, nBytes, glyph);
    const int width = glyph.width;
    const int height = glyph.height;

    const size_t at = static_cast<size_t>(nIndex);
    // The new glyph takes over the start of the one it displaces, or the end of the coverage when
    // appended, so offsets keep the order of the codes.
    const int32_t offset = at < m_glyphs.size() ? m_glyphs[at].offset : static_cast<int32_t>(m_nCoverageSize);
    // An 8 x 12 glyph takes 96 + 3 = 99 bytes.
    const uint32_t gap = static_cast<uint32_t>(width * height + kSystemGlyphSlack);
    m_coverage.insert(m_coverage.begin() + offset, gap, 0);
    std::copy(glyph.coverage.begin(), glyph.coverage.end(), m_coverage.begin() + offset);
    // Must run before the new record goes in, or the record at this index would be the new one and
    // its own offset would shift too.
    for (size_t i = at; i < m_glyphs.size(); ++i) m_glyphs[i].offset += static_cast<int32_t>(gap);
    m_codes.insert(m_codes.begin() + nIndex, nCode);
    m_glyphs.insert(m_glyphs.begin() + nIndex,
                    GlyphRecord{offset, static_cast<uint8_t>(width), static_cast<uint8_t>(height)});
    m_nCoverageSize += gap;
    ++m_nGlyphCount;
    return nIndex;
}

int CGUIFontData::GetGlyphWidth(WORD nCode) {
    const int nIndex = FindGlyph(nCode);
    return nIndex < 0 ? 0 : m_glyphs[static_cast<size_t>(nIndex)].width;
}

int CGUIFontData::GetTextWidth(const char* szText) {
    if (!szText) return 0;
    int nWidth = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szText); *p;) {
        WORD nCode = *p++;
        // Bytes B0 A1 become the single code 0xB0A1.
        if (nCode >= 0x80) {
            nCode = static_cast<WORD>(nCode << 8);
            if (*p) nCode = static_cast<WORD>(nCode | *p++);
            else {
                nWidth += GetGlyphWidth(nCode);
                break;
            }
        }
        nWidth += GetGlyphWidth(nCode);
    }
    return nWidth;
}

int CGUIFontData::CopyGlyph(BYTE* pDest, int nPitch, WORD nCode, int nMaxWidth, int nMaxRows) {
    const int nIndex = FindGlyph(nCode);
    if (nIndex < 0 || !pDest) return 0;
    const GlyphRecord& g = m_glyphs[static_cast<size_t>(nIndex)];
    const int nRows = std::min({static_cast<int>(g.height), static_cast<int>(m_nMaxHeight), nMaxRows});
    const int nCols = std::min(static_cast<int>(g.width), nMaxWidth);
    const BYTE* pSrc = m_coverage.data() + g.offset;
    // The source steps by the full glyph width even when columns are cut. The nCols test keeps a
    // negative limit from turning into a huge size.
    for (int y = 0; y < nRows && nCols > 0; ++y)
        std::memcpy(pDest + static_cast<ptrdiff_t>(y) * nPitch, pSrc + static_cast<size_t>(y) * g.width,
                    static_cast<size_t>(nCols));
    // The uncut width, so it agrees with GetTextWidth even if part of the glyph was left out.
    return g.width;
}
