#include "ui/font/GUIFontData.h"

#include <kv/crt/Stdio.h>
#include <kv/win32/Input.h>

#include "game/services/GUI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kFontFileHeader = 6;  // glyph count (2), coverage size (4)
constexpr int kGlyphHeader = 4;     // code (2), width (1), height (1)
constexpr BYTE kMaxCoverage = 3;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const char* szFileName, std::vector<BYTE>& bytes) {
    std::unique_ptr<FILE, FileCloser> file(kv_fopen(szFileName, "rb"));
    if (!file) return false;
    bytes.clear();
    BYTE chunk[4096];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) return std::ferror(file.get()) == 0;
    }
}

uint16_t ReadU16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The tables a font file holds, checked against its bytes before anything is kept.
struct ParsedFont {
    int32_t maxHeight = 0;
    std::vector<WORD> codes;
    std::vector<GlyphRecord> glyphs;
    std::vector<BYTE> coverage;
};

bool ParseFontFile(const std::vector<BYTE>& bytes, ParsedFont& out) {
    if (bytes.size() < kFontFileHeader) return false;
    const uint16_t count = ReadU16(bytes.data());
    const uint32_t coverageSize = ReadU32(bytes.data() + 2);
    // Every glyph needs its header: a count larger than the file could hold is refused before
    // anything is allocated, and so is a coverage size larger than the bytes left.
    const size_t rest = bytes.size() - kFontFileHeader;
    if (static_cast<size_t>(count) * kGlyphHeader > rest) return false;
    if (coverageSize > rest - static_cast<size_t>(count) * kGlyphHeader) return false;
    out.codes.resize(count);
    out.glyphs.resize(count);
    out.coverage.resize(coverageSize);
    size_t pos = kFontFileHeader;
    uint32_t offset = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (bytes.size() - pos < kGlyphHeader) return false;
        const WORD code = ReadU16(&bytes[pos]);
        const uint8_t width = bytes[pos + 2];
        const uint8_t height = bytes[pos + 3];
        pos += kGlyphHeader;
        if (i > 0 && code <= out.codes[i - 1u]) return false;
        const uint32_t size = static_cast<uint32_t>(width) * height;
        if (size > coverageSize - offset || size > bytes.size() - pos) return false;
        for (uint32_t b = 0; b < size; ++b)
            if (bytes[pos + b] > kMaxCoverage) return false;
        std::memcpy(out.coverage.data() + offset, &bytes[pos], size);
        out.codes[i] = code;
        out.glyphs[i] = GlyphRecord{static_cast<int32_t>(offset), width, height};
        out.maxHeight = std::max<int32_t>(out.maxHeight, height);
        offset += size;
        pos += size;
    }
    return offset == coverageSize && pos == bytes.size();
}

struct EnumTarget {
    LOGFONTA* font;
};

// Every reported font replaces the whole description; the last one wins.
int TakeReportedFont(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lParam) {
    *reinterpret_cast<EnumTarget*>(lParam)->font = *lf;
    return 1;
}

// The one- or two-byte form of a code.
int CodeBytes(WORD nCode, char (&bytes)[3]) {
    if (nCode & 0x8000) {
        bytes[0] = static_cast<char>(nCode >> 8);
        bytes[1] = static_cast<char>(nCode & 0xFF);
        bytes[2] = 0;
        return 2;
    }
    bytes[0] = static_cast<char>(nCode & 0xFF);
    bytes[1] = 0;
    return 1;
}

// Frees what a drawing of one character selected and made, in reverse order.
struct GlyphCanvas {
    HWND hWnd = nullptr;
    HDC window = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldFont = nullptr;
    ~GlyphCanvas() {
        if (memory) {
            if (oldFont) SelectObject(memory, oldFont);
            if (oldBitmap) SelectObject(memory, oldBitmap);
        }
        if (font) DeleteObject(font);
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        if (window) ReleaseDC(hWnd, window);
    }
};

}  // namespace

