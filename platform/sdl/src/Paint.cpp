// Painting of software windows: update rectangles, BeginPaint/EndPaint, window DCs on the back
// surface, erasing with the class brush, and showing the surface with SDL_UpdateWindowSurface.
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/gdi/GdiSurface.h>
#include <kv/gdi/Paint.h>
#include <kv/sdl/SdlBridge.h>

#include <algorithm>
#include <cstring>

namespace platform::wm {
namespace {

// Collects the areas of windows that need painting and turns them into drawing on a shared back
// surface. A child draws into the surface of its top-level window, at an origin found by walking
// up its parents. Invalidation enlarges a window's update rectangle under the window system lock;
// BeginPaint takes and clears it and returns a DC clipped to it, and EndPaint frees the DC and
// shows that part through SDL. Window DCs from the GDI hooks go the same way with the whole client
// area. What SDL needs is copied out under the lock and used after it is released.
bool IsEmptyRect(const RECT& r) {
    return IsRectEmpty(&r) != FALSE;
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{};
    IntersectRect(&r, &a, &b);
    return r;
}

RECT Union(const RECT& a, const RECT& b) {
    // UnionRect ignores an empty rectangle, so the first part added to an empty update is taken as
    // it is.
    RECT r{};
    UnionRect(&r, &a, &b);
    return r;
}

RECT ClientOf(const Window& w) {
    // The client area is as large as the whole window rectangle; no frame is taken off.
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

RECT Offset(const RECT& r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Where w's client area lies on its top-level window's surface, and the part of it that the
// ancestors' client areas leave visible (surface coordinates). Null when the chain is broken.
struct SurfacePlace {
    Window* top = nullptr;
    POINT origin{};
    RECT visible{};
};

// Walks up the parents, adding positions and clipping at each step. Take a window of 50x50 at
// (5,5) inside one of 30x30 at (10,20) on a 200x100 top-level window: visible becomes (5,5,30,30)
// after the first step and (15,25,40,50) after the second, with origin (15,25). Lock held.
SurfacePlace PlaceLocked(WindowSystem& sys, Window& w) {
    SurfacePlace place;
    Window* cur = &w;
    LONG x = 0, y = 0;
    RECT visible = ClientOf(w);
    while (cur->parent) {
        Window* p = sys.FindLocked(cur->parent);
        if (!p) return {};
        x += cur->rect.left;
        y += cur->rect.top;
        visible = Offset(visible, cur->rect.left, cur->rect.top);  // now in p's client coordinates
        visible = Intersection(visible, ClientOf(*p));
        cur = p;
    }
    place.top = cur;
    place.origin = POINT{x, y};
    place.visible = visible;
    return place;
}

platform::gdi::SurfaceView ViewOf(const Window& top) {
    platform::gdi::SurfaceView view;
    // A window without a software surface gives the default view, with no pixels set here.
    if (!top.software || !top.surface) return view;
    view.pPixels = top.surface->data();
    // The pitch is counted in pixels, not bytes.
    view.nPitch = top.surfaceW;
    view.nWidth = top.surfaceW;
    view.nHeight = top.surfaceH;
    // Lets a DC go on drawing into this buffer after SizeSurfaceLocked has replaced it.
    view.keepAlive = top.surface;
    return view;
}

// Copies part of the back surface (surface coordinates) to the SDL window and shows it.
// Main thread, lock not held: SDL is not called under the lock.
void Present(SDL_Window* sdl, const std::shared_ptr<std::vector<uint32_t>>& pixels, int w, int h, RECT r) {
    if (!sdl || !pixels) return;
    SDL_Surface* s = SDL_GetWindowSurface(sdl);
    if (!s) return;
    // The SDL surface and the back surface can differ in size around a resize. Clipping to the
    // smaller of both keeps the copy inside each buffer.
    r = Intersection(r, RECT{0, 0, std::min(w, s->w), std::min(h, s->h)});
    if (IsEmptyRect(r)) return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    // The source is counted in pixels: with w = 640, top = 2 and left = 3 it starts at pixel 1283.
    // The target below is counted in bytes, because its pitch and pixel size come from SDL.
    const uint32_t* src = pixels->data() + static_cast<std::size_t>(r.top) * static_cast<std::size_t>(w) +
                          static_cast<std::size_t>(r.left);
    auto* dst = static_cast<uint8_t*>(s->pixels) +
                static_cast<std::size_t>(r.top) * static_cast<std::size_t>(s->pitch) +
                static_cast<std::size_t>(r.left) * s->format->BytesPerPixel;
    SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_RGB888, src, w * 4,
                      s->format->format, dst, s->pitch);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    const SDL_Rect shown{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_UpdateWindowSurfaceRects(sdl, &shown, 1);
}

// What Present needs, copied under the lock. The shared pointer keeps the pixels if the surface is
// replaced before they are shown, and a job left at its defaults makes Present do nothing.
struct PresentJob {
    SDL_Window* sdl = nullptr;
    std::shared_ptr<std::vector<uint32_t>> pixels;
    int w = 0, h = 0;
    RECT r{};
};

// The part of hWnd's client rectangle r (client coordinates) to show. Lock held.
PresentJob PresentJobLocked(WindowSystem& sys, HWND hWnd, const RECT& r) {
    PresentJob job;
    Window* w = sys.FindLocked(hWnd);
    if (!w) return job;
    const SurfacePlace place = PlaceLocked(sys, *w);
    if (!place.top || !place.top->software) return job;
    job.sdl = place.top->sdl;
    job.pixels = place.top->surface;
    job.w = place.top->surfaceW;
    job.h = place.top->surfaceH;
    // Clipped to the visible part, so that a child does not show areas its ancestors cut off.
    job.r = Intersection(Offset(r, place.origin.x, place.origin.y), place.visible);
    return job;
}

// A window DC whose drawing stays inside clip (client coordinates). NULL for a wrong window or
// another thread.
HDC MakeWindowDC(HWND hWnd, const RECT* clip) {
    WindowSystem& sys = WindowSystem::Get();
    platform::gdi::SurfaceView view;
    POINT origin{};
    RECT client{};
    RECT dcClip{};
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Window DCs are handed out only to the thread that owns the window.
        if (!w->queue || w->queue->owner != std::this_thread::get_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        const SurfacePlace place = PlaceLocked(sys, *w);
        if (place.top) view = ViewOf(*place.top);
        origin = place.origin;
        client = ClientOf(*w);
        dcClip = Offset(place.visible, -origin.x, -origin.y);  // back to client coordinates
        if (clip) dcClip = Intersection(dcClip, *clip);
    }
    return platform::gdi::CreateWindowDC(hWnd, view, origin, client, dcClip);
}

HDC GetWindowDcHook(HWND hWnd) {
    return MakeWindowDC(hWnd, nullptr);
}

// Frees a window DC and shows rect (client coordinates; null: the whole client area).
void FreeAndPresent(HWND hWnd, HDC hdc, const RECT* rect) {
    platform::gdi::FreeWindowDC(hdc);
    PresentJob job;
    {
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        // Looked up again because the window may have been destroyed while the DC was in use; then
        // the job stays empty.
        if (Window* w = sys.FindLocked(hWnd)) job = PresentJobLocked(sys, hWnd, rect ? *rect : ClientOf(*w));
    }
    Present(job.sdl, job.pixels, job.w, job.h, job.r);
}

int ReleaseWindowDcHook(HWND hWnd, HDC hdc) {
    // A DC that belongs to another window is refused and left alone.
    if (platform::gdi::WindowOfDC(hdc) != hWnd) return 0;
    FreeAndPresent(hWnd, hdc, nullptr);
    return 1;
}

// The window, or null with ERROR_INVALID_WINDOW_HANDLE. Lock held.
Window* FindOrFailLocked(WindowSystem& sys, HWND hWnd) {
    Window* w = sys.FindLocked(hWnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

}  // namespace

// Marks part of a window, in its client coordinates, for painting and passes the overlap on to its
// visible children, each in its own coordinates. Lock held. Hidden windows collect nothing.
void InvalidateLocked(WindowSystem& sys, Window& w, const RECT& r, bool erase) {
    if (w.destroying || !w.visible) return;
    const RECT part = Intersection(r, ClientOf(w));
    if (IsEmptyRect(part)) return;
    // One bounding rectangle is kept: (0,0,10,10) and (50,50,60,60) together give (0,0,60,60).
    w.update = Union(w.update, part);
    w.updateErase = w.updateErase || erase;
    w.paintPending = true;
    // Children lie on the same surface: what the parent repaints over them, they repaint after it.
    for (auto& [id, c] : sys.m_windows) {
        if (c->parent != w.hwnd || c->destroying || !c->visible) continue;
        const RECT overlap = Intersection(part, c->rect);
        if (!IsEmptyRect(overlap))
            InvalidateLocked(sys, *c, Offset(overlap, -c->rect.left, -c->rect.top), erase);
    }
}

void InvalidateAllLocked(WindowSystem& sys, Window& w) {
    if (!w.software && !w.parent) {
        w.paintPending = true;  // a window of the device: its WndProc decides what to do
        return;
    }
    InvalidateLocked(sys, w, ClientOf(w), true);
}

void SizeSurfaceLocked(Window& w) {
    if (!w.software) return;
    // At least one pixel each way, so a window of zero size still has a buffer.
    const int cx = std::max<LONG>(1, w.rect.right - w.rect.left),
              cy = std::max<LONG>(1, w.rect.bottom - w.rect.top);
    if (w.surface && w.surfaceW == cx && w.surfaceH == cy) return;
    // A new buffer: DCs still drawing into the old one keep it alive and harmlessly finish there.
    auto pixels = std::make_shared<std::vector<uint32_t>>(
        static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    // The old picture is kept from the top left corner, and new area starts at 0. Rows are copied
    // one by one because the two buffers have different widths.
    if (w.surface)
        for (int y = 0; y < std::min(cy, w.surfaceH); ++y)
            std::memcpy(
                pixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx),
                w.surface->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w.surfaceW),
                static_cast<std::size_t>(std::min(cx, w.surfaceW)) * 4);
    w.surface = std::move(pixels);
    w.surfaceW = cx;
    w.surfaceH = cy;
}

void InstallWindowDcHooks() {
    platform::gdi::SetWindowDcHooks(&GetWindowDcHook, &ReleaseWindowDcHook);
}

LRESULT EraseBackground(HWND hWnd, HDC hdc) {
    HBRUSH brush = nullptr;
    RECT client{};
    {
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (!w) return 0;
        brush = w->background;
        client = ClientOf(*w);
    }
    // Without a class brush the answer is 0, which BeginPaint passes on as fErase so that the
    // painter erases for itself.
    if (!brush || !hdc) return 0;
    return FillRect(hdc, &client, brush) ? 1 : 0;
}

void DefaultPaint(HWND hWnd) {
    PAINTSTRUCT ps{};
    // The work is done by the pair itself: BeginPaint clears the pending update and has the
    // background erased, EndPaint shows it.
    if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
}

}  // namespace platform::wm

using namespace platform::wm;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    Window* w = FindOrFailLocked(sys, hWnd);
    if (!w) return FALSE;
    if (!w->software && !w->parent) {
        // A top-level window without a software surface keeps no rectangle here; it is due as a
        // whole or not at all. A hidden one does not become due.
        w->paintPending = w->paintPending || w->visible;
        return TRUE;
    }
    InvalidateLocked(sys, *w, lpRect ? *lpRect : ClientOf(*w), bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    Window* w = FindOrFailLocked(sys, hWnd);
    if (!w) return FALSE;
    // The update is kept as one rectangle: validating a part that covers it entirely empties it.
    const RECT& u = w->update;
    // With an update of (0,0,60,60), validating (0,0,60,30) changes nothing; the whole rectangle
    // stays due.
    const bool all = !lpRect || (lpRect->left <= u.left && lpRect->top <= u.top && lpRect->right >= u.right &&
                                 lpRect->bottom >= u.bottom);
    if (all) {
        w->update = RECT{};
        w->updateErase = false;
        w->paintPending = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w) return FALSE;
    if (lpRect) *lpRect = w->update;
    return !IsEmptyRect(w->update);
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return nullptr;
    WindowSystem& sys = WindowSystem::Get();
    RECT paint{};
    bool erase = false;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (!w || !w->queue || w->queue->owner != std::this_thread::get_id()) {
            SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Taken and cleared before any drawing, so an area invalidated while painting stays due
        // for the next WM_PAINT.
        paint = w->update;
        erase = w->updateErase;
        w->update = RECT{};
        w->updateErase = false;
        w->paintPending = false;
    }
    HDC hdc = MakeWindowDC(hWnd, &paint);
    if (!hdc) return nullptr;
    std::memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = paint;
    // WM_ERASEBKGND is sent only when an erase was asked for, and with the lock released. It draws
    // through the clipped DC, so only the update area is erased. fErase becomes true when the
    // window answers 0.
    lpPaint->fErase = erase && CallWindowProc(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    // The DC must come from this window; otherwise nothing is freed or shown.
    if (!lpPaint || platform::gdi::WindowOfDC(lpPaint->hdc) != hWnd) return FALSE;
    FreeAndPresent(hWnd, lpPaint->hdc, &lpPaint->rcPaint);
    return TRUE;
}

// Reads back the SDL window surface, not the back surface, so the result holds what Present has
// copied there. False for windows without a software surface.
bool platform::sdl::ReadWindowSurface(HWND hWnd, int& cx, int& cy, std::vector<uint32_t>& argb) {
    SDL_Window* sdl = nullptr;
    {
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (!w || !w->software || !w->sdl) return false;
        sdl = w->sdl;
    }
    SDL_Surface* s = SDL_GetWindowSurface(sdl);
    if (!s) return false;
    cx = s->w;
    cy = s->h;
    argb.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    SDL_ConvertPixels(cx, cy, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                      cx * 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // The window's pixel format may carry no alpha, so every pixel is made opaque.
    for (uint32_t& p : argb) p |= 0xFF000000;
    return true;
}

bool platform::sdl::HasOpenGl(HWND hWnd) {
    const uint32_t id = platform::sdl::GetWindowId(hWnd);
    // An id of 0 is taken as no SDL window, which gives false.
    SDL_Window* sdl = id ? SDL_GetWindowFromID(id) : nullptr;
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) != 0;
}
