// The resources embedded into the platform tests (TestResources.manifest): lookups by number and
// name, sizes, pictures decoded into GDI objects, and corrupt bitmaps refused.
#include <kv/gdi/Gdi.h>
#include <kv/res/Resource.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts the value together byte by byte, so neither the alignment of p nor the host's byte order
// matters: 9A 66 08 00 gives 0x8669A, or 550554. The casts come before the shifts because a top
// byte of 0x80 or more would not fit a signed int.
uint32_t ResourceLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Finds, loads and locks a resource and copies it with its explicit length, so zero bytes inside
// survive. A missing resource gives an empty string, which the callers' size checks catch.
std::string ResourceBytes(int id, LPCSTR type) {
    HRSRC res = FindResourceA(nullptr, MAKEINTRESOURCE(id), type);
    if (!res) return {};
    const auto* p = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
    return p ? std::string(p, SizeofResource(nullptr, res)) : std::string();
}

TEST(Resources, EachEmbeddedFileIsFoundByNumberWithItsWholeSize) {
    struct Case {
        int id;
        LPCSTR type;
        const char* magic;
        std::size_t sizeField;  // offset of the size the file states of itself
        std::size_t sizeBias;   // what that size leaves out
    };
    // A BMP states its whole size at offset 2. A RIFF file states at offset 4 only what follows
    // its first 8 bytes, hence the bias of 8.
    const Case cases[] = {
        {148, RT_BITMAP, "BM", 2, 0},
        {159, RT_BITMAP, "BM", 2, 0},
        {145, "WAVE", "RIFF", 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string bytes = ResourceBytes(c.id, c.type);
        // Keeps the reads of the magic and of the size field, which ends at byte 8 at the latest,
        // inside the data.
        ASSERT_GT(bytes.size(), 16u);
        EXPECT_EQ(bytes.compare(0, std::strlen(c.magic), c.magic), 0);
        EXPECT_EQ(
            ResourceLe32(reinterpret_cast<const unsigned char*>(bytes.data()) + c.sizeField) + c.sizeBias,
            bytes.size());
    }
    // 500 x 367 at 24 bits: rows of 1500 bytes after a 54-byte header.
    EXPECT_EQ(ResourceBytes(148, RT_BITMAP).size(), 54u + 1500u * 367u);
    const std::string icon = ResourceBytes(142, RT_GROUP_ICON);
    ASSERT_GT(icon.size(), 8u);
    // A PNG starts with one non-text byte, so its letters are compared from offset 1.
    EXPECT_EQ(icon.compare(1, 3, "PNG"), 0);
    EXPECT_EQ(ResourceBytes(142, RT_ICON), icon) << "an icon answers to both icon types";
}

TEST(Resources, MissingIdsTypesAndNamesGiveNull) {
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(999), RT_BITMAP), nullptr);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCE(999)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(999)), nullptr);
    // A lookup has to match number and type together; the right number under another type finds
    // nothing.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(145), RT_BITMAP), nullptr) << "145 is a wave";
    EXPECT_EQ(FindResourceA(nullptr, "background", RT_BITMAP), nullptr) << "only numbers name resources";
    EXPECT_NE(FindResourceA(nullptr, "#148", RT_BITMAP), nullptr);
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCE(145), "wave"), nullptr) << "type names ignore case";
    EXPECT_EQ(LockResource(nullptr), nullptr);
    // The address of a function serves as a non-null handle that no lookup gave out.
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&ResourceBytes)), 0u)
        << "not a handle of the table";
}

