#include "ui/font/SystemGlyph.h"

#include <algorithm>

namespace {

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

BYTE CoverageLevel(int nCoverage) {
    // A thin stroke seldom covers a pixel whole: its pixels sit at a half or three quarters. Cut
    // evenly (a quarter each), such a stroke lands on the faint levels and reads broken; lifting
    // every pixel the stroke mostly covers to the full level keeps it solid, and the two faint
    // levels are left for the stroke's edges.
    if (nCoverage >= 128) return 3;
    if (nCoverage >= 72) return 2;
    if (nCoverage >= 24) return 1;
    return 0;
}

int CodeToBytes(WORD nCode, char (&szBytes)[3]) {
    if (nCode & 0x8000) {
        szBytes[0] = static_cast<char>(nCode >> 8);
        szBytes[1] = static_cast<char>(nCode & 0xFF);
        szBytes[2] = 0;
        return 2;
    }
    szBytes[0] = static_cast<char>(nCode & 0xFF);
    szBytes[1] = 0;
    return 1;
}

void RasterizeSystemGlyph(HWND hWnd, const LOGFONTA& font, const char* szBytes, int nBytes, CSystemGlyph& out) {
    out.width = 0;
    out.height = 0;
    out.coverage.clear();
    GlyphCanvas canvas;
    canvas.hWnd = hWnd;
    canvas.window = GetDC(hWnd);
    canvas.memory = CreateCompatibleDC(canvas.window);
    if (!canvas.memory) return;
    canvas.bitmap = CreateCompatibleBitmap(canvas.window ? canvas.window : canvas.memory, kSystemGlyphBox,
                                           kSystemGlyphBox);
    if (!canvas.bitmap) return;
    canvas.font = CreateFontIndirectA(&font);
    canvas.oldBitmap = SelectObject(canvas.memory, canvas.bitmap);
    if (canvas.font) canvas.oldFont = SelectObject(canvas.memory, canvas.font);
    SetTextColor(canvas.memory, RGB(255, 255, 255));
    SetBkColor(canvas.memory, RGB(0, 0, 0));
    SIZE extent{};
    if (!szBytes || nBytes <= 0 || !GetTextExtentPoint32A(canvas.memory, szBytes, nBytes, &extent)) return;
    out.width = std::clamp<int>(extent.cx, 0, kSystemGlyphBox);
    out.height = std::clamp<int>(extent.cy, 0, kSystemGlyphBox);
    (void)TextOutA(canvas.memory, 0, 0, szBytes, nBytes);
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.coverage[static_cast<size_t>(y * out.width + x)] =
                CoverageLevel(GetRValue(GetPixel(canvas.memory, x, y)));
}
