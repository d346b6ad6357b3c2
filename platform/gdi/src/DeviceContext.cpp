// Device contexts: memory, screen and window DCs, their selected objects and saved states.
#include "GdiObjects.h"

#include <kv/base/LastError.h>

#include <atomic>

namespace platform::gdi {
namespace {

// Both hooks stay null until the window layer sets them. Until then GetDC fails for a window and
// ReleaseDC returns 0.
std::atomic<WindowDcGetter> s_dcGetter{nullptr};
std::atomic<WindowDcReleaser> s_dcReleaser{nullptr};

void InitState(DcState& s) {
    s.bitmap = StockBitmap();
    // Stock pens are counted from WHITE_PEN, so BLACK_PEN is 7 - 6 = 1. Brushes start at 0 and
    // need no offset.
    s.pen = StockPen(BLACK_PEN - WHITE_PEN);
    s.brush = StockBrush(WHITE_BRUSH);
    s.font = StockFont();
}

void LetState(DcState& s) {
    LetObject(s.bitmap);
    LetObject(s.pen);
    LetObject(s.brush);
    LetObject(s.font);
}

// Counterpart of LetState: each further copy of a state needs its own holds, because each copy is
// let go separately.
void HoldState(const DcState& s) {
    HoldObject(s.bitmap);
    HoldObject(s.pen);
    HoldObject(s.brush);
    HoldObject(s.font);
}

// The current state and every saved one have holds of their own, so all are let go before the DC
// leaves the table. Callers must not use dc afterwards.
void FreeDC(GdiDC* dc) {
    LetState(dc->cur);
    for (DcState& s : dc->saved) LetState(s);
    dc->saved.clear();
    ObjectTable::Get().Remove(dc);
}

HDC NewDC(bool screen) {
    auto dc = std::make_unique<GdiDC>();
    dc->screen = screen;
    InitState(dc->cur);
    return static_cast<HDC>(ObjectTable::Get().Add(std::move(dc)));
}

// Sets one colour of the DC's state and returns the one before (CLR_INVALID for a wrong DC).
COLORREF SwapDcColor(HDC hdc, COLORREF DcState::*member, COLORREF color) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->cur.*member;
    // The top byte is cut off: 0x12345678 is stored as 0x345678. A stored colour can therefore
    // never equal CLR_INVALID, which stays a clear sign of failure.
    dc->cur.*member = color & 0xFFFFFF;
    return old;
}

}  // namespace

HDC CreateWindowDC(HWND hWnd, const SurfaceView& view, POINT origin, const RECT& client, const RECT& clip) {
    auto dc = std::make_unique<GdiDC>();
    InitState(dc->cur);
    // A non-null hwnd is what marks a window DC: DeleteDC and bitmap selection refuse it, and only
    // such a DC is freed by FreeWindowDC.
    dc->hwnd = hWnd;
    dc->view = view;
    dc->origin = origin;
    dc->client = client;
    dc->clip = clip;
    return static_cast<HDC>(ObjectTable::Get().Add(std::move(dc)));
}

void FreeWindowDC(HDC hdc) {
    GdiDC* dc = FindDC(hdc);
    if (dc && dc->hwnd) FreeDC(dc);
}

HWND WindowOfDC(HDC hdc) {
    const GdiDC* dc = FindDC(hdc);
    return dc ? dc->hwnd : nullptr;
}

void SetWindowDcHooks(WindowDcGetter getter, WindowDcReleaser releaser) {
    s_dcGetter.store(getter);
    s_dcReleaser.store(releaser);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    // The given DC is only checked; nothing is copied from it.
    if (hdc && !FindDC(hdc)) return nullptr;
    return NewDC(false);
}

BOOL DeleteDC(HDC hdc) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (dc->hwnd) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FreeDC(dc);
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    if (!hWnd) return NewDC(true);
    // Loaded once, so the pointer tested is also the pointer called.
    const WindowDcGetter getter = s_dcGetter.load();
    if (!getter) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return getter(hWnd);
}

int ReleaseDC(HWND hWnd, HDC hdc) {
    GdiDC* dc = FindDC(hdc);
    if (!dc || dc->hwnd != hWnd) return 0;
    if (!hWnd) {
        // A memory DC has no window either and so passes the check above; it must go through
        // DeleteDC instead.
        if (!dc->screen) return 0;
        FreeDC(dc);
        return 1;
    }
    const WindowDcReleaser releaser = s_dcReleaser.load();
    return releaser ? releaser(hWnd, hdc) : 0;
}

int SaveDC(HDC hdc) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return 0;
    // Taken before the copy is stored, so that the current and the saved state can each let go
    // once.
    HoldState(dc->cur);
    dc->saved.push_back(dc->cur);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    // With three saved states, -1 gives level 3 and -3 gives level 1; -4 gives 0 and is refused.
    const int level = nSavedDC < 0 ? depth + 1 + nSavedDC : nSavedDC;
    if (nSavedDC == 0 || level < 1 || level > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The restored state takes over the saved state's holds; the current and the later saved
    // states let theirs go.
    DcState restored = dc->saved[static_cast<std::size_t>(level - 1)];
    // With three saved states and level 2, the second becomes current, the third is let go and one
    // stays saved. The saved state's own holds keep objects it shares with the current state alive
    // meanwhile.
    LetState(dc->cur);
    for (std::size_t i = static_cast<std::size_t>(level); i < dc->saved.size(); ++i) LetState(dc->saved[i]);
    dc->saved.resize(static_cast<std::size_t>(level - 1));
    dc->cur = restored;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    GdiDC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    GdiObject* o = ObjectTable::Get().Find(h);
    // DCs and icons are handles in the same table, but cannot be selected.
    if (!o || o->kind == GdiKind::DC || o->kind == GdiKind::Icon) return nullptr;
    if (o->kind == GdiKind::Bitmap) {
        auto* b = static_cast<GdiBitmap*>(o);
        if (dc->hwnd || dc->screen) return nullptr;                           // only memory DCs take bitmaps
        // The stock bitmap is exempt because every new DC starts with it.
        if (!b->stock && b->pHolderDC && b->pHolderDC != dc) return nullptr;  // one DC at a time
        if (!b->stock) b->pHolderDC = dc;
    }
    GdiObject* old = SwapSelected(*dc, o);
    LetObject(old);  // frees an object whose deletion waited for this DC; its handle then is stale
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SwapDcColor(hdc, &DcState::text, color);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return SwapDcColor(hdc, &DcState::bk, color);
}

COLORREF GetTextColor(HDC hdc) {
    const GdiDC* dc = FindDC(hdc);
    return dc ? dc->cur.text : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
    const GdiDC* dc = FindDC(hdc);
    return dc ? dc->cur.bk : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    GdiDC* dc = FindDC(hdc);
    // Valid modes are 1 and 2, so a return of 0 can only mean failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->cur.bkMode;
    dc->cur.bkMode = mode;
    return old;
}