// Reads one pixel through a temporary DC. The bitmap is taken out again before the DC goes, so the
// caller can use or delete it afterwards.
COLORREF BitmapPixel(HBITMAP bmp, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST(Resources, BitmapsAndIconsDecodeIntoGdiObjects) {
    HBITMAP background = LoadBitmapA(nullptr, MAKEINTRESOURCE(148));
    ASSERT_NE(background, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(background, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 500);
    EXPECT_EQ(bm.bmHeight, 367);
    EXPECT_EQ(BitmapPixel(background, 1, 1), RGB(0x6A, 0x7A, 0x8A)) << "the frame, top-left";
    EXPECT_EQ(BitmapPixel(background, 20, 230), RGB(0x1B, 0x1B, 0x1B)) << "the band of the status lines";
    DeleteObject(background);

    HBITMAP bar = LoadBitmapA(nullptr, MAKEINTRESOURCE(159));  // 8-bit with a palette
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(GetObjectA(bar, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 475);
    EXPECT_EQ(bm.bmHeight, 13);
    EXPECT_EQ(BitmapPixel(bar, 0, 0), RGB(0x60, 0x30, 0x10));
    // The last column has palette index 474 * 63 / 474 = 63, the last of the 64 gradient entries.
    EXPECT_EQ(BitmapPixel(bar, 474, 12), RGB(0x60 + 63 * 2, 0x30 + 63, 0x10));
    DeleteObject(bar);

    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(142));
    ASSERT_NE(icon, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old = SelectObject(dc, surface);
    // Drawn at (4, 4), the icon has its centre (16, 16) at (20, 20) on the surface. Surface pixel
    // (5, 5) is icon pixel (1, 1), outside the disc of radius 14.
    ASSERT_TRUE(DrawIcon(dc, 4, 4, icon));
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0xE0, 0x80, 0x20)) << "the icon's disc";
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0)) << "its transparent corner leaves the surface";
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    EXPECT_TRUE(DestroyIcon(icon));
}

// Little-endian fields written over a copy of a good BMP.
struct BmpPatch {
    std::size_t at;
    uint32_t value;
    // How many low bytes of value are written: 4 for the size fields, 2 for the depth, 1 for a
    // single character.
    int bytes;
};

TEST(Resources, CorruptBitmapsGiveNullAndNeverReadPastTheirBytes) {
    const std::string good = ResourceBytes(159, RT_BITMAP);
    // 1078 is the 54-byte header plus 256 palette entries of 4 bytes, so every patch offset below
    // lies inside the file.
    ASSERT_GT(good.size(), 1078u);
    const auto size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* name;
        std::size_t keep;  // bytes kept from the start; 0 keeps all
        std::vector<BmpPatch> patches;
    };
    // The patches hit the BMP header fields: pixel start at 10, width at 18, height at 22, depth
    // at 28, colours used at 46. The height of -520, for instance, asks for 520 rows of 476 bytes
    // where the file holds 13.
    const Case cases[] = {
        {"as embedded (the control row)", 0, {}},
        {"cut in the middle of the pixels", good.size() / 2, {}},
        {"cut inside the header", 30, {}},
        {"negative height beyond the file", 0, {{22, static_cast<uint32_t>(-13 * 40), 4}}},
        {"zero width", 0, {{18, 0, 4}}},
        {"1-bit depth", 0, {{28, 1, 2}}},
        {"a pitch and height far beyond the file", 0, {{18, 16384, 4}, {22, 16384, 4}, {28, 32, 2}}},
        {"a width whose pitch would overflow", 0, {{18, 0x7FFFFFFF, 4}}},
        {"pixels said to start past the end", 0, {{10, size + 10, 4}}},
        {"a palette of 1000 colours", 0, {{46, 1000, 4}}},
        {"not a BMP", 0, {{0, 'M', 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes sit at the end of their own block, so a read past them would leave it.
        std::vector<unsigned char> exact(
            good.begin(), c.keep ? good.begin() + static_cast<std::ptrdiff_t>(c.keep) : good.end());
        // Lowest byte first, as BMP stores its fields: 16384 in 4 bytes becomes 00 40 00 00.
        for (const BmpPatch& p : c.patches)
            for (int i = 0; i < p.bytes; ++i)
                exact[p.at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(p.value >> (8 * i));
        const platform::res::ResourceEntry entry{7, 2, nullptr, exact.data(), exact.size()};
        // Swaps in a table with just this one bitmap under number 7 and keeps the view of the
        // previous table for putting it back.
        const platform::res::ResourceTableView program = platform::res::RegisterResources(&entry, 1);
        HBITMAP bmp = LoadBitmapA(nullptr, MAKEINTRESOURCE(7));
        // Put back before any check, since entry and exact end with this pass and the table must
        // not go on pointing at them.
        platform::res::RegisterResources(program.entries, program.count);
        // The control row is recognised by its address, so it has to stay first. It shows that the
        // other rows fail because of their damage and not because of the swapped table.
        if (&c == &cases[0]) {
            EXPECT_NE(bmp, nullptr);
        } else {
            EXPECT_EQ(bmp, nullptr);
        }
        if (bmp) DeleteObject(bmp);
    }
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCE(148), RT_BITMAP), nullptr)
        << "the program's table is back";
}

}  // namespace
