#pragma once
// The glyphs of one interface font: the pre-rendered glyphs of a ".fnt" file and, for every
// character the file lacks, a glyph drawn once through the system font and kept from then on.
// Characters are code-page codes: a byte below 0x80 is its own code, a lead byte of 0x80 or above
// forms lead x 256 + trail with the byte after it. Main thread only.
#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>
#include <kv/gdi/Gdi.h>

#include "ui/font/FontFile.h"

#include <cstdint>
#include <vector>

class CGUIFontData {
public:
    // The slack that follows every system-font glyph in the coverage bytes.
    static constexpr int kSystemGlyphSlack = 3;

    explicit CGUIFontData(HWND hWnd);
    CGUIFontData(const CGUIFontData&) = delete;
    CGUIFontData& operator=(const CGUIFontData&) = delete;
    virtual ~CGUIFontData();

    // Reads the ".fnt" file (relative to the calling thread's folder) and prepares the system font
    // of the face, cell height and weight index (weight 200 x (index + 1)). 1 on success; 0 when
    // the file cannot be opened or is damaged (a count or size that disagrees with the bytes, codes
    // out of order, a coverage byte above 3, bytes after the last glyph), the object unchanged then.
    int Load(const char* szFileName, const char* szFaceName, int nHeight, int nWeightIndex);
    // The index of the code's glyph; a missing glyph is drawn and inserted first. -1 only when the
    // table is full (65,535 glyphs) and the code is not in it.
    int FindGlyph(WORD nCode);
    // Draws the character through the system font and inserts it at nIndex (which keeps the codes
    // ascending); returns nIndex, or -1 when the table is full.
    int RasterizeGlyph(WORD nCode, int nIndex);
    // The width of the code's glyph in pixels (0 when the table is full and the code missing).
    int GetGlyphWidth(WORD nCode);
    // The sum of the glyph widths of the zero-terminated text at scale 1, without spacing; a lead
    // byte right before the terminator measures as lead x 256 and ends the text.
    int GetTextWidth(const char* szText);
    // Writes the glyph's coverage rows (at most the font's maximum height, and at most nMaxRows)
    // into a byte bitmap with rows nPitch bytes apart from pDest, at most nMaxWidth bytes of each
    // row; returns the glyph's width.
    int CopyGlyph(BYTE* pDest, int nPitch, WORD nCode, int nMaxWidth, int nMaxRows);

    // The font's line height: the greatest glyph height of the file (system glyphs do not raise it).
    [[nodiscard]] int GetMaxHeight() const { return m_nMaxHeight; }
    [[nodiscard]] int GetGlyphCount() const { return m_nGlyphCount; }
    [[nodiscard]] const std::vector<WORD>& GetCodes() const { return m_codes; }
    [[nodiscard]] const std::vector<GlyphRecord>& GetGlyphs() const { return m_glyphs; }
    [[nodiscard]] const std::vector<BYTE>& GetCoverage() const { return m_coverage; }
    [[nodiscard]] const LOGFONTA& GetSystemFont() const { return m_systemFont; }

private:
    int32_t m_nMaxHeight = 0;
    uint16_t m_nGlyphCount = 0;
    std::vector<WORD> m_codes;
    std::vector<BYTE> m_coverage;
    std::vector<GlyphRecord> m_glyphs;
    uint32_t m_nCoverageSize = 0;
    HWND m_hWnd = nullptr;
    LOGFONTA m_systemFont{};
    platform::ThreadRole m_thread;  // the thread that made the font draws its missing glyphs
};
