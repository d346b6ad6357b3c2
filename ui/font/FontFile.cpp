/*
 * Loads a font file into memory and splits it into codes, glyph records and coverage bytes.
 * ReadFontFileBytes fetches the bytes; ReadFontFile then checks and copies them without touching
 * the disk. After the header, each glyph is a small header followed by width times height coverage
 * bytes. A refusal gives a reason and may leave the tables partly filled, so use them only after
 * true.
 */
#include "ui/font/FontFile.h"

#include <kv/crt/Stdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kFontFileHeader = 6;  // glyph count (2), coverage size (4)
constexpr size_t kGlyphHeader = 4;     // code (2), width (1), height (1)
constexpr BYTE kMaxCoverage = 3;

struct FontFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Low byte first: 0x34, 0x12 gives 0x1234. Reading bytewise also works at odd positions, which
// glyphs of odd size produce.
uint16_t FontU16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t FontU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool Refuse(const char*& szReason, const char* szWhy) {
    szReason = szWhy;
    return false;
}

}  // namespace

bool ReadFontFileBytes(const char* szFileName, std::vector<BYTE>& bytes) {
    if (!szFileName) return false;
    std::unique_ptr<FILE, FontFileCloser> file(kv_fopen(szFileName, "rb"));
    if (!file) return false;
    // Cleared only once the file is open, so a failed open keeps the caller's old bytes.
    bytes.clear();
    BYTE chunk[4096];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short read means the end or an error, and ferror tells which. A file of exactly 4096
        // bytes takes a second pass that reads 0.
        if (n < sizeof chunk) return std::ferror(file.get()) == 0;
    }
}

bool ReadFontFile(const std::vector<BYTE>& bytes, CFontFileTables& out, const char*& szReason) {
    szReason = "";
    if (bytes.size() < kFontFileHeader) return Refuse(szReason, "the file ends inside its header");
    const uint16_t count = FontU16(bytes.data());
    const uint32_t coverageSize = FontU32(bytes.data() + 2);
    // Every glyph needs its header: a count or a coverage size larger than the bytes could hold
    // is refused before anything is allocated.
    const size_t rest = bytes.size() - kFontFileHeader;
    if (static_cast<size_t>(count) * kGlyphHeader > rest)
        return Refuse(szReason, "the glyph count is larger than the file holds");
    // The test above keeps this subtraction from wrapping. With 20 bytes left and 2 glyphs, at
    // most 12 can be coverage.
    if (coverageSize > rest - static_cast<size_t>(count) * kGlyphHeader)
        return Refuse(szReason, "the coverage size is larger than the file holds");
    out.maxHeight = 0;
    out.codes.assign(count, 0);
    out.glyphs.assign(count, GlyphRecord{});
    out.coverage.assign(coverageSize, 0);
    size_t pos = kFontFileHeader;
    uint32_t offset = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (bytes.size() - pos < kGlyphHeader) return Refuse(szReason, "the file ends inside a glyph");
        const WORD code = FontU16(&bytes[pos]);
        const uint8_t width = bytes[pos + 2];
        const uint8_t height = bytes[pos + 3];
        pos += kGlyphHeader;
        // Strict order also rules out duplicate codes.
        if (i > 0 && code <= out.codes[i - 1u]) return Refuse(szReason, "the codes do not ascend strictly");
        const uint32_t size = static_cast<uint32_t>(width) * height;
        // The offset never passes coverageSize, so the difference cannot wrap.
        if (size > coverageSize - offset)
            return Refuse(szReason, "the glyphs need more coverage than the coverage size");
        if (size > bytes.size() - pos) return Refuse(szReason, "the file ends inside a glyph");
        if (std::any_of(bytes.begin() + static_cast<ptrdiff_t>(pos),
                        bytes.begin() + static_cast<ptrdiff_t>(pos + size), [](BYTE b) { return b > kMaxCoverage; }))
            return Refuse(szReason, "a coverage byte is above 3");
        std::memcpy(out.coverage.data() + offset, &bytes[pos], size);
        out.codes[i] = code;
        // The offset indexes the shared coverage table: after an 8 x 10 glyph at 0, the next
        // starts at 80.
        out.glyphs[i] = GlyphRecord{static_cast<int32_t>(offset), width, height};
        out.maxHeight = std::max<int32_t>(out.maxHeight, height);
        offset += size;
        pos += size;
    }
    // Both totals must match exactly, so neither unused coverage nor trailing bytes are accepted.
    if (offset != coverageSize) return Refuse(szReason, "the coverage size is larger than the glyphs need");
    if (pos != bytes.size()) return Refuse(szReason, "bytes follow the last glyph");
    return true;
}
