#pragma once
// Software drawing with the Windows names and numbers: device contexts on 32-bit surfaces (rows
// top-down, each pixel 0x00RRGGBB in memory order B, G, R, X), bitmaps, pens, brushes and
// FreeType text. A memory DC starts on a 1x1 stock bitmap; every bitmap this layer makes is
// 32-bit, also when it is "compatible" with a memory DC (Windows would make it monochrome).
//
// Thread rule: a GDI object belongs to the thread that made it, a window DC to the window's
// thread; the calls check it in validating builds. Stock objects (GetStockObject,
// GetSysColorBrush) belong to no thread and are never freed. A handle this layer did not make,
// or one already deleted, gives the call's failure value with ERROR_INVALID_HANDLE.
//
// Text reaches these calls as code-page bytes: the code page is the selected font's charset
// (129 -> 949, 128 -> 932, 134 -> 936, 136 -> 950, 0 -> 1252, anything else the ANSI code page).
// A lead byte at the end of a text is dropped; nothing past the given length is read.
#include <kv/base/Win32Types.h>
#include <kv/win32/Window.h>

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HPEN__;
using HPEN = HPEN__*;
using HGDIOBJ = void*;
using COLORREF = DWORD;  // 0x00BBGGRR

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
#define GDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// Resource ids as names (also for platform/res).
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// System colours (GetSysColor, GetSysColorBrush, and a class brush of COLOR_x + 1).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Raster operations of BitBlt and StretchBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawTextA formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;

// Fonts.
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;

struct LOGFONTA {
    LONG lfHeight;  // > 0 cell height (ascent + descent), < 0 character height, 0 a default size
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;  // 600 and above: the bold face, or the regular one emboldened
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;  // 129 adds a Hangul face for the glyphs the first face lacks
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;  // NONANTIALIASED_QUALITY draws two-level glyphs, the others grey coverage
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

// What EnumFontFamiliesExA reports of a font besides its LOGFONTA (sizes in pixels).
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

constexpr int LF_FULLFACESIZE = 64;
// The record an enumeration callback's first argument points to; its LOGFONTA comes first.
struct ENUMLOGFONTEXA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
};
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
using FONTENUMPROCA = int (*)(const LOGFONTA* lpelfe, const TEXTMETRICA* lpntme, DWORD FontType, LPARAM lParam);

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// --- Rectangles (right and bottom exclusive) ---
// FALSE and an empty (0, 0, 0, 0) result when the rectangles do not overlap.
BOOL IntersectRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The bounds of both; an empty rectangle adds nothing.
BOOL UnionRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL IsRectEmpty(const RECT* lprc);
BOOL OffsetRect(RECT* lprc, int dx, int dy);
BOOL SetRect(RECT* lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL PtInRect(const RECT* lprc, POINT pt);

// --- Device contexts ---
// A memory DC on the 1x1 stock bitmap; hdc (or NULL) only names the display it is compatible with.
[[nodiscard]] HDC CreateCompatibleDC(HDC hdc);
// FALSE for a window DC (those go back with ReleaseDC or EndPaint). Objects still selected stay
// alive until no DC holds them.
BOOL DeleteDC(HDC hdc);
// hWnd NULL: the screen DC, which draws nothing but makes compatible DCs and bitmaps. A window
// DC draws into the window's back surface when the window paints in software (kv/gdi/Paint.h);
// NULL for other windows. ReleaseDC returns 1 when it released the DC.
[[nodiscard]] HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);
// Returns the saved level (1, 2, ...) or 0. RestoreDC takes a level, or -n for the n-th last.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);
// Returns the previous object of the same kind, or NULL (a bitmap already selected into another
// DC, a wrong handle). Selecting a font, pen, brush or bitmap into a DC keeps it alive there.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Frees the object, or, while a DC still holds it, when the last DC lets it go. TRUE for stock
// objects, which stay.
BOOL DeleteObject(HGDIOBJ ho);
[[nodiscard]] HGDIOBJ GetStockObject(int i);
// For a bitmap: fills a BITMAP (bmBits stays NULL). Returns the bytes written, 0 on failure.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv);

// --- Bitmaps, pens, brushes ---
// A 32-bit bitmap of cx by cy pixels, black. NULL for sizes below 1 or above 16384.
[[nodiscard]] HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
[[nodiscard]] HBRUSH CreateSolidBrush(COLORREF color);
// PS_SOLID of width cWidth (0 and 1 are one pixel) or PS_NULL; NULL for other styles.
[[nodiscard]] HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
[[nodiscard]] HBRUSH GetSysColorBrush(int nIndex);
DWORD GetSysColor(int nIndex);

// --- State ---
COLORREF SetTextColor(HDC hdc, COLORREF color);  // returns the previous colour, CLR_INVALID on failure
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);  // returns the previous mode, 0 on failure

// --- Drawing (coordinates are the DC's; everything is clipped to its surface and clip) ---
// Frame with the pen, centred on the outline (the odd pixel of an even width lies inside), and the
// inside filled with the brush; right and bottom are exclusive, as on Windows. With the null pen
// the fill is one pixel smaller on the right and bottom.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Fills [left, right) x [top, bottom). hbr may also be a system colour index + 1. Returns 1 or 0.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// SRCCOPY copies (StretchBlt by the nearest pixel); BLACKNESS, WHITENESS and PATCOPY (the selected
// brush) fill; other operations and negative sizes are refused.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);
// CLR_INVALID outside the surface or clip.
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// Draws the icon at its own size, blending by its alpha.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// Frees an icon of LoadIconA; FALSE for the system's tokens and wrong handles.
BOOL DestroyIcon(HICON hIcon);

// --- Text ---
[[nodiscard]] HFONT CreateFontIndirectA(const LOGFONTA* lplf);
[[nodiscard]] HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                DWORD iPitchAndFamily, LPCSTR pszFaceName);
// Reports every installed style of the face lpLogfont names (after this layer's face
// substitution; an empty name: every family) that covers the charset (DEFAULT_CHARSET: any), one
// call per style, in fontconfig's order, until the callback returns 0. The reported LOGFONTA keeps
// the asked face name, so creating a font from it substitutes again; its charset is the asked one
// (ANSI_CHARSET for DEFAULT_CHARSET). Returns the callback's last answer, 1 when nothing was
// reported, 0 for a bad DC or arguments.
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD dwFlags);
// Draws c bytes with the top-left of the text cell at (x, y); in OPAQUE mode the cell is filled
// with the background colour first.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// Width of the text and the font's cell height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl);
// The family of the face the selected font draws with (after this layer's substitution: "Tahoma"
// gives "DejaVu Sans"), cut to c - 1 bytes. Returns the bytes written with the terminator, 0 on
// failure.
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);
// cchText -1: up to the terminating zero. Single lines are placed by DT_LEFT/CENTER/RIGHT and
// DT_TOP/VCENTER/BOTTOM; without DT_SINGLELINE the text breaks at line feeds (and, with
// DT_WORDBREAK, at blanks before the right edge). Clipped to the rectangle unless DT_NOCLIP;
// without DT_NOPREFIX "&&" draws "&" and a single "&" is dropped. DT_CALCRECT only measures
// (right and bottom of *lprc). Returns the height of the text, 0 on failure.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, RECT* lprc, UINT format);
