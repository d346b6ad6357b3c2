/*
 * Bakes a set of character codes into the bytes of a font file. Each code is rasterised with one
 * shared font description and appended to a glyph buffer, while the coverage bytes are counted.
 * The header goes in front last, because its size field is known only after the final glyph.
 */
#include "tools/kvcontent/formats/FontFileWriter.h"

#include "ui/font/SystemGlyph.h"

#include <algorithm>
#include <cstring>

namespace formats {

namespace {

void PutFontU16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

std::vector<uint16_t> AsciiCodes() {
    std::vector<uint16_t> codes;
    for (uint16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    return codes;
}

std::string WriteFontFile(const CFontFileDesc& desc) {
    std::vector<uint16_t> codes = desc.codes;
    std::sort(codes.begin(), codes.end());
    // Unique drops only neighbouring repeats, so the sort must come first.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    LOGFONTA font{};
    font.lfHeight = desc.nHeight;
    font.lfWeight = desc.bBold ? FW_SEMIBOLD : FW_NORMAL;
    font.lfCharSet = desc.nCharset;
    font.lfQuality = ANTIALIASED_QUALITY;
    // The zeroed struct keeps its last byte as terminator when a long face name is cut.
    std::strncpy(font.lfFaceName, desc.szFace, LF_FACESIZE - 1);

    std::string glyphs;
    uint32_t coverageSize = 0;
    CSystemGlyph glyph;
    for (uint16_t code : codes) {
        char bytes[3];
        const int n = CodeToBytes(code, bytes);
        RasterizeSystemGlyph(nullptr, font, bytes, n, glyph);
        if (glyph.width > 255 || glyph.height > 255) return {};
        PutFontU16(glyphs, code);
        glyphs.push_back(static_cast<char>(glyph.width));
        glyphs.push_back(static_cast<char>(glyph.height));
        glyphs.append(reinterpret_cast<const char*>(glyph.coverage.data()), glyph.coverage.size());
        coverageSize += static_cast<uint32_t>(glyph.coverage.size());
    }
    std::string file;
    PutFontU16(file, static_cast<uint32_t>(codes.size()));
    // The 32-bit size is stored low half first: 70000 becomes 4464, then 1.
    PutFontU16(file, coverageSize & 0xFFFF);
    PutFontU16(file, coverageSize >> 16);
    return file + glyphs;
}

}  // namespace formats
