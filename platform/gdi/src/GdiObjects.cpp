// The handle table, stock objects, pens, brushes, bitmaps and icons.
#include "GdiObjects.h"

#include "FontFace.h"

#include <kv/base/LastError.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace platform::gdi {
namespace {

// Keeps sizes within 32-bit range: 16384 * 16384 is 268,435,456 pixels, and a row is at most
// 65,536 bytes.
constexpr int kMaxBitmapSide = 16384;
constexpr int kSysColorCount = 31;

// The system colours, as a default desktop shows them (RGB).
constexpr std::array<COLORREF, kSysColorCount> kSysColors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

// Made once, never changed afterwards, never freed: every thread may use them.
struct StockObjects {
    // Indexed by the stock number itself, WHITE_BRUSH (0) to NULL_BRUSH (5). The pointers here do
    // not own; the handle table does.
    std::array<GdiBrush*, 6> brushes{};
    // Indexed from WHITE_PEN, so the white pen is entry 0, the black one 1 and the null pen 2.
    std::array<GdiPen*, 3> pens{};
    GdiFont* font = nullptr;
    GdiBitmap* bitmap = nullptr;
    std::array<GdiBrush*, kSysColorCount> sysBrushes{};
};

template <class T>
T* AddStock(std::unique_ptr<T> obj) {
    // Marked before it enters the table, so no other thread can find it unmarked and apply the
    // thread check or hold counting to it.
    obj->stock = true;
    T* raw = obj.get();
    ObjectTable::Get().Add(std::move(obj));
    return raw;
}

GdiBrush* MakeStockBrush(bool hollow, COLORREF color) {
    auto b = std::make_unique<GdiBrush>();
    b->hollow = hollow;
    b->color = color;
    return AddStock(std::move(b));
}

GdiPen* MakeStockPen(int style, COLORREF color) {
    auto p = std::make_unique<GdiPen>();
    p->style = style;
    p->color = color;
    return AddStock(std::move(p));
}

// Built on first use; the language makes other threads wait until the static is complete. Nothing
// called while building may call Stock() itself, as that would re-enter the unfinished
// initialisation.
const StockObjects& Stock() {
    static const StockObjects s_stock = [] {
        StockObjects s;
        // The order must follow the stock numbers, because GetStockObject and StockBrush index
        // this array directly. The last entry is the hollow brush.
        s.brushes = {MakeStockBrush(false, RGB(255, 255, 255)), MakeStockBrush(false, RGB(192, 192, 192)),
                     MakeStockBrush(false, RGB(128, 128, 128)), MakeStockBrush(false, RGB(64, 64, 64)),
                     MakeStockBrush(false, RGB(0, 0, 0)),       MakeStockBrush(true, 0)};
        s.pens = {MakeStockPen(PS_SOLID, RGB(255, 255, 255)), MakeStockPen(PS_SOLID, RGB(0, 0, 0)),
                  MakeStockPen(PS_NULL, 0)};
        auto font = std::make_unique<GdiFont>();
        font->lf.lfHeight = 16;
        font->lf.lfWeight = FW_NORMAL;
        font->lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(font->lf.lfFaceName, "Tahoma");
        s.font = AddStock(std::move(font));
        auto bitmap = std::make_unique<GdiBitmap>();
        bitmap->cx = bitmap->cy = 1;
        bitmap->pixels.assign(1, 0xFFFFFF);
        s.bitmap = AddStock(std::move(bitmap));
        for (int i = 0; i < kSysColorCount; ++i) s.sysBrushes[i] = MakeStockBrush(false, kSysColors[i]);
        return s;
    }();
    return s_stock;
}

// Pixels for a new bitmap or icon: a size of 1 to 16384 each way, and that many pixels given.
bool IsSoundPicture(int cx, int cy, const uint32_t* argb, std::size_t nPixels) {
    // The sides are checked before they are multiplied, so the product cannot overflow and the
    // casts see positive values. More pixels than needed are accepted, and the surplus is ignored.
    if (cx < 1 || cy < 1 || cx > kMaxBitmapSide || cy > kMaxBitmapSide || !argb ||
        nPixels < static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

template <class T>
HGDIOBJ AddOwned(std::unique_ptr<T> obj) {
    return ObjectTable::Get().Add(std::move(obj));
}

}  // namespace

GdiFont::GdiFont() : GdiObject(GdiKind::Font) {}
GdiFont::~GdiFont() = default;

ObjectTable& ObjectTable::Get() {
    static ObjectTable s_table;
    return s_table;
}

// The handle is the object's address, read before the pointer is moved away. The table owns the
// object from here until Remove.
void* ObjectTable::Add(std::unique_ptr<GdiObject> obj) {
    void* h = obj.get();
    std::lock_guard<std::mutex> lock(m_lock);
    m_objects.emplace(h, std::move(obj));
    return h;
}

// The one place a handle is checked: it is looked up as a key and never dereferenced first, so a
// stale or invented value fails with ERROR_INVALID_HANDLE. Objects waiting for deletion count as
// gone, although a DC may still draw with them through its own pointer. The lock covers the lookup
// only, not later use of the result.
GdiObject* ObjectTable::Find(const void* h) {
    GdiObject* o = nullptr;
    if (h) {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_objects.find(h);
        if (it != m_objects.end() && !it->second->deletePending) o = it->second.get();
    }
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Stock objects are shared by all threads, so they are exempt from the thread check that other
    // objects get.
    if (!o->stock) KV_ASSERT_THREAD(o->role);
    return o;
}

void ObjectTable::Remove(GdiObject* obj) {
    // Declared outside the locked block so that the object is destroyed after the lock is
    // released; a destructor that takes time or reaches the table again then cannot block it.
    std::unique_ptr<GdiObject> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_objects.find(obj);
        if (it == m_objects.end()) return;
        gone = std::move(it->second);
        m_objects.erase(it);
    }
}

// Counts the DCs that have the object selected. Stock objects are not counted: they are never
// freed, and an unsynchronised counter shared between threads would be a data race.
void HoldObject(GdiObject* obj) {
    if (obj && !obj->stock) ++obj->nHolds;
}

// Undoes one HoldObject. When the last hold goes, a bitmap forgets its holding DC, and an object
// that DeleteObject had marked is destroyed, so obj may be dangling after this call.
void LetObject(GdiObject* obj) {
    if (!obj || obj->stock) return;
    if (--obj->nHolds > 0) return;
    if (obj->kind == GdiKind::Bitmap) static_cast<GdiBitmap*>(obj)->pHolderDC = nullptr;
    if (obj->deletePending) ObjectTable::Get().Remove(obj);
}

// Puts obj into the DC slot for its kind, takes a hold on it and returns the previous object. The
// hold on the previous object is not released here, so the caller must do that with LetObject when
// done with it. obj must not be null; a kind that cannot be selected changes nothing and returns
// null.
GdiObject* SwapSelected(GdiDC& dc, GdiObject* obj) {
    const auto swap = [obj](auto*& slot) -> GdiObject* {
        GdiObject* old = slot;
        // Each slot has its own pointer type; the switch below has matched it to the object's
        // kind, which makes the downcast valid.
        slot = static_cast<std::remove_reference_t<decltype(slot)>>(obj);
        HoldObject(obj);
        return old;
    };
    switch (obj->kind) {
        case GdiKind::Bitmap:
            return swap(dc.cur.bitmap);
        case GdiKind::Pen:
            return swap(dc.cur.pen);
        case GdiKind::Brush:
            return swap(dc.cur.brush);
        case GdiKind::Font:
            return swap(dc.cur.font);
        default:
            return nullptr;
    }
}

GdiDC* FindDC(HDC hdc) {
    return ObjectTable::Get().FindAs<GdiDC>(hdc, GdiKind::DC);
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Any empty result becomes all zeros, so loops over it do not run and no inverted edges get
    // out: 0 to 10 against 20 to 30 would otherwise leave left 20 and right 10.
    if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
    return r;
}

// Describes where a DC draws: a window DC on its view of the surface, shifted by the origin, and a
// memory DC on its selected bitmap. A screen DC, or one without pixels, gets a default target. The
// pointer goes straight into the surface or bitmap, so the target should be fetched anew for each
// operation and not kept.
DrawTarget TargetOf(GdiDC& dc) {
    DrawTarget t;
    if (dc.hwnd) {
        if (!dc.view.pPixels) return t;
        t.pPixels = dc.view.pPixels;
        t.nPitch = dc.view.nPitch;
        t.nWidth = dc.view.nWidth;
        t.nHeight = dc.view.nHeight;
        t.ox = dc.origin.x;
        t.oy = dc.origin.y;
        const RECT clip{dc.clip.left + t.ox, dc.clip.top + t.oy, dc.clip.right + t.ox, dc.clip.bottom + t.oy};
        // The DC's clip is moved to surface coordinates and cut to the surface; the drawing code
        // does no other bounds check. With origin x 100, a clip of 0 to 200 becomes 100 to 300,
        // and on a surface 250 wide it ends at 250.
        t.clip = IntersectRects(clip, RECT{0, 0, t.nWidth, t.nHeight});
        return t;
    }
    if (dc.screen || !dc.cur.bitmap || dc.cur.bitmap->pixels.empty()) return t;
    GdiBitmap& b = *dc.cur.bitmap;
    t.pPixels = b.pixels.data();
    t.nPitch = b.cx;
    t.nWidth = b.cx;
    t.nHeight = b.cy;
    t.clip = RECT{0, 0, b.cx, b.cy};
    return t;
}

void FillSurfaceRect(const DrawTarget& t, RECT r, uint32_t pixel) {
    if (t.IsEmpty()) return;
    // Callers may pass rectangles that are inverted or reach outside the surface; this step makes
    // the row pointers below valid. The pitch counts pixels, not bytes.
    r = IntersectRects(r, t.clip);
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint32_t* row = t.pPixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(t.nPitch);
        std::fill(row + r.left, row + r.right, pixel);
    }
}

