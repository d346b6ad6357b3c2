/*
 * Parses a bitmap's headers into the object's fields, checks them against the real file size, and
 * only then allocates and reads the pixel block. Load opens the file and hands it to Read, and
 * every refusal goes through Fail, so pixels is non-null only after a complete read. Sampling is a
 * separate function that works on a bare pixel array and repeats the same 4-byte row padding.
 */
#include "models/deco/BitmapFile.h"

#include <kv/crt/Stdio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Bounds the padded rows to 8192 x 4 x 8192 = 268435456 bytes at 32 bits a pixel.
constexpr std::int32_t kMaxSide = 8192;

// Assembles the value byte by byte, lowest first, so neither host byte order nor alignment
// matters: 36 04 00 00 (hex) gives 0x436 = 1078.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

struct FileCloser {
    void operator()(FILE* p) const { std::fclose(p); }
};

}  // namespace

CBitmapFile::~CBitmapFile() = default;

// Returns false so that callers can write "return Fail(...)". The pointer is kept, not the text,
// so pass only string literals. Header fields already parsed keep their values.
bool CBitmapFile::Fail(const char* szReason) {
    pixels.reset();
    m_szFailure = szReason;
    return false;
}

std::int64_t CBitmapFile::Stride() const {
    // A 24-bit row of 5 pixels takes 15 bytes and is padded to 16. The 64-bit type keeps the
    // product from overflowing.
    const std::int64_t nRow = static_cast<std::int64_t>(width) * (bitsPerPixel / 8);
    return (nRow + 3) / 4 * 4;
}

bool CBitmapFile::Load(const char* szPath) {
    pixels.reset();
    m_szFailure = "";
    if (!szPath) return Fail("no file name");
    std::unique_ptr<FILE, FileCloser> file(kv_fopen(szPath, "rb"));
    if (!file) return Fail("the file cannot be opened");
    return Read(file.get());
}

bool CBitmapFile::Read(FILE* pFile) {
    pixels.reset();
    m_szFailure = "";
    if (!pFile) return Fail("no file");
    // The size is measured first because later checks compare header values with it; a failed
    // ftell gives a negative size, refused below.
    std::fseek(pFile, 0, SEEK_END);
    const long nFileSize = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    std::uint8_t header[14];
    if (std::fread(header, 1, sizeof header, pFile) != sizeof header) return Fail("the file header is cut");
    if (header[0] != 'B' || header[1] != 'M') return Fail("the magic is not \"BM\"");
    const std::uint32_t nPixelOffset = U32(header + 10);
    std::uint8_t info[40];
    if (std::fread(info, 1, sizeof info, pFile) != sizeof info) return Fail("the information header is cut");
    if (U32(info) == 12) return Fail("the old 12-byte header is not read");
    width = static_cast<std::int32_t>(U32(info + 4));
    // A top-down image stores a negative height, which the signed cast preserves for the range
    // check below.
    height = static_cast<std::int32_t>(U32(info + 8));
    bitsPerPixel = U16(info + 14);
    const std::uint32_t nCompression = U32(info + 16);
    const std::uint32_t nHeaderImageSize = U32(info + 20);
    if (nCompression != 0 && nCompression != 3) return Fail("the pixels are compressed");
    std::uint32_t nHeadersEnd = sizeof header + sizeof info;
    if (nCompression == 3 && bitsPerPixel == 16) {
        // The masks follow the information header directly, moving the earliest valid pixel offset
        // from 54 to 66.
        nHeadersEnd += 12;
        std::uint8_t maskBytes[12];
        if (std::fread(maskBytes, 1, sizeof maskBytes, pFile) != sizeof maskBytes)
            return Fail("the colour masks are cut");
        for (int i = 0; i < 3; ++i) masks[i] = U32(maskBytes + 4 * i);
    }
    // A palette below 16 bits a pixel is not needed: the pixel offset is read directly.
    if (width <= 0 || width > kMaxSide) return Fail("the width is not within 1 ... 8192");
    if (height <= 0 || height > kMaxSide)
        return Fail("the height is not within 1 ... 8192 (or the image is top-down)");
    if (nFileSize < 0 || nPixelOffset > static_cast<std::uint64_t>(nFileSize))
        return Fail("the pixel offset lies outside the file");
    // Pixels that start inside the headers would be header bytes taken for densities.
    if (nPixelOffset < nHeadersEnd) return Fail("the pixel offset points into the headers");
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return Fail("only 8, 24 and 32 bits a pixel are read");
    const std::int64_t nRows = Stride() * height;
    // A header size of 0 means it was left out, so the padded rows decide: 10 x 10 at 24 bits
    // gives 32 x 10 = 320 bytes.
    const std::int64_t nSize = nHeaderImageSize != 0 ? static_cast<std::int64_t>(nHeaderImageSize) : nRows;
    if (nSize < nRows) return Fail("the image size is smaller than its padded rows");
    // The offset was checked against the file size above, so this difference cannot be negative.
    if (nSize > static_cast<std::int64_t>(nFileSize) - nPixelOffset) return Fail("the pixel data is cut");
    if (std::fseek(pFile, static_cast<long>(nPixelOffset), SEEK_SET) != 0)
        return Fail("the pixel offset lies outside the file");
    imageSize = static_cast<std::int32_t>(nSize);
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(nSize)]);
    if (!bytes) return Fail("no memory for the pixels");
    if (std::fread(bytes.get(), 1, static_cast<std::size_t>(nSize), pFile) != static_cast<std::size_t>(nSize))
        return Fail("the pixel data is cut");
    // Ownership moves only after the full read, so a short read leaves no partial pixels.
    pixels = std::move(bytes);
    return true;
}

float SampleBitmap(int width, int height, float u, float v, const std::uint8_t* pixels, int bytesPerPixel) {
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel <= 0) return 0.0f;
    // Maps a coordinate to 0 ... n - 1: with n = 4, 0.5 gives 2, and 1.0 gives 4, clamped to 3.
    // The cap at 1.0e9 comes before the cast because converting an out-of-range float to int is
    // undefined.
    auto index = [](float f, int n) {
        const float fScaled = static_cast<float>(n) * f;
        if (!(fScaled > 0.0f)) return 0;  // also NaN
        return std::min(static_cast<int>(std::min(fScaled, 1.0e9f)), n - 1);
    };
    const int nRow = index(v, height);
    const int nColumn = index(u, width);
    const std::int64_t nStride = (static_cast<std::int64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    const std::uint8_t* p = pixels + nRow * nStride + static_cast<std::int64_t>(nColumn) * bytesPerPixel;
    int nSum = 0;
    // Every byte counts equally, including the fourth of a 32-bit pixel: 30, 60, 90 average 60,
    // giving about 0.235.
    for (int i = 0; i < bytesPerPixel; ++i) nSum += p[i];
    return static_cast<float>(nSum) / static_cast<float>(bytesPerPixel) / 255.0f;
}
