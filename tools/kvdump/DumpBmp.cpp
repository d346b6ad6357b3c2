/*
 * Shows a bitmap twice: first the raw header fields read straight from the file, then the verdict
 * of CBitmapFile on the same path. The raw part comes first so that a refused file still shows the
 * values it was refused with.
 */
#include "tools/kvdump/DumpBmp.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/deco/BitmapFile.h"

namespace kvdump {

namespace {

// Assembles n bytes, lowest first, into one number; n must not exceed 4. Bytes 36 04 00 00 in hex
// give 0x36 + 0x400 = 1078. Bytes past the end of b count as zero.
std::uint32_t Field(const std::vector<unsigned char>& b, std::size_t at, std::size_t n) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < n && at + i < b.size(); ++i)
        u |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return u;
}

}  // namespace

int DumpBmp(const char* szPath, FILE* pOut) {
    const std::string path = szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
    FILE* pFile = kv_fopen(path.c_str(), "rb");
    if (!pFile) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    std::vector<unsigned char> header(54, 0);
    const std::size_t nHeader = std::fread(header.data(), 1, header.size(), pFile);
    std::fseek(pFile, 0, SEEK_END);
    const long nSize = std::ftell(pFile);
    std::fclose(pFile);
    // Cuts the buffer to the bytes really read, so a short file has no padding zeros taken for
    // header content; each print below needs its own minimum length.
    header.resize(nHeader);
    std::fprintf(pOut, "file %s: %ld bytes\n", szPath, nSize);
    if (nHeader >= 2) std::fprintf(pOut, "magic \"%c%c\"\n", header[0], header[1]);
    if (nHeader >= 14) std::fprintf(pOut, "pixel offset %u\n", Field(header, 10, 4));
    if (nHeader >= 54) {
        std::fprintf(pOut, "header size %u\n", Field(header, 14, 4));
        // Width and height are shown as signed numbers: a stored FFFFFFFF prints as -1.
        std::fprintf(pOut, "width %d height %d\n", static_cast<std::int32_t>(Field(header, 18, 4)),
                     static_cast<std::int32_t>(Field(header, 22, 4)));
        std::fprintf(pOut, "bits a pixel %u compression %u image size %u\n", Field(header, 28, 2),
                     Field(header, 30, 4), Field(header, 34, 4));
    }
    CBitmapFile bitmap;
    if (!bitmap.Load(path.c_str())) {
        // A refusal is a result of the dump, so it goes to the output stream, not to stderr.
        std::fprintf(pOut, "refused: %s\n", bitmap.FailureReason());
        return 1;
    }
    std::fprintf(pOut, "accepted: %d x %d, %d bits a pixel, %d bytes of pixels\n", bitmap.width,
                 bitmap.height, bitmap.bitsPerPixel, bitmap.imageSize);
    return 0;
}

}  // namespace kvdump