CGUIFontData::CGUIFontData(HWND hWnd) : m_hWnd(hWnd) {}

CGUIFontData::~CGUIFontData() = default;

int CGUIFontData::Load(const char* szFileName, const char* szFaceName, int nHeight, int nWeightIndex) {
    if (!szFileName) return 0;
    std::vector<BYTE> bytes;
    ParsedFont parsed;
    if (!ReadWholeFile(szFileName, bytes) || !ParseFontFile(bytes, parsed)) return 0;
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
        const size_t n = std::min(std::strlen(szFaceName), static_cast<size_t>(LF_FACESIZE - 1));
        std::memcpy(asked.lfFaceName, szFaceName, n);
    }
    m_systemFont = asked;
    HDC hdc = GetDC(m_hWnd);
    if (hdc) {
        EnumTarget target{&m_systemFont};
        (void)EnumFontFamiliesExA(hdc, &asked, &TakeReportedFont, reinterpret_cast<LPARAM>(&target), 0);
        ReleaseDC(m_hWnd, hdc);
    }
    m_systemFont.lfHeight = nHeight;
    m_systemFont.lfWidth = 0;
    m_systemFont.lfWeight = 200 * (nWeightIndex + 1);
    return 1;
}

int CGUIFontData::FindGlyph(WORD nCode) {
    if (m_nGlyphCount == 0) return RasterizeGlyph(nCode, 0);
    int lo = 0;
    int hi = m_nGlyphCount - 1;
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
    if (m_nGlyphCount == UINT16_MAX || nIndex < 0 || nIndex > m_nGlyphCount) return -1;
    char text[3];
    const int nBytes = CodeBytes(nCode, text);

    int width = 0;
    int height = 0;
    std::vector<BYTE> glyph;
    {
        GlyphCanvas canvas;
        canvas.hWnd = m_hWnd;
        canvas.window = GetDC(m_hWnd);
        canvas.memory = CreateCompatibleDC(canvas.window);
        canvas.bitmap = canvas.memory ? CreateCompatibleBitmap(canvas.window ? canvas.window : canvas.memory,
                                                              kSystemGlyphBox, kSystemGlyphBox)
                                      : nullptr;
        canvas.font = CreateFontIndirectA(&m_systemFont);
        if (canvas.memory && canvas.bitmap) {
            canvas.oldBitmap = SelectObject(canvas.memory, canvas.bitmap);
            if (canvas.font) canvas.oldFont = SelectObject(canvas.memory, canvas.font);
            SetTextColor(canvas.memory, RGB(255, 255, 255));
            SetBkColor(canvas.memory, RGB(0, 0, 0));
            SIZE extent{};
            if (GetTextExtentPoint32A(canvas.memory, text, nBytes, &extent)) {
                width = std::clamp<int>(extent.cx, 0, kSystemGlyphBox);
                height = std::clamp<int>(extent.cy, 0, kSystemGlyphBox);
            }
            (void)TextOutA(canvas.memory, 0, 0, text, nBytes);
            glyph.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    glyph[static_cast<size_t>(y * width + x)] =
                        static_cast<BYTE>(GetRValue(GetPixel(canvas.memory, x, y)) / 64);
        }
    }

    const size_t at = static_cast<size_t>(nIndex);
    const int32_t offset = at < m_glyphs.size() ? m_glyphs[at].offset : static_cast<int32_t>(m_nCoverageSize);
    const uint32_t gap = static_cast<uint32_t>(width * height + kSystemGlyphSlack);
    m_coverage.insert(m_coverage.begin() + offset, gap, 0);
    std::copy(glyph.begin(), glyph.end(), m_coverage.begin() + offset);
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
    for (int y = 0; y < nRows && nCols > 0; ++y)
        std::memcpy(pDest + static_cast<ptrdiff_t>(y) * nPitch, pSrc + static_cast<size_t>(y) * g.width,
                    static_cast<size_t>(nCols));
    return g.width;
}
