// LoadBitmapA and LoadIconA: pictures of the resource table through stb_image, after a check of
// the BMP header against the bytes that follow it.
#include <kv/base/LastError.h>
#include <kv/gdi/GdiSurface.h>
#include <kv/res/Resource.h>

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Turns an embedded BMP or PNG into a GDI bitmap or icon. FindBytes fetches the bytes, IsSoundBmp
// (or stb_image's own header reader for a PNG) settles the size and its limit, and only then does
// DecodeArgb decode and convert the pixels. The size from the check is compared with the decoded
// one, so the pixel vector holds exactly width times height entries when it goes to GDI.
constexpr int kMaxBitmapSide = 16384;
constexpr int kMaxIconSide = 256;
constexpr std::size_t kFileHeaderBytes = 14;

uint32_t ReadLe32(const unsigned char* p) {
    // Each byte is widened before its shift; a plain int shifted by 24 could overflow into the
    // sign. Reading by bytes also works at unaligned offsets.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Whether a BMP file's header describes the bytes it comes with: an info header of a known size,
// one plane, 8, 24 or 32 bits, no compression (bit fields for 32 bits), a palette that fits before
// the pixels, and every row, at its 4-byte pitch, inside the file. Gives the size.
bool IsSoundBmp(const unsigned char* p, std::size_t n, int& width, int& height, int maxSide) {
    // The 54 bytes asked for cover the fixed fields read below, the last of which ends at offset
    // 50. The INT_MAX limit is there because stb_image takes the length as an int.
    if (!p || n < kFileHeaderBytes + 40 || n > static_cast<std::size_t>(INT_MAX) || p[0] != 'B' ||
        p[1] != 'M')
        return false;
    const uint32_t offBits = ReadLe32(p + 10);
    const uint32_t infoSize = ReadLe32(p + 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    // offBits must not exceed n, or n - offBits further down would wrap to a huge number.
    if (kFileHeaderBytes + infoSize > n || offBits < kFileHeaderBytes + infoSize || offBits > n) return false;
    const auto w = static_cast<int32_t>(ReadLe32(p + 18));
    const auto h = static_cast<int32_t>(ReadLe32(p + 22));
    const uint16_t planes = ReadLe16(p + 26);
    const uint16_t bits = ReadLe16(p + 28);
    const uint32_t compression = ReadLe32(p + 30);
    // A negative height means the rows are stored top first. The limit also keeps out the lowest
    // int32 value.
    if (planes != 1 || w < 1 || w > maxSide || h == 0 || h < -maxSide || h > maxSide) return false;
    std::size_t headerEnd = kFileHeaderBytes + infoSize;
    constexpr uint32_t kRgb = 0, kBitFields = 3;
    switch (bits) {
        case 8: {
            if (compression != kRgb) return false;
            uint32_t colours = ReadLe32(p + 46);
            // A count of 0 means the full palette of 256 entries, 4 bytes each, so with a 40-byte
            // header the pixels start at 14 + 40 + 1024 = 1078 or later.
            if (colours == 0) colours = 256;
            if (colours > 256) return false;
            headerEnd += static_cast<std::size_t>(colours) * 4;
            break;
        }
        case 24:
            if (compression != kRgb) return false;
            break;
        case 32:
            if (compression != kRgb && compression != kBitFields) return false;
            // Only the 40-byte header has its masks after it; the longer ones hold them inside.
            if (compression == kBitFields && infoSize == 40) headerEnd += 12;  // the three masks
            break;
        default:
            return false;  // 1- and 4-bit pictures and the compressed kinds are not ours
    }
    if (headerEnd > offBits) return false;
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // = 4 words, or 16 bytes. The 64-bit type keeps the product with rows from overflowing.
    const uint64_t pitch = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(h < 0 ? -static_cast<int64_t>(h) : h);
    if (pitch * rows > n - offBits) return false;
    width = w;
    height = static_cast<int>(rows);
    return true;
}

bool IsPng(const unsigned char* p, std::size_t n) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return n >= sizeof kSignature && std::memcmp(p, kSignature, sizeof kSignature) == 0;
}

// Decodes into 0xAARRGGBB, top row first, when stb_image gives the expected size.
bool DecodeArgb(const unsigned char* p, std::size_t n, int width, int height, std::vector<uint32_t>& argb) {
    int x = 0, y = 0, comp = 0;
    // The last argument asks for 4 bytes per pixel whatever the picture holds, so the loop below
    // can step by 4; comp only reports the original count.
    stbi_uc* rgba = stbi_load_from_memory(p, static_cast<int>(n), &x, &y, &comp, 4);
    if (!rgba) return false;
    const bool ok = x == width && y == height;
    if (ok) {
        argb.resize(static_cast<std::size_t>(x) * static_cast<std::size_t>(y));
        for (std::size_t i = 0; i < argb.size(); ++i) {
            const stbi_uc* px = rgba + i * 4;
            argb[i] = (static_cast<uint32_t>(px[3]) << 24) | (static_cast<uint32_t>(px[0]) << 16) |
                      (static_cast<uint32_t>(px[1]) << 8) | px[2];
        }
    }
    stbi_image_free(rgba);
    return ok;
}

// n is written only when the resource exists. On a miss the caller gets null and the last error
// that FindResourceA set.
const unsigned char* FindBytes(LPCSTR name, LPCSTR type, std::size_t& n) {
    HRSRC res = FindResourceA(nullptr, name, type);
    if (!res) return nullptr;
    n = SizeofResource(nullptr, res);
    return static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, res)));
}

}  // namespace

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR lpBitmapName) {
    std::size_t n = 0;
    const unsigned char* p = FindBytes(lpBitmapName, RT_BITMAP, n);
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    // The order matters: each test relies on the one before, and DecodeArgb needs the w and h that
    // IsSoundBmp fills in.
    if (!p || !IsSoundBmp(p, n, w, h, kMaxBitmapSide) || !DecodeArgb(p, n, w, h, argb)) {
        // With p null the lookup has already set a more exact error, which must not be
        // overwritten.
        if (p) SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return platform::gdi::CreateBitmapFromPixels(w, h, argb.data(), argb.size());
}

HICON LoadIconA(HINSTANCE, LPCSTR lpIconName) {
    std::size_t n = 0;
    const unsigned char* p = FindBytes(lpIconName, RT_GROUP_ICON, n);
    if (!p) return nullptr;
    int w = 0, h = 0, comp = 0;
    bool sound = false;
    // The PNG branch reads only the header for the size, so an oversized icon is refused before
    // its pixels are decoded.
    if (IsPng(p, n))
        sound = n <= static_cast<std::size_t>(INT_MAX) &&
                stbi_info_from_memory(p, static_cast<int>(n), &w, &h, &comp) && w >= 1 && h >= 1 &&
                w <= kMaxIconSide && h <= kMaxIconSide;
    else
        sound = IsSoundBmp(p, n, w, h, kMaxIconSide);
    std::vector<uint32_t> argb;
    if (!sound || !DecodeArgb(p, n, w, h, argb)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return platform::gdi::CreateIconFromPixels(w, h, argb.data(), argb.size());
}
