/*
 * Works out from a TGA or BMP header how far the pixel data must reach and compares that with the
 * file length, without decoding a pixel. Both checks first make sure the header bytes exist, then
 * locate the start of the data and compare the need with what is left after it. The start is
 * tested against the length before it is subtracted, as the unsigned difference would wrap
 * otherwise. The reason text is written on failure alone.
 */
#include "ImageCompleteness.h"

namespace platform::d3dx {
namespace {

uint32_t U16(const std::uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t U32(const std::uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

constexpr std::size_t kTgaHeader = 18;
constexpr std::size_t kBmpFileHeader = 14;

}  // namespace

bool TgaIsComplete(const std::uint8_t* p, std::size_t n, std::string& why) {
    if (n < kTgaHeader) {
        why = "TGA header cut short";
        return false;
    }
    const uint32_t nId = p[0], nMapType = p[1], nType = p[2];
    const uint32_t nMapLength = U16(p + 5), nMapBits = p[7];
    const uint64_t nPixels = static_cast<uint64_t>(U16(p + 12)) * U16(p + 14);
    // Rounded up to whole bytes: 15 bits take 2 bytes, 24 take 3.
    const uint32_t nPixelBytes = (static_cast<uint32_t>(p[16]) + 7) / 8;
    if (nPixelBytes == 0) {
        why = "TGA pixel size 0";
        return false;
    }
    // A 256-entry map of 24-bit colours with no ID field puts the pixels at 18 + 0 + 768 = 786.
    uint64_t nPos =
        kTgaHeader + nId + (nMapType == 1 ? static_cast<uint64_t>(nMapLength) * ((nMapBits + 7) / 8) : 0);
    if (nPos > n) {
        why = "TGA colour map cut short";
        return false;
    }
    if (nType < 8) {  // uncompressed
        if (nPixels * nPixelBytes > n - nPos) {
            why = "TGA pixel data shorter than the image";
            return false;
        }
        return true;
    }
    // RLE: each packet is a header byte, then one pixel repeated (high bit set) or that many raw
    // pixels; packets may run across rows but not past the image or the file.
    uint64_t nDone = 0;
    while (nDone < nPixels) {
        if (nPos >= n) {
            why = "TGA run-length data ends before the image";
            return false;
        }
        // With 3-byte pixels, header 0x83 is a run of 4 pixels stored in 3 bytes, while 0x03 is 4
        // raw pixels in 12 bytes. A packet covers at least one pixel, so the loop always advances.
        const uint32_t h = p[nPos++];
        const uint64_t nCount = (h & 0x7F) + 1;
        const uint64_t nBytes = (h & 0x80) ? nPixelBytes : nCount * nPixelBytes;
        if (nBytes > n - nPos) {
            why = "TGA run-length packet past the end of the file";
            return false;
        }
        nPos += nBytes;
        nDone += nCount;
    }
    return true;
}

bool BmpIsComplete(const std::uint8_t* p, std::size_t n, std::string& why) {
    if (n < kBmpFileHeader + 16) {
        why = "BMP header cut short";
        return false;
    }
    const uint32_t nOffset = U32(p + 10), nInfo = U32(p + 14);
    if (nInfo < 12 || nInfo > n - kBmpFileHeader) {
        why = "BMP information header cut short";
        return false;
    }
    uint64_t nWidth, nHeight, nBits, nCompression = 0;
    if (nInfo == 12) {  // the old core header: 16-bit sizes
        nWidth = U16(p + 18);
        nHeight = U16(p + 20);
        nBits = U16(p + 24);
    } else {
        // The compression field ends at file offset 34, which is 14 + 20; a smaller header would
        // not guarantee that it can be read.
        if (nInfo < 20) {
            why = "BMP information header cut short";
            return false;
        }
        const auto w = static_cast<int32_t>(U32(p + 18)), h = static_cast<int32_t>(U32(p + 22));
        nWidth = w < 0 ? 0 : static_cast<uint64_t>(w);
        // A negative height marks rows stored top-down. It is negated in 64 bits because the
        // lowest 32-bit value has no positive counterpart.
        nHeight = h < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(h)) : static_cast<uint64_t>(h);
        nBits = U16(p + 28);
        nCompression = U32(p + 30);
    }
    if (nCompression != 0 && nCompression != 3) return true;     // run-length BMPs: the decoder decides
    if (nWidth == 0 || nHeight == 0 || nBits == 0) return true;  // refused by the decoder anyway
    if (nOffset > n) {
        why = "BMP pixel data offset past the end of the file";
        return false;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits use 15 bytes and occupy 16, so two such rows
    // need 16 + 15 = 31.
    const uint64_t nRow = (nWidth * nBits + 31) / 32 * 4;
    const uint64_t nLast = (nWidth * nBits + 7) / 8;
    if ((nHeight - 1) * nRow + nLast > n - nOffset) {
        why = "BMP pixel data shorter than the image";
        return false;
    }
    return true;
}

}  // namespace platform::d3dx
