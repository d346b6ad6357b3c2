/*
 * Builds image files in memory as byte strings: DDS textures and cube maps, TGA, BMP, PNG and
 * JPEG. Apart from DDS, whose level bytes are copied as given, and the palette indices of the
 * 8-bit BMP, pixels come in as 0xAARRGGBB numbers, top row first, and are put into the file's own
 * channel and row order. The small Put helpers append numbers byte by byte, so the result does not
 * depend on the machine's byte order. PNG and JPEG compression is left to libraries.
 */
#include <kv/jpeg/JpegEncode.h>
#include <kv/testing/ImageWriter.h>

#include <stb_image_write.h>
#include <zlib.h>

#include <cstdio>

namespace kvcontent {
namespace {

void Put8(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
}
// Low byte first, as DDS, TGA and BMP want it: 0x1234 becomes 34 12.
void Put16(std::string& s, uint32_t v) {
    Put8(s, v);
    Put8(s, v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v);
    Put16(s, v >> 16);
}

// The fields stand in the order the DDS pixel format stores them, after its size and flags: code,
// bit count, then the channel masks.
struct CPixelFormat {
    uint32_t flags, fourCc, bits, r, g, b, a;
};

// The masks tell how a pixel is laid out: format 23 has 16 bits with 5 for red, 6 for green and 5
// for blue. A number not listed is taken as a four-character code and written unchanged; DdsHeader
// treats such a format as compressed.
CPixelFormat PixelFormatFor(uint32_t f) {
    constexpr uint32_t kRgb = 0x40, kAlpha = 0x1, kFourCc = 0x4, kLum = 0x20000;
    switch (f) {
        case 21:
            return {kRgb | kAlpha, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
        case 22:
            return {kRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
        case 23:
            return {kRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
        case 25:
            return {kRgb | kAlpha, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
        case 26:
            return {kRgb | kAlpha, 0, 16, 0xF00, 0xF0, 0xF, 0xF000};
        case 50:
            return {kLum, 0, 8, 0xFF, 0, 0, 0};
        case 51:
            return {kLum | kAlpha, 0, 16, 0xFF, 0, 0, 0xFF00};
        default:
            return {kFourCc, f, 0, 0, 0, 0, 0};
    }
}

// Callback for stb_image_write: ctx is the string to grow, and appending works however many pieces
// the data comes in.
void WriteToString(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Splits the numbers into bytes, red first: 0x80FF4020 becomes FF 40 20, followed by 80 when alpha
// is wanted.
std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& argb, bool bAlpha) {
    std::vector<uint8_t> out;
    out.reserve(argb.size() * (bAlpha ? 4 : 3));
    for (uint32_t c : argb) {
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
        if (bAlpha) out.push_back(static_cast<uint8_t>(c >> 24));
    }
    return out;
}

constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2AllFaces = 0xFC00;  // +X -X +Y -Y +Z -Z

// The 128-byte header: magic, the 124-byte surface description with its pixel format and caps.
std::string DdsHeader(uint32_t nFormat, const CDdsLevel& top, uint32_t nLevels, uint32_t nCaps,
                      uint32_t nCaps2) {
    std::string s = "DDS ";
    const CPixelFormat pf = PixelFormatFor(nFormat);
    const bool bCompressed = pf.fourCc != 0;
    Put32(s, 124);
    // Says which fields are valid: caps, height, width and pixel format, the level count when
    // there is more than one, and then either the total size (compressed) or the row pitch.
    Put32(s, 0x1 | 0x2 | 0x4 | 0x1000 | (nLevels > 1 ? 0x20000 : 0) | (bCompressed ? 0x80000 : 0x8));
    Put32(s, top.nHeight);
    Put32(s, top.nWidth);
    // A compressed texture gives the byte size of its top level, others the bytes per row: 4 x 4
    // pixels of 32 bits are 64 bytes, so 64 / 4 = 16. The height test avoids a division by zero.
    Put32(s, bCompressed || top.nHeight == 0 ? static_cast<uint32_t>(top.bytes.size())
                                             : static_cast<uint32_t>(top.bytes.size() / top.nHeight));
    Put32(s, 0);  // depth
    Put32(s, nLevels);
    for (int i = 0; i < 11; ++i) Put32(s, 0);
    Put32(s, 32);
    Put32(s, pf.flags);
    Put32(s, pf.fourCc);
    Put32(s, pf.bits);
    Put32(s, pf.r);
    Put32(s, pf.g);
    Put32(s, pf.b);
    Put32(s, pf.a);
    Put32(s, nCaps);
    Put32(s, nCaps2);
    for (int i = 0; i < 3; ++i) Put32(s, 0);
    return s;
}

}  // namespace

// levels run from the largest down and are written in that order without checks; an empty list
// makes at() throw.
std::string WriteDds(uint32_t nFormat, const std::vector<CDdsLevel>& levels) {
    const auto nLevels = static_cast<uint32_t>(levels.size());
    std::string s = DdsHeader(nFormat, levels.at(0), nLevels,
                              kCapsTexture | (nLevels > 1 ? kCapsMipmap | kCapsComplex : 0), 0);
    for (const CDdsLevel& l : levels) s += l.bytes;
    return s;
}

// Gives an empty string unless the faces are square and agree in level count, sizes and byte
// counts, since the one header describes all six.
std::string WriteCubeDds(uint32_t nFormat, const std::array<std::vector<CDdsLevel>, 6>& faces) {
    const std::vector<CDdsLevel>& first = faces[0];
    if (first.empty() || first[0].nWidth != first[0].nHeight) return {};
    for (const std::vector<CDdsLevel>& face : faces) {
        if (face.size() != first.size()) return {};
        for (std::size_t i = 0; i < face.size(); ++i)
            if (face[i].nWidth != first[i].nWidth || face[i].nHeight != first[i].nHeight ||
                face[i].bytes.size() != first[i].bytes.size())
                return {};
    }
    const auto nLevels = static_cast<uint32_t>(first.size());
    std::string s =
        DdsHeader(nFormat, first[0], nLevels, kCapsTexture | kCapsComplex | (nLevels > 1 ? kCapsMipmap : 0),
                  kCaps2Cubemap | kCaps2AllFaces);
    // One face's complete chain of levels comes before the next face, in the order +X -X +Y -Y +Z
    // -Z.
    for (const std::vector<CDdsLevel>& face : faces)
        for (const CDdsLevel& l : face) s += l.bytes;
    return s;
}

// True colour only: 32 bits keep alpha, and another nBits writes three bytes a pixel, so it should
// be 24. argb must hold w * h pixels.
std::string WriteTga(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int nBits, bool bTopOrigin,
                     bool bRle) {
    std::string s;
    Put8(s, 0);
    Put8(s, 0);
    // Image type 2 is plain true colour, 10 the same with run-length packets.
    Put8(s, bRle ? 10 : 2);
    for (int i = 0; i < 5; ++i) Put8(s, 0);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, w);
    Put16(s, h);
    Put8(s, static_cast<uint32_t>(nBits));
    // The low bits give the number of alpha bits; 0x20 marks the first stored row as the top one.
    Put8(s, (nBits == 32 ? 8 : 0) | (bTopOrigin ? 0x20 : 0));
    auto pixel = [&](std::string& out, uint32_t c) {
        Put8(out, c);
        Put8(out, c >> 8);
        Put8(out, c >> 16);
        if (nBits == 32) Put8(out, c >> 24);
    };
    for (uint32_t row = 0; row < h; ++row) {
        // Without a top origin the rows are stored bottom up: with h = 4, the first one written is
        // row 3.
        const uint32_t y = bTopOrigin ? row : h - 1 - row;
        const uint32_t* line = argb.data() + static_cast<size_t>(y) * w;
        if (!bRle) {
            for (uint32_t x = 0; x < w; ++x) pixel(s, line[x]);
            continue;
        }
        for (uint32_t x = 0; x < w;) {  // runs of equal pixels, raw packets otherwise (per row)
            uint32_t n = 1;
            while (x + n < w && n < 128 && line[x + n] == line[x]) ++n;
            if (n > 1) {
                // The high bit marks a run and the rest holds the count less one: 5 equal pixels
                // give 0x84, and the limit of 128 gives 0xFF.
                Put8(s, 0x80 | (n - 1));
                pixel(s, line[x]);
            } else {
                // A raw packet grows until a pixel equals the one before it, so it takes the first
                // pixel of the next run along: A B B B becomes a raw packet A B and a run of two
                // B.
                uint32_t m = 1;
                while (x + m < w && m < 128 && line[x + m] != line[x + m - 1]) ++m;
                Put8(s, m - 1);
                for (uint32_t k = 0; k < m; ++k) pixel(s, line[x + k]);
                n = m;
            }
            x += n;
        }
    }
    return s;
}

namespace {

std::string BmpHeader(uint32_t w, uint32_t h, uint32_t nBits, uint32_t nPaletteEntries,
                      uint32_t nImageBytes) {
    std::string s = "BM";
    // Pixels start after the 14-byte file header, the 40-byte info header and the palette: 256
    // entries give 14 + 40 + 1024 = 1078.
    const uint32_t nOffset = 14 + 40 + nPaletteEntries * 4;
    Put32(s, nOffset + nImageBytes);
    Put32(s, 0);
    Put32(s, nOffset);
    Put32(s, 40);
    Put32(s, w);
    Put32(s, h);  // positive: bottom-up
    Put16(s, 1);
    Put16(s, nBits);
    Put32(s, 0);
    Put32(s, nImageBytes);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, nPaletteEntries);
    Put32(s, 0);
    return s;
}

}  // namespace

std::string WriteBmp24(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    // BMP rows are padded to a multiple of 4 bytes: w = 5 needs 15 bytes, and (15 + 3) & ~3 = 16
    // leaves one byte of padding.
    const uint32_t nStride = (w * 3 + 3) & ~3u;
    std::string s = BmpHeader(w, h, 24, 0, nStride * h);
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t* line = argb.data() + static_cast<size_t>(h - 1 - row) * w;
        for (uint32_t x = 0; x < w; ++x) {
            Put8(s, line[x]);
            Put8(s, line[x] >> 8);
            Put8(s, line[x] >> 16);
        }
        for (uint32_t p = w * 3; p < nStride; ++p) Put8(s, 0);
    }
    return s;
}

// indices holds one byte a pixel, top row first, w * h in all. Palette entries take four bytes in
// the file, blue first, with the last one zero.
std::string WriteBmp8(uint32_t w, uint32_t h, const std::vector<uint32_t>& palette,
                      const std::vector<uint8_t>& indices) {
    const uint32_t nStride = (w + 3) & ~3u;
    std::string s = BmpHeader(w, h, 8, static_cast<uint32_t>(palette.size()), nStride * h);
    for (uint32_t c : palette) {
        Put8(s, c);
        Put8(s, c >> 8);
        Put8(s, c >> 16);
        Put8(s, 0);
    }
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* line = indices.data() + static_cast<size_t>(h - 1 - row) * w;
        for (uint32_t x = 0; x < w; ++x) Put8(s, line[x]);
        for (uint32_t p = w; p < nStride; ++p) Put8(s, 0);
    }
    return s;
}

std::string WritePng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, bool bAlpha) {
    std::string s;
    const std::vector<uint8_t> rgba = ToRgba(argb, bAlpha);
    const int n = bAlpha ? 4 : 3;
    // The last argument is the row stride; ToRgba leaves no gaps, so it is exactly w * n.
    stbi_write_png_to_func(&WriteToString, &s, static_cast<int>(w), static_cast<int>(h), n, rgba.data(),
                           static_cast<int>(w) * n);
    return s;
}

