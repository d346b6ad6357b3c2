// Rectangles, fills, block copies, single pixels and icons.
#include "GdiObjects.h"

#include <kv/base/LastError.h>

#include <algorithm>

using namespace platform::gdi;

namespace {

// Shifts a rectangle from DC coordinates to surface coordinates by the target's origin. With an
// origin of (100, 50), the rectangle 0, 0, 20, 10 becomes 100, 50, 120, 60. Nothing is clipped
// here, so the result must still pass through FillSurfaceRect or IntersectRects before a pixel is
// touched.
RECT DrawingToSurface(const DrawTarget& t, LONG l, LONG top, LONG r, LONG b) {
    return RECT{l + t.ox, top + t.oy, r + t.ox, b + t.oy};
}

// The colour of the operations that copy no source: black, white, or the DC's brush (PATCOPY, when
// the brush is not hollow). False for the others.
bool RopFill(const GdiDC& dc, DWORD rop, uint32_t& fill) {
    // The fill is a surface word, with the colour in the low 24 bits and a zero top byte, so white
    // is 0xFFFFFF.
    if (rop == BLACKNESS)
        fill = 0;
    else if (rop == WHITENESS)
        fill = 0xFFFFFF;
    else if (rop == PATCOPY && dc.cur.brush && !dc.cur.brush->hollow)
        fill = PixelOf(dc.cur.brush->color);
    else
        return false;
    return true;
}

// The surface word under a DC point, or null outside the surface or clip.
uint32_t* PixelAt(HDC hdc, int x, int y) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    const DrawTarget t = TargetOf(*dc);
    const LONG sx = x + t.ox, sy = y + t.oy;
    // TargetOf cuts the clip to the surface, so a point that passes this test is also non-negative
    // and inside the buffer; the unsigned casts below rely on that. The right and bottom edges are
    // exclusive.
    if (t.IsEmpty() || sx < t.clip.left || sx >= t.clip.right || sy < t.clip.top || sy >= t.clip.bottom)
        return nullptr;
    return t.pPixels + static_cast<std::size_t>(sy) * static_cast<std::size_t>(t.nPitch) +
           static_cast<std::size_t>(sx);
}

}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    // The corners may come in either order, but the band arithmetic below needs left <= right and
    // top <= bottom.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const DrawTarget t = TargetOf(*dc);
    if (t.IsEmpty()) return TRUE;
    const GdiPen* pen = dc->cur.pen;
    const GdiBrush* brush = dc->cur.brush;
    const bool framed = pen && pen->style != PS_NULL;
    if (!framed) {
        // Without a frame the fill stops one pixel short on the right and bottom: 0, 0, 10, 10
        // paints columns and rows 0 to 8.
        if (brush && !brush->hollow)
            FillSurfaceRect(t, DrawingToSurface(t, left, top, right - 1, bottom - 1), PixelOf(brush->color));
        return TRUE;
    }
    // The pen is centred on the outline (left .. right-1, top .. bottom-1); of an even width the
    // extra pixel lies inside.
    const int w = pen->width;
    // How many pixels the pen reaches beyond and within the outline pixel: width 1 gives 0 and 0,
    // width 3 gives 1 and 1, width 4 gives 1 and 2. out + in + 1 equals the width.
    const int out = (w - 1) / 2;
    const int in = w - 1 - out;
    // The interior starts where the left and top bands end and stops where the right and bottom
    // bands begin, so fill and frame meet without a gap or an overlap.
    if (brush && !brush->hollow)
        FillSurfaceRect(t, DrawingToSurface(t, left + 1 + in, top + 1 + in, right - 1 - in, bottom - 1 - in),
                        PixelOf(brush->color));
    const uint32_t px = PixelOf(pen->color);
    // Band edges are half-open. With left 10, right 20 and width 3, the left band covers 9 to 11
    // and the right band 18 to 20.
    const LONG l0 = left - out, l1 = left + in + 1;               // left band
    const LONG r0 = right - 1 - in, r1 = right + out;             // right band
    const LONG t0 = top - out, t1 = top + in + 1;                 // top band
    const LONG b0 = bottom - 1 - in, b1 = bottom + out;           // bottom band
    FillSurfaceRect(t, DrawingToSurface(t, l0, t0, r1, t1), px);  // top
    FillSurfaceRect(t, DrawingToSurface(t, l0, b0, r1, b1), px);  // bottom
    // The side bands run the full height and paint the corners a second time, which changes
    // nothing because the colour is opaque.
    FillSurfaceRect(t, DrawingToSurface(t, l0, t0, l1, b1), px);  // left
    FillSurfaceRect(t, DrawingToSurface(t, r0, t0, r1, b1), px);  // right
    return TRUE;
}

