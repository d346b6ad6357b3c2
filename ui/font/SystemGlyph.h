#pragma once
// One character drawn through a system font, white on black in a work bitmap, its coverage read
// back as red / 64 (levels 0 to 3): the glyphs a font file lacks, and the glyphs the content
// generator bakes into font files.
#include <kv/base/Win32Types.h>
#include <kv/gdi/Gdi.h>

#include <vector>

struct CSystemGlyph {
    int width = 0;   // the character's extent, clipped to kSystemGlyphBox
    int height = 0;
    std::vector<BYTE> coverage;  // width x height, rows from the top
};

// The side of the work bitmap.
constexpr int kSystemGlyphBox = 128;

// The code-page bytes of a character code, zero-terminated: a code with bit 0x8000 is lead
// (code / 256) and trail (code mod 256), any other the one byte code mod 256. Returns the count.
// The font format's level (0 .. 3) of a pixel's coverage (0 .. 255).
BYTE CoverageLevel(int nCoverage);
int CodeToBytes(WORD nCode, char (&szBytes)[3]);

// Draws the character's code-page bytes (one, or lead and trail) with the font on a bitmap
// compatible with the window's device context (the screen's for a null window). A font the system
// cannot make draws with the default face; an extent that cannot be measured gives an empty glyph.
void RasterizeSystemGlyph(HWND hWnd, const LOGFONTA& font, const char* szBytes, int nBytes, CSystemGlyph& out);