bool BrushColor(HBRUSH hbr, COLORREF& color) {
    const auto v = reinterpret_cast<uintptr_t>(hbr);
    // Windows lets a small integer stand for a brush. Value 6, for instance, is entry 5 of the
    // table, which is white. Zero is not in the range and goes on to the handle lookup, where it
    // fails.
    if (v >= 1 && v <= static_cast<uintptr_t>(kSysColorCount)) {  // a system colour index + 1
        color = kSysColors[v - 1];
        return true;
    }
    (void)Stock();  // the stock brushes must exist before a handle can be one
    const GdiBrush* b = ObjectTable::Get().FindAs<GdiBrush>(hbr, GdiKind::Brush);
    // A hollow brush has no colour to give; color is left unchanged on failure.
    if (!b || b->hollow) return false;
    color = b->color;
    return true;
}

// Takes 0 to 5 and does no range check; GetStockObject is the checked way in.
GdiBrush* StockBrush(int i) {
    return Stock().brushes[static_cast<std::size_t>(i)];
}
// Takes 0 to 2, counted from the white pen, unlike GetStockObject, which takes the stock number
// and subtracts WHITE_PEN.
GdiPen* StockPen(int i) {
    return Stock().pens[static_cast<std::size_t>(i)];
}
GdiFont* StockFont() {
    return Stock().font;
}
GdiBitmap* StockBitmap() {
    return Stock().bitmap;
}

