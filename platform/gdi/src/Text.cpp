// Fonts and text: CreateFont*, TextOutA, GetTextExtentPoint32A and DrawTextA.
#include "FontFace.h"
#include "GdiObjects.h"

#include <kv/base/LastError.h>
#include <kv/text/CodePage.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace platform::gdi;

namespace {

// The font a DC draws with, opened at its first use; null when no face can be opened.
CFontFace* TextFaceOf(GdiDC& dc) {
    // A DC state with no font selected falls back to the stock font, so the code below has a font
    // to work with.
    GdiFont* font = dc.cur.font ? dc.cur.font : StockFont();
    if (font->stock) {
        // The stock font is every thread's: each thread opens and caches its own face of it.
        thread_local std::unique_ptr<CFontFace> t_stockFace;
        // The slot belongs to the thread and not to a font, so it relies on there being one stock
        // font, which StockFont hands out without an index.
        thread_local bool t_stockTried = false;
        if (!t_stockTried) {
            t_stockTried = true;
            t_stockFace = CFontFace::Open(font->lf);
        }
        return t_stockFace.get();
    }
    // The flag is set before the open, so a font whose face cannot be opened is tried once and not
    // again at each text call.
    if (!font->faceTried) {
        font->faceTried = true;
        font->face = CFontFace::Open(font->lf);
    }
    return font->face.get();
}

// The code points of c bytes in the code page; a lead byte at the end is dropped, so nothing
// past the text is read.
void DecodeTextBytes(UINT codePage, const char* s, int c, std::u32string& out) {
    out.clear();
    if (!s || c <= 0) return;
    // n counts the bytes of whole characters. With three bytes of which the last is a lead byte,
    // the walk stops at n = 2.
    int n = 0;
    while (n < c) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(s[n]))) {
            if (n + 1 >= c) break;
            n += 2;
        } else {
            ++n;
        }
    }
    // A lone lead byte leaves nothing to convert, and MultiByteToWideChar treats a length of zero
    // as an error.
    if (n == 0) return;
    // A UTF-16 unit comes from at least one byte, so n units are room enough. A failed conversion
    // returns 0 and leaves out empty.
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    const int nWide = MultiByteToWideChar(codePage, 0, s, n, wide.data(), n);
    for (int i = 0; i < nWide; ++i) {
        const char16_t u = wide[static_cast<std::size_t>(i)];
        // Joins a surrogate pair into one code point, so that it is looked up as one glyph: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner passes
        // through as it is.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < nWide) {
            const char16_t lo = wide[static_cast<std::size_t>(i) + 1];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        out.push_back(u);
    }
}

// Adds up the advances, the same steps by which DrawRun moves its pen, so measured and drawn
// widths agree. An empty run is 0 wide.
int RunWidth(CFontFace& face, const char32_t* text, std::size_t n) {
    int w = 0;
    for (std::size_t i = 0; i < n; ++i) w += face.Glyph(text[i]).advance;
    return w;
}

// Draws a run with the top of its cell at (x, y) in DC coordinates, inside clip (surface
// coordinates, already within the target's clip).
void DrawRun(GdiDC& dc, CFontFace& face, const DrawTarget& t, const RECT& clip, int x, int y,
             const char32_t* text, std::size_t n) {
    const int width = RunWidth(face, text, n);
    // From here on everything is in surface coordinates, as the clip is; the DC origin is added
    // once.
    const int sx = x + t.ox, sy = y + t.oy;
    if (dc.cur.bkMode == OPAQUE) {
        // The background goes down before the glyphs, since the ink is blended over what is
        // already there. A copy of the target carries the narrower clip, because FillSurfaceRect
        // clips to the target it is given.
        DrawTarget cell = t;
        cell.clip = clip;
        FillSurfaceRect(cell, RECT{sx, sy, sx + width, sy + face.Ascent() + face.Descent()},
                        PixelOf(dc.cur.bk));
    }
    const uint32_t ink = PixelOf(dc.cur.text);
    const int baseline = sy + face.Ascent();
    int pen = sx;
    for (std::size_t i = 0; i < n; ++i) {
        const CGlyph& g = face.Glyph(text[i]);
        // left shifts the glyph from the pen and top is its height above the baseline: with sy 10
        // and an ascent of 12 the baseline is 22, and a top of 9 starts the glyph at row 13.
        const int gx = pen + g.left, gy = baseline - g.top;
        // Clipping the loop bounds keeps the writes inside the surface without a test per pixel. A
        // glyph wholly outside gives x0 >= x1 or y0 >= y1, and its loops do not run.
        const int x0 = std::max<int>(gx, clip.left), x1 = std::min<int>(gx + g.width, clip.right);
        const int y0 = std::max<int>(gy, clip.top), y1 = std::min<int>(gy + g.height, clip.bottom);
        for (int py = y0; py < y1; ++py) {
            // nPitch counts pixels, not bytes, since it is added to a uint32_t pointer.
            uint32_t* row = t.pPixels + static_cast<std::size_t>(py) * static_cast<std::size_t>(t.nPitch);
            const uint8_t* cov =
                g.coverage.data() + static_cast<std::size_t>(py - gy) * static_cast<std::size_t>(g.width);
            for (int px = x0; px < x1; ++px) {
                // Coverage is indexed from the glyph's own corner, so a clipped glyph starts part
                // way in: with gx = -3 and a clip from 0, the first value read is cov[3].
                const uint32_t c = cov[px - gx];
                if (c == 255)
                    row[px] = ink;
                else if (c != 0)
                    row[px] = BlendPixel(row[px], ink, c);
            }
        }
        pen += g.advance;
    }
}

