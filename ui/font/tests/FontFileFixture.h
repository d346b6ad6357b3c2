#pragma once
// Font files made in the tests: glyph rows written in the ".fnt" layout (count, coverage size,
// then code, width, height and coverage per glyph, little-endian).
#include <cstdint>
#include <string>
#include <vector>

namespace font_test {

struct TestGlyph {
    uint16_t code;
    uint8_t width;
    uint8_t height;
    uint8_t fill;  // every coverage byte of the glyph
};

inline void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

inline void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The file of the glyphs; the count and coverage size are the true ones unless given.
inline std::string FontFileBytes(const std::vector<TestGlyph>& glyphs, int nCount = -1, int64_t nCoverage = -1) {
    uint32_t total = 0;
    for (const TestGlyph& g : glyphs) total += static_cast<uint32_t>(g.width) * g.height;
    std::string s;
    PutU16(s, static_cast<uint16_t>(nCount < 0 ? glyphs.size() : static_cast<size_t>(nCount)));
    PutU32(s, static_cast<uint32_t>(nCoverage < 0 ? total : nCoverage));
    for (const TestGlyph& g : glyphs) {
        PutU16(s, g.code);
        s.push_back(static_cast<char>(g.width));
        s.push_back(static_cast<char>(g.height));
        s.append(static_cast<size_t>(g.width) * g.height, static_cast<char>(g.fill));
    }
    return s;
}

// 'A' 2 x 3, 'B' 3 x 5, the syllable 0xB0A1 4 x 4 and the lone-lead code 0xC700 7 x 2.
inline std::vector<TestGlyph> ThreeGlyphsAndALead() {
    return {{0x41, 2, 3, 1}, {0x42, 3, 5, 2}, {0xB0A1, 4, 4, 3}, {0xC700, 7, 2, 1}};
}

}  // namespace font_test