HBITMAP CreateBitmapFromPixels(int cx, int cy, const uint32_t* argb, std::size_t nPixels) {
    if (!IsSoundPicture(cx, cy, argb, nPixels)) return nullptr;
    auto b = std::make_unique<GdiBitmap>();
    b->cx = cx;
    b->cy = cy;
    b->pixels.resize(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    // Bitmaps keep the top byte zero, so any alpha given is dropped; ReadPixels puts an opaque one
    // back.
    for (std::size_t i = 0; i < b->pixels.size(); ++i) b->pixels[i] = argb[i] & 0xFFFFFF;
    return static_cast<HBITMAP>(AddOwned(std::move(b)));
}

HICON CreateIconFromPixels(int cx, int cy, const uint32_t* argb, std::size_t nPixels) {
    if (!IsSoundPicture(cx, cy, argb, nPixels)) return nullptr;
    auto icon = std::make_unique<GdiIcon>();
    icon->cx = cx;
    icon->cy = cy;
    // Unlike a bitmap, an icon keeps its alpha, which DrawIcon uses for blending.
    icon->argb.assign(argb, argb + static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    return static_cast<HICON>(AddOwned(std::move(icon)));
}

bool ReadIconPixels(HICON hIcon, int& cx, int& cy, std::vector<uint32_t>& argb) {
    const GdiIcon* icon = ObjectTable::Get().FindAs<GdiIcon>(hIcon, GdiKind::Icon);
    if (!icon) return false;
    cx = icon->cx;
    cy = icon->cy;
    argb = icon->argb;
    return true;
}

// Reads a bitmap or a DC as opaque ARGB, row by row without padding. Other kinds give false, and
// so does a DC without pixels or with no visible area.
bool ReadPixels(HGDIOBJ h, int& cx, int& cy, std::vector<uint32_t>& argb) {
    GdiObject* o = ObjectTable::Get().Find(h);
    if (!o) return false;
    if (o->kind == GdiKind::Bitmap) {
        const auto& b = *static_cast<GdiBitmap*>(o);
        cx = b.cx;
        cy = b.cy;
        argb.resize(b.pixels.size());
        for (std::size_t i = 0; i < b.pixels.size(); ++i) argb[i] = 0xFF000000 | b.pixels[i];
        return true;
    }
    if (o->kind != GdiKind::DC) return false;
    auto& dc = *static_cast<GdiDC*>(o);
    const DrawTarget t = TargetOf(dc);
    if (!t.pPixels) return false;
    // A memory DC reads its bitmap; a window DC its window's client area, as far as the surface goes.
    RECT area{0, 0, t.nWidth, t.nHeight};
    // The client rectangle is used rather than the clip, so the result does not depend on what
    // part is being repainted. A window partly off the surface yields a smaller picture than its
    // client area.
    if (dc.hwnd)
        area = IntersectRects(RECT{dc.client.left + t.ox, dc.client.top + t.oy, dc.client.right + t.ox,
                                   dc.client.bottom + t.oy},
                              area);
    const int x0 = area.left, y0 = area.top;
    cx = area.right - area.left;
    cy = area.bottom - area.top;
    if (cx < 1 || cy < 1) return false;
    argb.resize(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)] =
                0xFF000000 | t.pPixels[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(t.nPitch) +
                                       static_cast<std::size_t>(x0 + x)];
    return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ GetStockObject(int i) {
    const StockObjects& s = Stock();
    // The brush numbers serve as indices directly, while the pens follow them and have to be
    // shifted down to zero.
    if (i >= WHITE_BRUSH && i <= NULL_BRUSH) return s.brushes[static_cast<std::size_t>(i)];
    if (i >= WHITE_PEN && i <= NULL_PEN) return s.pens[static_cast<std::size_t>(i - WHITE_PEN)];
    if (i == SYSTEM_FONT || i == DEFAULT_GUI_FONT) return s.font;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

DWORD GetSysColor(int nIndex) {
    return nIndex >= 0 && nIndex < kSysColorCount ? kSysColors[static_cast<std::size_t>(nIndex)] : 0;
}

// Returns a shared stock brush, so DeleteObject on it succeeds without freeing anything. An index
// outside 0 to 30 gives null and leaves the last error alone.
HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= kSysColorCount) return nullptr;
    return reinterpret_cast<HBRUSH>(Stock().sysBrushes[static_cast<std::size_t>(nIndex)]);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<GdiBrush>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddOwned(std::move(b)));
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle != PS_SOLID && iStyle != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<GdiPen>();
    p->style = iStyle;
    // A width of 0 or less means one pixel. Rectangle depends on at least 1, as its band
    // arithmetic uses width - 1.
    p->width = std::clamp(cWidth, 1, 1024);
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(AddOwned(std::move(p)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    (void)Stock();
    // The DC is checked for validity and otherwise not used, as all bitmaps share one pixel
    // format; a null DC is accepted.
    if (hdc && !FindDC(hdc)) return nullptr;
    if (cx < 1 || cy < 1 || cx > kMaxBitmapSide || cy > kMaxBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<GdiBitmap>();
    b->cx = cx;
    b->cy = cy;
    // A new bitmap starts out black.
    b->pixels.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    return static_cast<HBITMAP>(AddOwned(std::move(b)));
}

BOOL DeleteObject(HGDIOBJ ho) {
    (void)Stock();
    GdiObject* o = ObjectTable::Get().Find(ho);
    // DCs and icons have their own ways of being released, so they are refused here. Find has
    // already set the error for an unknown handle, which is why it is set only when an object was
    // found.
    if (!o || o->kind == GdiKind::DC || o->kind == GdiKind::Icon) {
        if (o) SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;
    // A DC still points at the object, so freeing it now would leave that pointer dangling. Find
    // hides it from this moment, so a second DeleteObject on the same handle fails.
    if (o->nHolds > 0) {
        o->deletePending = true;  // goes when the last DC lets it go
        return TRUE;
    }
    ObjectTable::Get().Remove(o);
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon) {
    GdiIcon* icon = ObjectTable::Get().FindAs<GdiIcon>(hIcon, GdiKind::Icon);
    if (!icon) return FALSE;
    // Removed at once: SwapSelected never puts an icon into a DC, so no hold can be outstanding.
    ObjectTable::Get().Remove(icon);
    return TRUE;
}

// Answers for bitmaps only; other kinds give 0. A null buffer asks for the size needed, and a
// buffer smaller than BITMAP is refused rather than filled in part.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    const GdiBitmap* b = ObjectTable::Get().FindAs<GdiBitmap>(h, GdiKind::Bitmap);
    if (!b) return 0;
    if (!pv) return static_cast<int>(sizeof(BITMAP));
    if (c < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Reported as one plane of 32 bits, so a row is four bytes per pixel: 400 for a width of 100.
    // The bits pointer is null, so the pixels themselves are not exposed.
    BITMAP bm{0, b->cx, b->cy, b->cx * 4, 1, 32, nullptr};
    std::memcpy(pv, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
}
