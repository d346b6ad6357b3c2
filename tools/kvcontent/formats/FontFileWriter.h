#pragma once
// Interface font files (".fnt"): the glyph count, the coverage size, then per glyph its code,
// width, height and coverage bytes (0 to 3), codes ascending. The glyphs are baked from the
// system's faces through the GDI layer: each cell is the character's advance width by the font's
// cell height, baseline included, coverage the grey level / 64.
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct CFontFileDesc {
    const char* szFace;       // a face name as the client asks for it ("Dodum")
    int nHeight;              // cell height in pixels
    bool bBold;               // weight 600 instead of 400
    uint8_t nCharset;         // the code page the non-ASCII codes are in (129 Korean, 128 Japanese)
    std::vector<uint16_t> codes;  // code-page character codes, lead x 256 + trail for two bytes
};

// The file's bytes; codes are sorted and repeats dropped. Empty when a glyph is wider or taller
// than the file's byte fields allow (it never is at the heights the demo uses).
[[nodiscard]] std::string WriteFontFile(const CFontFileDesc& desc);

// The printable ASCII codes 0x20 to 0x7E.
[[nodiscard]] std::vector<uint16_t> AsciiCodes();

}  // namespace formats
