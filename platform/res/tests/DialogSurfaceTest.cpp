// A 500x367 surface drawn the way the patch dialogs draw: the background bitmap, a progress bar
// through a back buffer, and three status lines. Left in test-output/gdi/ for a reader to look at.
#include <kv/gdi/Gdi.h>
#include <kv/res/Resource.h>
#include <kv/testing/SaveDcPng.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr COLORREF kDialogLineInk = RGB(204, 204, 204);
constexpr COLORREF kDialogLineYellow = RGB(204, 204, 108);
// The three bytes are equal, so the reversed channel order of a COLORREF makes no difference. The
// background bitmap's band has the same colour, so the line panels blend into it.
constexpr COLORREF kDialogPanel = 0x1B1B1B;

// The bar: frame and background from a brush and the default pen, then the bitmap block up to the
// percentage, composed in a back buffer and copied in one block.
void DrawDialogBar(HDC target, HBITMAP barBitmap, const RECT& place, int percent) {
    const int w = place.right - place.left, h = place.bottom - place.top;
    HDC back = CreateCompatibleDC(target);
    HDC picture = CreateCompatibleDC(target);
    // Saved before the buffer and the brush go in, so that RestoreDC below takes both out again:
    // neither may be deleted while a DC has it selected.
    const int saved = SaveDC(back);
    HBITMAP buffer = CreateCompatibleBitmap(target, w, h);
    SelectObject(back, buffer);
    HBRUSH bk = CreateSolidBrush(RGB(64, 64, 64));
    SelectObject(back, bk);
    Rectangle(back, 0, 0, w, h);
    RECT bar{1, 1, w - 1, h - 1};
    // For the 415-pixel bar at 42 percent this gives 1 + 174 = 175, so 174 columns are filled. At
    // 100 percent it gives 416, which the next line pulls back to 414 to keep the right edge of
    // the frame.
    bar.right = bar.left + percent * w / 100;
    if (bar.right >= w) bar.right = w - 1;
    HGDIOBJ oldPicture = SelectObject(picture, barBitmap);
    BitBlt(back, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, picture, 0, 0, SRCCOPY);
    BitBlt(target, place.left, place.top, w, h, back, 0, 0, SRCCOPY);
    // The caller still owns this bitmap and deletes it later, so it must not stay selected here.
    SelectObject(picture, oldPicture);
    RestoreDC(back, saved);
    DeleteDC(back);
    DeleteDC(picture);
    DeleteObject(buffer);
    DeleteObject(bk);
}

void DrawDialogLine(HDC dc, HFONT font, COLORREF ink, int x, int y, const char* text) {
    const RECT panel{x, y, x + 450, y + 15};
    HBRUSH bk = CreateSolidBrush(kDialogPanel);
    FillRect(dc, &panel, bk);
    DeleteObject(bk);
    // Text has an opaque background by default; in the panel's colour its cells do not show.
    SetBkColor(dc, kDialogPanel);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, ink);
    RECT r{x, y, x + 450, y + 20};
    DrawTextA(dc, text, -1, &r, DT_SINGLELINE);
    SelectObject(dc, old);
}

TEST(DialogSurface, BackgroundBarAndStatusLinesMakeAPictureForReview) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateCompatibleBitmap(dc, 500, 367);
    HGDIOBJ oldSurface = SelectObject(dc, surface);
    HBITMAP background = LoadBitmapA(nullptr, MAKEINTRESOURCE(148));
    HBITMAP bar = LoadBitmapA(nullptr, MAKEINTRESOURCE(159));
    ASSERT_NE(background, nullptr);
    ASSERT_NE(bar, nullptr);
    HDC picture = CreateCompatibleDC(dc);
    HGDIOBJ oldPicture = SelectObject(picture, background);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 500, 367, picture, 0, 0, SRCCOPY));
    SelectObject(picture, oldPicture);
    DeleteDC(picture);

    DrawDialogBar(dc, bar, RECT{60, 300, 475, 315}, 42);
    HFONT font = CreateFontA(11, 0, 0, 0, 600, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Tohoma");
    DrawDialogLine(dc, font, kDialogLineInk, 20, 230, "* Downloading [42%]");
    DrawDialogLine(dc, font, kDialogLineInk, 20, 255,
                   "- Now 1.26 MB / Total 3.00 MB [speed:120.50 KB, time left:14 sec]");
    DrawDialogLine(dc, font, kDialogLineYellow, 20, 270, "- Progressing [Now 2 / Total 3]");

    EXPECT_EQ(GetPixel(dc, 60, 300), RGB(0, 0, 0)) << "the bar's frame";
    EXPECT_EQ(GetPixel(dc, 61, 301), RGB(0x60, 0x30, 0x10)) << "the bar bitmap's first column";
    // The fill ends before x = 60 + 175 = 235, and 473 is the last column inside the frame.
    EXPECT_EQ(GetPixel(dc, 473, 310), RGB(64, 64, 64)) << "past 42 percent: the bar's background";
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x6A, 0x7A, 0x8A)) << "the background bitmap";
    int ink = 0, yellow = 0;
    for (int y = 230; y < 290; ++y)
        for (int x = 20; x < 470; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // Antialiased edges are blends of ink and panel and do not match, so the checks below
            // ask for a minimum and not an exact count.
            ink += c == kDialogLineInk;
            yellow += c == kDialogLineYellow;
        }
    EXPECT_GT(ink, 50);
    EXPECT_GT(yellow, 20);

    const std::filesystem::path out =
        std::filesystem::current_path() / "test-output" / "gdi" / "patch-dialog.png";
    // file_size throws when there is no file, so a failed save has to end the test here.
    ASSERT_TRUE(platform::testing::SaveDcPng(dc, out.string()));
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
    EXPECT_FALSE(platform::testing::SaveDcPng(font, out.string())) << "a font holds no pixels";

    SelectObject(dc, oldSurface);
    DeleteObject(font);
    DeleteObject(background);
    DeleteObject(bar);
    DeleteObject(surface);
    DeleteDC(dc);
}

}  // namespace