// Takes a brush handle or a system colour index plus one, as BrushColor resolves them; the brush
// selected in the DC plays no part. A hollow brush gives 0. The corners are not swapped as in
// Rectangle, so an inverted rectangle paints nothing and still returns 1.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    GdiDC* dc = FindDC(hdc);
    if (!dc || !lprc) return 0;
    COLORREF color = 0;
    if (!BrushColor(hbr, color)) return 0;
    const DrawTarget t = TargetOf(*dc);
    FillSurfaceRect(t, DrawingToSurface(t, lprc->left, lprc->top, lprc->right, lprc->bottom), PixelOf(color));
    return 1;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
    GdiDC* dst = FindDC(hdcDest);
    if (!dst || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
        // Set only when the destination was found; otherwise the last error stays as the lookup
        // left it.
        if (dst) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DrawTarget td = TargetOf(*dst);
    uint32_t fill = 0;
    // Fills are settled before hdcSrc is looked up, so the source handle may be null for them.
    if (RopFill(*dst, rop, fill)) {
        FillSurfaceRect(td, DrawingToSurface(td, xDest, yDest, xDest + wDest, yDest + hDest), fill);
        return TRUE;
    }
    // SRCCOPY is the one copying operation supported. PATCOPY with a hollow brush also ends up
    // here, since RopFill declined it.
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GdiDC* src = FindDC(hdcSrc);
    if (!src) return FALSE;
    const DrawTarget ts = TargetOf(*src);
    if (td.IsEmpty() || !ts.pPixels || wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return TRUE;
    // The source is read only inside its own surface (clip included); outside it nothing is copied.
    const RECT dstRect =
        IntersectRects(DrawingToSurface(td, xDest, yDest, xDest + wDest, yDest + hDest), td.clip);
    const bool same = wDest == wSrc && hDest == hSrc;
    // When a DC is copied onto itself the areas may overlap, and the loop would read pixels it had
    // already overwritten. A snapshot of the whole surface, with the same pitch, prevents that;
    // between two different DCs the source is read directly.
    const std::vector<uint32_t> copy =
        src == dst ? std::vector<uint32_t>(ts.pPixels, ts.pPixels + static_cast<std::size_t>(ts.nPitch) *
                                                                        static_cast<std::size_t>(ts.nHeight))
                   : std::vector<uint32_t>();
    const uint32_t* sp = src == dst ? copy.data() : ts.pPixels;
    for (LONG y = dstRect.top; y < dstRect.bottom; ++y) {
        // Offsets count from the unclipped destination corner, so clipping the top or left does
        // not shift the picture. Scaling picks the nearest source row downwards: with 10 source
        // rows on 20 destination rows, dy 5 reads row 2. The product is taken in 64 bits because
        // it can exceed a LONG.
        const LONG dy = y - (yDest + td.oy);
        const LONG sy =
            ySrc + ts.oy + (same ? dy : static_cast<LONG>(static_cast<int64_t>(dy) * hSrc / hDest));
        if (sy < ts.clip.top || sy >= ts.clip.bottom) continue;
        uint32_t* drow = td.pPixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(td.nPitch);
        const uint32_t* srow = sp + static_cast<std::size_t>(sy) * static_cast<std::size_t>(ts.nPitch);
        for (LONG x = dstRect.left; x < dstRect.right; ++x) {
            const LONG dx = x - (xDest + td.ox);
            const LONG sx =
                xSrc + ts.ox + (same ? dx : static_cast<LONG>(static_cast<int64_t>(dx) * wSrc / wDest));
            // The destination pixel keeps its old value where the source has none.
            if (sx < ts.clip.left || sx >= ts.clip.right) continue;
            drow[x] = srow[sx];
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // Passing the same size for source and destination selects the unscaled path, so the two calls
    // share all clipping and error rules.
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

// Gives CLR_INVALID for a point outside the clip too, even if the surface has a pixel there.
COLORREF GetPixel(HDC hdc, int x, int y) {
    const uint32_t* p = PixelAt(hdc, x, y);
    return p ? ColorOfPixel(*p) : CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    uint32_t* p = PixelAt(hdc, x, y);
    if (!p) return CLR_INVALID;
    *p = PixelOf(color);
    return color & 0xFFFFFF;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    GdiDC* dc = FindDC(hDC);
    if (!dc) return FALSE;
    const GdiIcon* icon = ObjectTable::Get().FindAs<GdiIcon>(hIcon, GdiKind::Icon);
    if (!icon) return FALSE;
    const DrawTarget t = TargetOf(*dc);
    if (t.IsEmpty()) return TRUE;
    const RECT r = IntersectRects(DrawingToSurface(t, X, Y, X + icon->cx, Y + icon->cy), t.clip);
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint32_t* row = t.pPixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(t.nPitch);
        // The icon row counts from the unclipped Y, so an icon hanging over the top edge starts at
        // the right row: at surface position -3, surface row 0 shows icon row 3.
        const uint32_t* irow =
            icon->argb.data() + static_cast<std::size_t>(y - (Y + t.oy)) * static_cast<std::size_t>(icon->cx);
        for (LONG x = r.left; x < r.right; ++x) {
            const uint32_t s = irow[x - (X + t.ox)];
            const uint32_t a = s >> 24;
            // The top byte is the alpha; fully transparent pixels leave the surface as it is.
            if (a != 0) row[x] = BlendPixel(row[x], s & 0xFFFFFF, a);
        }
    }
    return TRUE;
}
