#pragma once
// Private state of the drawing layer: the kinds of GDI objects, the table that turns handles into
// objects, and where a DC's drawing lands. The table is process-wide and locked; an object itself
// is used only by its owner thread (stock objects are never changed after they are made).
#include <kv/base/ThreadRole.h>
#include <kv/gdi/Gdi.h>
#include <kv/gdi/GdiSurface.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

class CFontFace;

enum class GdiKind { Bitmap, Pen, Brush, Font, DC, Icon };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiKind kind;
    ThreadRole role;
    bool stock = false;
    int nHolds = 0;  // DC states (current and saved) that hold it
    bool deletePending = false;
};

struct GdiBitmap : GdiObject {
    GdiBitmap() : GdiObject(GdiKind::Bitmap) {}
    int cx = 0, cy = 0;
    std::vector<uint32_t> pixels;    // 0x00RRGGBB, top row first
    GdiObject* pHolderDC = nullptr;  // the DC it is selected into (current or saved state)
};

struct GdiIcon : GdiObject {
    GdiIcon() : GdiObject(GdiKind::Icon) {}
    int cx = 0, cy = 0;
    std::vector<uint32_t> argb;
};

struct GdiPen : GdiObject {
    GdiPen() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct GdiBrush : GdiObject {
    GdiBrush() : GdiObject(GdiKind::Brush) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct GdiFont : GdiObject {
    GdiFont();
    ~GdiFont() override;
    LOGFONTA lf{};
    std::unique_ptr<CFontFace> face;  // opened at the first text call
    bool faceTried = false;
};

struct DcState {
    GdiBitmap* bitmap = nullptr;
    GdiPen* pen = nullptr;
    GdiBrush* brush = nullptr;
    GdiFont* font = nullptr;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
};

struct GdiDC : GdiObject {
    GdiDC() : GdiObject(GdiKind::DC) {}
    DcState cur;
    std::vector<DcState> saved;
    bool screen = false;
    HWND hwnd = nullptr;  // set for window DCs
    SurfaceView view;     // window DCs: the surface lent by the window layer
    POINT origin{};
    RECT client{};  // window DCs, DC coordinates
    RECT clip{};
};

// Where a DC's drawing lands: surface pixels, the DC origin on it, and the clip in surface
// coordinates (already inside the surface). Empty (pPixels null) for the screen DC.
struct DrawTarget {
    uint32_t* pPixels = nullptr;
    int nPitch = 0;
    int nWidth = 0;
    int nHeight = 0;
    int ox = 0, oy = 0;
    RECT clip{};
    [[nodiscard]] bool IsEmpty() const {
        return !pPixels || clip.left >= clip.right || clip.top >= clip.bottom;
    }
};

class ObjectTable {
public:
    static ObjectTable& Get();
    // Adds an object and returns its handle value.
    void* Add(std::unique_ptr<GdiObject> obj);
    // The object of a handle of the wanted kind, checked against the caller's thread; null with
    // ERROR_INVALID_HANDLE when unknown or of another kind.
    GdiObject* Find(const void* h);
    template <class T>
    T* FindAs(const void* h, GdiKind kind) {
        GdiObject* o = Find(h);
        return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
    }
    // Frees the object now.
    void Remove(GdiObject* obj);

private:
    std::mutex m_lock;
    std::unordered_map<const void*, std::unique_ptr<GdiObject>> m_objects;
};

// A DC state starts or stops holding an object; an object whose DeleteObject waited for the last
// holder goes when it is let go.
void HoldObject(GdiObject* obj);
void LetObject(GdiObject* obj);
// Swaps the current state's object of obj's kind for obj; returns the previous one.
GdiObject* SwapSelected(GdiDC& dc, GdiObject* obj);

[[nodiscard]] GdiDC* FindDC(HDC hdc);
[[nodiscard]] DrawTarget TargetOf(GdiDC& dc);
// The colour of a brush handle (also a system colour index + 1); false for the hollow brush or a
// wrong handle.
[[nodiscard]] bool BrushColor(HBRUSH hbr, COLORREF& color);
[[nodiscard]] GdiBrush* StockBrush(int i);
[[nodiscard]] GdiPen* StockPen(int i);
[[nodiscard]] GdiFont* StockFont();
[[nodiscard]] GdiBitmap* StockBitmap();

// 0x00RRGGBB surface words and COLORREFs.
constexpr uint32_t PixelOf(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
constexpr COLORREF ColorOfPixel(uint32_t p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}
// dst moved towards src by cov / 255, channel by channel.
constexpr uint32_t BlendPixel(uint32_t dst, uint32_t src, uint32_t cov) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * cov + d * (255 - cov) + 127) / 255) << shift;
    }
    return out;
}
// Fills the intersection of r (surface coordinates) with the target's clip.
void FillSurfaceRect(const DrawTarget& t, RECT r, uint32_t pixel);
[[nodiscard]] RECT IntersectRects(const RECT& a, const RECT& b);

}  // namespace platform::gdi
