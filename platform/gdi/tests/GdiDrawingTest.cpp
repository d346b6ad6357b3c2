// Drawing on 64x32 memory DCs, checked by reading the pixels back.
#include <kv/gdi/Gdi.h>
#include <kv/gdi/GdiSurface.h>

#include "GdiTestSurface.h"

#include <gtest/gtest.h>

#include <kv/base/ThreadRole.h>

#include <functional>
#include <string>
#include <thread>

namespace {

// Draws through the public GDI calls on small memory surfaces and compares single pixels, return
// values and handles with what is expected. One test runs a table of drawing steps, each on a
// fresh surface; the others cover copying and scaling, saved DC states, wrong handles, icon alpha
// and thread ownership. Surfaces start in one known colour, so a pixel that still has it was not
// drawn on. The thread test alone uses shared state: a list that a failure handler fills from a
// second thread.
constexpr int kDrawW = 64;
constexpr int kDrawH = 32;
constexpr COLORREF kDrawGrey = RGB(128, 128, 128);
// The three channels differ from each other and from the colours drawn here, so neither a stray
// write nor swapped channels can pass for untouched paper.
constexpr COLORREF kDrawPaper = RGB(10, 20, 30);

// A 64x32 memory DC on its own bitmap, filled with kDrawPaper.
class DrawingDc : public kvtest::GdiTestSurface {
public:
    DrawingDc() : GdiTestSurface(kDrawW, kDrawH, kDrawPaper) {}
};

struct PixelExpect {
    int x, y;
    COLORREF color;
};

// One row of the table: draw runs on a new surface, then each pixel of expect is read back.
// std::function lets a row hold a lambda that captures, such as the one taking the pen colour.
struct DrawingCase {
    const char* name;
    std::function<void(HDC)> draw;
    std::vector<PixelExpect> expect;
};

void DrawRectangleWithPen(HDC hdc, int width, COLORREF penColor) {
    HPEN pen = CreatePen(PS_SOLID, width, penColor);
    HBRUSH brush = CreateSolidBrush(kDrawGrey);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    Rectangle(hdc, 4, 4, 20, 12);
    // The old objects go back before the deletes. While a DC still holds an object, DeleteObject
    // only marks it, and it would live on until let go.
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiDrawing, TableOfDrawingCallsReadBackPixelByPixel) {
    const COLORREF red = RGB(255, 0, 0);
    const std::vector<DrawingCase> cases = {
        {"Rectangle: default pen frames one pixel, grey inside, right and bottom excluded",
         [](HDC hdc) {
             HBRUSH brush = CreateSolidBrush(kDrawGrey);
             HGDIOBJ old = SelectObject(hdc, brush);
             // Right and bottom are exclusive, so the rectangle covers columns 4 to 19 and rows 4
             // to 11. With the one-pixel frame taken off, the fill is columns 5 to 18 and rows 5
             // to 10.
             EXPECT_TRUE(Rectangle(hdc, 4, 4, 20, 12));
             SelectObject(hdc, old);
             DeleteObject(brush);
         },
         {{4, 4, 0},
          {19, 4, 0},
          {4, 11, 0},
          {19, 11, 0},
          {10, 4, 0},
          {4, 8, 0},
          {5, 5, kDrawGrey},
          {18, 10, kDrawGrey},
          {10, 8, kDrawGrey},
          {20, 8, kDrawPaper},
          {10, 12, kDrawPaper},
          {20, 12, kDrawPaper},
          {3, 3, kDrawPaper}}},
        {"Rectangle: a pen of width 2 frames two pixels",
         [red](HDC hdc) { DrawRectangleWithPen(hdc, 2, red); },
         {{4, 8, red},
          {5, 8, red},
          {6, 8, kDrawGrey},
          {18, 8, red},
          {19, 8, red},
          {17, 8, kDrawGrey},
          {10, 4, red},
          {10, 5, red},
          {10, 6, kDrawGrey},
          {10, 10, red},
          {10, 11, red},
          {20, 8, kDrawPaper},
          {3, 8, kDrawPaper},
          {10, 12, kDrawPaper}}},
        {"Rectangle: the null pen leaves the fill one pixel short",
         [](HDC hdc) {
             HBRUSH brush = CreateSolidBrush(kDrawGrey);
             HGDIOBJ oldBrush = SelectObject(hdc, brush);
             HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
             // Without a frame the fill stops one pixel earlier at the right and bottom: columns 4
             // to 18 and rows 4 to 10, while column 19 and row 11 stay paper.
             Rectangle(hdc, 4, 4, 20, 12);
             SelectObject(hdc, oldPen);
             SelectObject(hdc, oldBrush);
             DeleteObject(brush);
         },
         {{4, 4, kDrawGrey}, {18, 10, kDrawGrey}, {19, 10, kDrawPaper}, {18, 11, kDrawPaper}}},
        {"FillRect with the button-shadow system brush",
         [](HDC hdc) {
             // FillRect has no frame and covers the whole half-open rectangle: columns 30 to 39
             // and rows 2 to 5.
             const RECT r{30, 2, 40, 6};
             EXPECT_EQ(FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)), 1);
         },
         {{30, 2, GetSysColor(COLOR_BTNSHADOW)},
          {39, 5, GetSysColor(COLOR_BTNSHADOW)},
          {40, 5, kDrawPaper},
          {39, 6, kDrawPaper},
          {29, 2, kDrawPaper}}},
        {"FillRect takes a system colour index + 1 as its brush",
         [](HDC hdc) {
             const RECT r{0, 0, 2, 2};
             // The + 1 keeps colour index 0 apart from a null brush handle.
             FillRect(hdc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
         },
         {{1, 1, GetSysColor(COLOR_WINDOW)}, {2, 1, kDrawPaper}}},
        {"Drawing past the edges is clipped to the surface",
         [](HDC hdc) {
             HBRUSH brush = CreateSolidBrush(kDrawGrey);
             // Only columns and rows 0 to 2 of this rectangle lie on the surface.
             const RECT r{-10, -10, 3, 3};
             FillRect(hdc, &r, brush);
             DeleteObject(brush);
             // The right and bottom frame lines would be at column 69 and row 39, off the surface,
             // so just the top and left ones show. Inside is the DC's default white brush.
             Rectangle(hdc, 60, 28, 70, 40);
         },
         {{0, 0, kDrawGrey},
          {2, 2, kDrawGrey},
          {3, 3, kDrawPaper},
          {60, 28, 0},
          {63, 28, 0},
          {61, 29, 0xFFFFFF}}},
    };
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new surface for each row keeps one row's pixels and selected objects out of the next.
        DrawingDc dc;
        c.draw(dc.Dc());
        for (const PixelExpect& e : c.expect)
            EXPECT_EQ(GetPixel(dc.Dc(), e.x, e.y), e.color) << "at " << e.x << "," << e.y;
    }
}