// A half-open range of indices into the decoded text, with its width. The blank or line end at
// which a line was broken belongs to neither neighbour.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
};

// Splits at line feeds (a carriage return before one is dropped) and, with wrapWidth > 0, at the
// last blank that keeps a line inside it.
void BreakLines(CFontFace& face, const std::u32string& text, int wrapWidth, std::vector<TextLine>& lines) {
    std::size_t start = 0;
    // The bound is <= so that empty text still gives one empty line, and text ending in a line
    // feed gives an empty last one.
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        // Testing end > start first keeps the look back inside this line, and off index -1 at the
        // start of the text.
        std::size_t lineEnd = end > start && text[end - 1] == U'\r' ? end - 1 : end;
        std::size_t from = start;
        while (true) {
            if (wrapWidth > 0) {
                int w = 0;
                std::size_t lastBlank = std::u32string::npos;
                std::size_t i = from;
                for (; i < lineEnd; ++i) {
                    if (text[i] == U' ') lastBlank = i;
                    w += face.Glyph(text[i]).advance;
                    // A break needs a blank after the line's first character, so each pass moves
                    // from forward and a leading blank makes no empty line. With 10-wide glyphs
                    // and a wrap width of 35, "ab cd" passes 35 at 'c' and breaks at index 2. A
                    // word too wide for the line is not split: the line runs on to the next blank.
                    if (w > wrapWidth && lastBlank != std::u32string::npos && lastBlank > from) break;
                }
                // Stopping early means a usable blank was found, so lastBlank is valid here. The
                // rest is measured again from behind it.
                if (i < lineEnd) {
                    lines.push_back({from, lastBlank, RunWidth(face, text.data() + from, lastBlank - from)});
                    from = lastBlank + 1;
                    continue;
                }
            }
            lines.push_back({from, lineEnd, RunWidth(face, text.data() + from, lineEnd - from)});
            break;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
}

// "&&" becomes "&", a single "&" goes.
void StripPrefixes(std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'&') {
            // Taking both signs at once keeps pairs apart: "&&&x" becomes "&x". A sign at the very
            // end is dropped.
            if (i + 1 < text.size() && text[i + 1] == U'&') {
                out.push_back(U'&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    text.swap(out);
}

}  // namespace

int EnumFontFamiliesExA(HDC hdc, LOGFONTA* lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD) {
    if (!FindDC(hdc) || !lpLogfont || !lpProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Stays 1 when no font matches, so 0 comes only from refused arguments or from a callback that
    // stops the enumeration.
    int last = 1;
    for (const CEnumeratedFont& f : EnumerateFonts(*lpLogfont)) {
        last = lpProc(&f.elf.elfLogFont, &f.tm, TRUETYPE_FONTTYPE, lParam);
        if (last == 0) break;
    }
    return last;
}

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the description is stored. The face is opened at the first text call, so a font that
    // cannot be opened still gets a handle here and fails there. The table owns the object from
    // Add on.
    auto font = std::make_unique<GdiFont>();
    font->lf = *lplf;
    return static_cast<HFONT>(ObjectTable::Get().Add(std::move(font)));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator for
    // a longer name.
    if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl) {
    GdiDC* dc = FindDC(hdc);
    if (!dc || !psizl || c < 0 || (c > 0 && !lpString)) {
        // With no DC the error left by FindDC stands; only bad arguments on a good DC set this
        // one.
        if (dc) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CFontFace* face = TextFaceOf(*dc);
    if (!face) return FALSE;
    std::u32string text;
    DecodeTextBytes(face->CodePage(), lpString, c, text);
    psizl->cx = RunWidth(*face, text.data(), text.size());
    // The height is that of the font's cell and does not depend on the text, so an empty string
    // measures 0 by the full line height.
    psizl->cy = face->Ascent() + face->Descent();
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    GdiDC* dc = FindDC(hdc);
    if (!dc || c < 1 || !lpName) {
        if (dc) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CFontFace* face = TextFaceOf(*dc);
    if (!face) return 0;
    const std::string& family = face->Family();
    // One place is kept for the terminator, which the returned count includes: a ten-letter name
    // with c = 5 stores four letters and returns 5.
    const std::size_t n = std::min(family.size(), static_cast<std::size_t>(c) - 1);
    family.copy(lpName, n);
    lpName[n] = '\0';
    return static_cast<int>(n) + 1;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    GdiDC* dc = FindDC(hdc);
    if (!dc || c < 0 || (c > 0 && !lpString)) {
        if (dc) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CFontFace* face = TextFaceOf(*dc);
    if (!face) return FALSE;
    const DrawTarget t = TargetOf(*dc);
    // Having nowhere to draw is success, not failure; the screen DC takes this path too.
    if (t.IsEmpty()) return TRUE;
    std::u32string text;
    DecodeTextBytes(face->CodePage(), lpString, c, text);
    DrawRun(*dc, *face, t, t.clip, x, y, text.data(), text.size());
    return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, RECT* lprc, UINT format) {
    GdiDC* dc = FindDC(hdc);
    if (!dc || !lprc || !lpchText || cchText < -1) {
        if (dc) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CFontFace* face = TextFaceOf(*dc);
    if (!face) return 0;
    const int n = cchText == -1 ? static_cast<int>(std::strlen(lpchText)) : cchText;
    std::u32string text;
    DecodeTextBytes(face->CodePage(), lpchText, n, text);
    // Prefixes go before any measuring, so the removed signs take no part in widths, line breaks
    // or centring.
    if (!(format & DT_NOPREFIX)) StripPrefixes(text);
    const int lineHeight = face->Ascent() + face->Descent();
    const int rectWidth = lprc->right - lprc->left;
    std::vector<TextLine> lines;
    if (format & DT_SINGLELINE)
        lines.push_back({0, text.size(), RunWidth(*face, text.data(), text.size())});
    else
        BreakLines(*face, text, (format & DT_WORDBREAK) ? std::max(1, rectWidth) : 0, lines);
    const int height = lineHeight * static_cast<int>(lines.size());
    // Measuring ends before a target is looked up, so it works on a DC with nowhere to draw. Left
    // and top stay, and the width becomes that of the widest line, which can exceed the rectangle
    // passed in.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& l : lines) widest = std::max(widest, l.width);
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }
    const DrawTarget t = TargetOf(*dc);
    if (t.IsEmpty()) return height;
    // The target's clip holds even with DT_NOCLIP; the flag only leaves out the caller's
    // rectangle.
    RECT clip = t.clip;
    if (!(format & DT_NOCLIP))
        clip = IntersectRects(
            clip, RECT{lprc->left + t.ox, lprc->top + t.oy, lprc->right + t.ox, lprc->bottom + t.oy});
    int y = lprc->top;
    // Vertical placement applies to single-line text only, and DT_VCENTER wins over DT_BOTTOM. A
    // 12-high line in a rectangle from 0 to 20 starts at 4.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = lprc->bottom - lineHeight;
    }
    for (const TextLine& l : lines) {
        int x = lprc->left;
        // Each line is placed by its own width. One wider than the rectangle gets an x left of it,
        // and the clip cuts it unless DT_NOCLIP is set.
        if (format & DT_CENTER)
            x = lprc->left + (rectWidth - l.width) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - l.width;
        DrawRun(*dc, *face, t, clip, x, y, text.data() + l.begin, l.end - l.begin);
        y += lineHeight;
    }
    return height;
}