namespace {

// PNG stores its numbers high byte first, unlike the formats served by Put32.
void PutBig32(std::string& s, uint32_t v) {
    for (int nShift = 24; nShift >= 0; nShift -= 8) Put8(s, v >> nShift);
}

// A PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string& s, const char (&type)[5], const std::string& data) {
    // The length counts the data alone, not the type or the CRC; the closing IEND chunk has length
    // 0.
    PutBig32(s, static_cast<uint32_t>(data.size()));
    const size_t nTypeAt = s.size();
    s.append(type, 4);
    s += data;
    // Taken only after both appends, since a growing string may move its buffer.
    const auto* p = reinterpret_cast<const Bytef*>(s.data() + nTypeAt);
    PutBig32(s, static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

// Writes an RGB PNG by hand with zlib's fastest level, trading size for speed; alpha is dropped.
// Empty when a side is 0 or argb does not hold w * h pixels.
std::string WriteReviewPng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    if (w == 0 || h == 0 || argb.size() != static_cast<size_t>(w) * h) return {};
    // A filter byte stands before each row's pixels: w = 2 gives 1 + 6 = 7 bytes.
    const size_t nRow = 1 + static_cast<size_t>(w) * 3;
    std::vector<Bytef> raw(nRow * h);
    for (uint32_t y = 0; y < h; ++y) {
        Bytef* out = raw.data() + nRow * y;
        *out++ = 0;  // filter: none
        const uint32_t* line = argb.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            *out++ = static_cast<Bytef>(line[x] >> 16);
            *out++ = static_cast<Bytef>(line[x] >> 8);
            *out++ = static_cast<Bytef>(line[x]);
        }
    }
    // Passed in as the room available, at the worst case for this input; compress2 sets it to the
    // size really used, and resize then cuts the rest.
    uLongf nPacked = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(nPacked, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &nPacked, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK)
        return {};
    packed.resize(nPacked);
    std::string header;
    PutBig32(header, w);
    PutBig32(header, h);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
    // The length is given outright, as for the header bytes above, where a zero byte would
    // otherwise end the text early.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    PutChunk(s, "IHDR", header);
    PutChunk(s, "IDAT", packed);
    PutChunk(s, "IEND", {});
    return s;
}

// Alpha is dropped, as JPEG has none. Empty for a zero side, a pixel count other than w * h, or a
// failed encoding.
std::string WriteJpeg(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int nQuality) {
    if (w == 0 || h == 0 || argb.size() != static_cast<std::size_t>(w) * h) return {};
    const std::vector<uint8_t> rgb = ToRgba(argb, false);
    platform::jpeg::CJpegSource source;
    // source only points at the pixels, so rgb has to live until the encoder returns.
    source.pPixels = rgb.data();
    source.nWidth = w;
    source.nHeight = h;
    source.nStride = std::size_t{w} * 3;
    std::vector<uint8_t> bytes;
    if (!platform::jpeg::JpegEncodeToMemory(source, nQuality, &bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kvcontent