TEST(GdiDrawing, BitBltOfASubBlockLandsExactlyAtTheDestination) {
    DrawingDc src, dst;
    // The largest values are 63 * 4 = 252 and 31 * 8 = 248, so no channel wraps and each source
    // pixel has a colour of its own. A copy that is off by one pixel then shows.
    for (int y = 0; y < kDrawH; ++y)
        for (int x = 0; x < kDrawW; ++x) SetPixel(src.Dc(), x, y, RGB(x * 4, y * 8, 7));
    ASSERT_TRUE(BitBlt(dst.Dc(), 20, 10, 8, 5, src.Dc(), 3, 2, SRCCOPY));
    for (int y = 0; y < kDrawH; ++y) {
        for (int x = 0; x < kDrawW; ++x) {
            const bool inside = x >= 20 && x < 28 && y >= 10 && y < 15;
            // Maps a destination pixel back to its source: (20, 10) comes from (3, 2) and must
            // read RGB(12, 16, 7).
            const COLORREF want = inside ? RGB((x - 20 + 3) * 4, (y - 10 + 2) * 8, 7) : kDrawPaper;
            // ASSERT stops at the first wrong pixel instead of reporting up to 2048 of them.
            ASSERT_EQ(GetPixel(dst.Dc(), x, y), want) << x << "," << y;
        }
    }
    // A source block reaching past the source's edge copies only what exists.
    ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 10, 10, src.Dc(), 60, 28, SRCCOPY));
    // Only columns 60 to 63 and rows 28 to 31 exist in the source, so a 4x4 block arrives and (3,
    // 3) is its last pixel.
    EXPECT_EQ(GetPixel(dst.Dc(), 3, 3), RGB(63 * 4, 31 * 8, 7));
    EXPECT_EQ(GetPixel(dst.Dc(), 4, 3), kDrawPaper);
    EXPECT_EQ(GetPixel(dst.Dc(), 3, 4), kDrawPaper);
}

