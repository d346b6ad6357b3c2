/*
 * Reads the whole font file into memory, prints its leading sizes from the raw bytes, then passes
 * the same bytes to ReadFontFile for the verdict. The sizes come first, so they are visible for a
 * refused file as well.
 */
#include "tools/kvdump/DumpFont.h"

#include <kv/fs/Path.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/font/FontFile.h"

namespace kvdump {

int DumpFnt(const char* szPath, FILE* pOut) {
    const std::string path = szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
    std::vector<BYTE> bytes;
    if (!ReadFontFileBytes(path.c_str(), bytes)) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    std::fprintf(pOut, "file %s: %zu bytes\n", szPath, bytes.size());
    // Both numbers are stored lowest byte first: bytes 00 01 give 256 glyphs. The last size byte
    // is made unsigned before its shift by 24, which keeps a set top bit out of the sign of an
    // int.
    if (bytes.size() >= 6)
        std::fprintf(pOut, "glyphs %u, coverage size %u\n", static_cast<unsigned>(bytes[0] | (bytes[1] << 8)),
                     static_cast<unsigned>(bytes[2] | (bytes[3] << 8) | (bytes[4] << 16)) |
                         (static_cast<unsigned>(bytes[5]) << 24));
    CFontFileTables font;
    const char* szReason = "";
    if (!ReadFontFile(bytes, font, szReason)) {
        std::fprintf(pOut, "refused: %s\n", szReason);
        return 1;
    }
    std::fprintf(pOut, "maximum height %d\n", font.maxHeight);
    // codes and glyphs run in parallel: entry i of one belongs to entry i of the other.
    for (size_t i = 0; i < font.codes.size(); ++i)
        std::fprintf(pOut, "code 0x%04X width %u height %u\n", font.codes[i], font.glyphs[i].width,
                     font.glyphs[i].height);
    std::fprintf(pOut, "accepted\n");
    return 0;
}

}  // namespace kvdump
