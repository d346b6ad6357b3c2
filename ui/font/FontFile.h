#pragma once
// The ".fnt" layout (little-endian, no signature): glyph count (uint16), coverage size (uint32,
// the sum of width x height), then per glyph its code (uint16), width and height (uint8 each) and
// width x height coverage bytes (0 to 3), codes strictly ascending, nothing after the last glyph.
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <vector>

// Where a glyph's coverage starts in the coverage bytes, and its size.
struct GlyphRecord {
    int32_t offset = 0;
    uint8_t width = 0;
    uint8_t height = 0;
};

struct CFontFileTables {
    int32_t maxHeight = 0;  // the greatest glyph height
    std::vector<WORD> codes;
    std::vector<GlyphRecord> glyphs;
    std::vector<BYTE> coverage;
};

// Checks every count and size against the bytes before anything is allocated or copied. False
// with the reason (a fixed text) when the file is damaged; the tables are then unspecified.
[[nodiscard]] bool ReadFontFile(const std::vector<BYTE>& bytes, CFontFileTables& out, const char*& szReason);

// The whole file, relative to the calling thread's folder; false when it cannot be opened or read.
[[nodiscard]] bool ReadFontFileBytes(const char* szFileName, std::vector<BYTE>& bytes);