TEST(GdiDrawing, StretchBltScalesByNearestPixel) {
    DrawingDc src, dst;
    SetPixel(src.Dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(src.Dc(), 1, 0, RGB(0, 255, 0));
    // Two pixels stretched to 8x4 become two 4x4 blocks: columns 10 to 13 are red and 14 to 17
    // green, with no mixed colour between them.
    ASSERT_TRUE(StretchBlt(dst.Dc(), 10, 10, 8, 4, src.Dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.Dc(), 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst.Dc(), 13, 13), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst.Dc(), 14, 10), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dst.Dc(), 17, 13), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dst.Dc(), 18, 13), kDrawPaper);
    // A negative width is refused here; it does not mirror the picture.
    EXPECT_FALSE(StretchBlt(dst.Dc(), 0, 0, -2, 2, src.Dc(), 0, 0, 2, 2, SRCCOPY));
    constexpr DWORD kSrcInvert = 0x00660046;
    EXPECT_FALSE(BitBlt(dst.Dc(), 0, 0, 2, 2, src.Dc(), 0, 0, kSrcInvert)) << "only the copying operations";
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dst.Dc(), blue);
    // PATCOPY takes its colour from the selected brush, so no source DC is needed.
    ASSERT_TRUE(BitBlt(dst.Dc(), 40, 0, 3, 3, nullptr, 0, 0, PATCOPY));
    EXPECT_EQ(GetPixel(dst.Dc(), 42, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dst.Dc(), 43, 2), kDrawPaper);
    // The blue brush is still selected, so a white pixel shows that WHITENESS ignores it.
    ASSERT_TRUE(BitBlt(dst.Dc(), 40, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(dst.Dc(), 40, 0), RGB(255, 255, 255));
    SelectObject(dst.Dc(), old);
    DeleteObject(blue);
}

TEST(GdiDrawing, SaveDcAndRestoreDcBringBackTheSelectedObjects) {
    DrawingDc dc;
    HBRUSH grey = CreateSolidBrush(kDrawGrey);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HPEN thick = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    // The DC's first brush is kept to push the grey one out at the end of the test.
    HGDIOBJ firstBrush = SelectObject(dc.Dc(), grey);
    SetTextColor(dc.Dc(), RGB(1, 2, 3));
    const int level = SaveDC(dc.Dc());
    ASSERT_EQ(level, 1);
    EXPECT_EQ(SelectObject(dc.Dc(), blue), grey);
    SelectObject(dc.Dc(), thick);
    SetTextColor(dc.Dc(), RGB(4, 5, 6));
    EXPECT_EQ(SaveDC(dc.Dc()), 2);
    // With two states saved, -2 goes back to the one saved first, which holds grey and the first
    // text colour, and drops both levels.
    ASSERT_TRUE(RestoreDC(dc.Dc(), -2)) << "-2 is the level before the last";
    EXPECT_EQ(GetTextColor(dc.Dc()), RGB(1, 2, 3));
    Rectangle(dc.Dc(), 0, 0, 10, 10);
    EXPECT_EQ(GetPixel(dc.Dc(), 0, 0), 0u) << "the default black pen is back";
    EXPECT_EQ(GetPixel(dc.Dc(), 5, 5), kDrawGrey) << "the grey brush is back";
    EXPECT_FALSE(RestoreDC(dc.Dc(), 1)) << "level 1 was used up";
    // The brushes selected only in the dropped states can be deleted; the grey one is still
    // selected and stays usable until it is let go.
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(thick));
    // The current state still holds grey, so this call succeeds but the object stays until it is
    // let go.
    EXPECT_TRUE(DeleteObject(grey));
    Rectangle(dc.Dc(), 20, 0, 30, 10);
    EXPECT_EQ(GetPixel(dc.Dc(), 25, 5), kDrawGrey);
    // Letting go of the last hold frees the brush. Its handle is still returned, but only as a
    // value to compare.
    EXPECT_EQ(SelectObject(dc.Dc(), firstBrush), grey);
    EXPECT_FALSE(DeleteObject(grey)) << "the grey brush went when its last DC let it go";
}

