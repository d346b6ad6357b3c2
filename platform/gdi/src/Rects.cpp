// Rectangle helpers with the Windows rules (right and bottom exclusive).
#include <kv/gdi/Gdi.h>

#include <algorithm>

// Computes and tests rectangles for callers that may pass null or empty ones: null gives FALSE, or
// TRUE from the emptiness test that the combining functions build on. Both of those finish their
// result before storing it, so the destination may also be one of the sources. With nothing left,
// they store all zeros.
BOOL IsRectEmpty(const RECT* lprc) {
    return !lprc || lprc->left >= lprc->right || lprc->top >= lprc->bottom;
}

BOOL IntersectRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    // Rectangles that only touch share no pixel: {0,0,4,4} and {4,0,8,4} give left 4 and right 4,
    // which counts as empty.
    const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
                 std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
    *lprcDst = IsRectEmpty(&r) ? RECT{0, 0, 0, 0} : r;
    return !IsRectEmpty(lprcDst);
}

// An empty source adds nothing wherever it lies: {5,5,5,9} with {0,0,2,2} gives {0,0,2,2}, not a
// box around both.
BOOL UnionRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    if (IsRectEmpty(lprcSrc1)) {
        *lprcDst = IsRectEmpty(lprcSrc2) ? RECT{0, 0, 0, 0} : *lprcSrc2;
    } else if (IsRectEmpty(lprcSrc2)) {
        *lprcDst = *lprcSrc1;
    } else {
        *lprcDst =
            RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                 std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
    }
    return !IsRectEmpty(lprcDst);
}

BOOL OffsetRect(RECT* lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL SetRect(RECT* lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL PtInRect(const RECT* lprc, POINT pt) {
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}