TEST(GdiDrawing, WrongHandlesAndObjectsFail) {
    DrawingDc a, b;
    HBITMAP shared = CreateCompatibleBitmap(a.Dc(), 4, 4);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(other, shared);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(SelectObject(a.Dc(), shared), nullptr) << "a bitmap is in one DC at a time";
    // Putting the earlier bitmap back releases shared, so the first delete below frees it at once
    // and the second finds no such handle.
    SelectObject(other, before);
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(shared));
    EXPECT_FALSE(DeleteObject(shared)) << "deleted once";
    // Column 64 is one past the last, which is 63.
    EXPECT_EQ(GetPixel(a.Dc(), kDrawW, 0), CLR_INVALID);
    // A live handle of the wrong kind must fail as an unknown one does.
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(a.Bitmap()), 0, 0), CLR_INVALID);
    EXPECT_EQ(CreatePen(3, 1, 0), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    EXPECT_NE(GetStockObject(NULL_BRUSH), nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectA(a.Bitmap(), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, kDrawW);
    EXPECT_EQ(bm.bmHeight, kDrawH);
    EXPECT_EQ(bm.bmBitsPixel, 32);
}

TEST(GdiDrawing, IconsBlendByTheirAlpha) {
    DrawingDc dc;
    // Two rows, top first: opaque red and fully transparent white, then half-transparent white and
    // opaque blue. The transparent pixel carries white, so paper at (6, 6) shows that its colour
    // is not used.
    const std::vector<uint32_t> argb = {0xFFFF0000, 0x00FFFFFF, 0x80FFFFFF, 0xFF0000FF};
    HICON icon = platform::gdi::CreateIconFromPixels(2, 2, argb.data(), argb.size());
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(DrawIcon(dc.Dc(), 5, 6, icon));
    EXPECT_EQ(GetPixel(dc.Dc(), 5, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc.Dc(), 6, 6), kDrawPaper);
    const COLORREF half = GetPixel(dc.Dc(), 5, 7);
    // Alpha 0x80 is 128 of 255, so red moves from 10 to about 133. The sum here gives 132, and the
    // tolerance of 2 leaves the rounding free.
    EXPECT_NEAR(GetRValue(half), (255 + 10) / 2, 2);
    EXPECT_EQ(GetPixel(dc.Dc(), 6, 7), RGB(0, 0, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(dc.Dc(), 0, 0, icon));
}

// Written by the second thread and read after join, which orders the two, so it needs no lock.
std::vector<std::string> s_drawingThreadFailures;
void RecordDrawingThreadFailure(const char* szExpr, const char*, int) {
    s_drawingThreadFailures.emplace_back(szExpr);
}

TEST(GdiDrawing, ObjectsBelongToTheThreadThatMadeThem) {
#if defined(KV_VALIDATE) && KV_VALIDATE
    DrawingDc dc;
    HBRUSH brush = CreateSolidBrush(kDrawGrey);
    s_drawingThreadFailures.clear();
    // Installed before the thread starts, so that its first failed check is already recorded.
    platform::SetThreadRoleFailureHandler(&RecordDrawingThreadFailure);
    std::thread other([&] {
        const RECT r{0, 0, 4, 4};
        // This one call touches two objects of the main thread, the DC and the brush, and so
        // accounts for both expected failures.
        FillRect(dc.Dc(), &r, brush);
        (void)GetStockObject(BLACK_PEN);  // stock objects are every thread's
        const RECT r2{0, 0, 1, 1};
        // A DC made on this thread belongs to it, and the system colour brush may be used from
        // here, so this fill must add no failure.
        HDC own = CreateCompatibleDC(nullptr);
        FillRect(own, &r2, GetSysColorBrush(COLOR_BTNSHADOW));
        DeleteDC(own);
    });
    other.join();
    platform::SetThreadRoleFailureHandler(nullptr);
    EXPECT_EQ(s_drawingThreadFailures.size(), 2u) << "the DC and the brush of the main thread, nothing else";
    DeleteObject(brush);
#else
    GTEST_SKIP() << "thread checks exist in validating builds";
#endif
}

}  // namespace
