// The image writers against the engine's image reader and the file layouts the loaders expect.
#include <kv/testing/ImageWriter.h>

#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/ImageFile.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Four-character codes with the first letter in the lowest byte: 0x44 is D, then X, T and the
// digit.
constexpr uint32_t kDxt1 = 0x31545844, kDxt5 = 0x35545844;

// Reads a little-endian value by going from the highest byte down, so the bytes 08 00 00 00 give
// 8. at() throws on a file that is too short.
uint32_t Get32(const std::string& s, std::size_t nAt) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s.at(nAt + static_cast<std::size_t>(i)));
    return v;
}

// Faces of two levels (8x8 and 4x4); every byte of face f, level l is 'A' + 2f + l.
std::array<std::vector<kvcontent::CDdsLevel>, 6> MarkedFaces(uint32_t nFormat) {
    std::array<std::vector<kvcontent::CDdsLevel>, 6> faces;
    for (unsigned f = 0; f < 6; ++f)
        for (unsigned l = 0; l < 2; ++l) {
            const UINT nSide = 8u >> l;
            // The levels get the letters A to L, one each, so a single byte tells which face and
            // level it came from.
            faces[f].push_back(
                {nSide, nSide,
                 std::string(platform::d3d::LevelBytes(static_cast<D3DFORMAT>(nFormat), nSide, nSide),
                             static_cast<char>('A' + 2 * f + l))});
        }
    return faces;
}

TEST(CubeDdsWriter, FacesFollowTheHeaderEachWithItsWholeChain) {
    // Plain D3DFORMAT numbers and two block-compressed codes, since their level sizes are worked
    // out differently.
    for (uint32_t nFormat : {21u, 23u, 26u, kDxt1, kDxt5}) {
        SCOPED_TRACE(nFormat);
        const auto faces = MarkedFaces(nFormat);
        const std::string dds = kvcontent::WriteCubeDds(nFormat, faces);
        const std::size_t n0 = faces[0][0].bytes.size(), n1 = faces[0][1].bytes.size();
        // The 128 bytes are the 4-byte magic and the 124-byte header. In format 21 a face takes 8
        // * 8 * 4 + 4 * 4 * 4 = 320 bytes, so the file has 128 + 6 * 320 = 2048. The offsets used
        // below rely on this size, hence the ASSERT.
        ASSERT_EQ(dds.size(), 128 + 6 * (n0 + n1));
        EXPECT_EQ(dds.compare(0, 4, "DDS "), 0);
        EXPECT_EQ(Get32(dds, 12), 8u);                           // height
        EXPECT_EQ(Get32(dds, 16), 8u);                           // width
        EXPECT_EQ(Get32(dds, 28), 2u);                           // mip levels
        EXPECT_EQ(Get32(dds, 108), 0x1000u | 0x8u | 0x400000u);  // texture, complex, mipmap
        EXPECT_EQ(Get32(dds, 112), 0x200u | 0xFC00u);            // cube with all six faces
        for (unsigned f = 0; f < 6; ++f) {
            // A face's whole chain comes before the next face: in format 21, face 2 starts at 128
            // + 2 * 320 = 768. Checking the first and last byte of each level shows one that is
            // shifted.
            const std::size_t nFace = 128 + f * (n0 + n1);
            EXPECT_EQ(dds[nFace], static_cast<char>('A' + 2 * f)) << "face " << f << " level 0";
            EXPECT_EQ(dds[nFace + n0 - 1], static_cast<char>('A' + 2 * f)) << "face " << f << " level 0";
            EXPECT_EQ(dds[nFace + n0], static_cast<char>('A' + 2 * f + 1)) << "face " << f << " level 1";
            EXPECT_EQ(dds[nFace + n0 + n1 - 1], static_cast<char>('A' + 2 * f + 1))
                << "face " << f << " level 1";
        }
        // The flat loader knows it for a cube and refuses it.
        platform::d3dx::CImage image;
        std::string strWhy;
        EXPECT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(dds.data()), dds.size(),
                                                  "c.dds", image, strWhy),
                  0);
        // The reason must mention the cube, so that a refusal for some other cause does not pass.
        EXPECT_NE(strWhy.find("cube"), std::string::npos) << strWhy;
    }
}

// Each case spoils a fresh set of matching faces, and the writer must answer with an empty string.
TEST(CubeDdsWriter, RefusesFacesThatDisagree) {
    struct CCase {
        const char* szWhat;
        // The generic lambdas below capture nothing, so they convert to this pointer type, which
        // also settles their parameter.
        void (*spoil)(std::array<std::vector<kvcontent::CDdsLevel>, 6>&);
    };
    const CCase cases[] = {
        {"a face without its second level", [](auto& faces) { faces[3].pop_back(); }},
        {"a face of another size",
         [](auto& faces) {
             faces[5][0].nWidth = faces[5][0].nHeight = 16;
             // The sum is a temporary built before the append, so the level grows from 256 to 1024
             // bytes. That is right for 16 x 16 at 4 bytes a pixel, so the byte count agrees with
             // the new size.
             faces[5][0].bytes.append(faces[5][0].bytes + faces[5][0].bytes + faces[5][0].bytes);
         }},
        {"a level short of bytes", [](auto& faces) { faces[1][1].bytes.pop_back(); }},
        {"faces that are not square",
         [](auto& faces) {
             // All six faces change alike, so comparing them with one another finds no difference.
             for (auto& face : faces) face[0].nHeight = 4;
         }},
        {"no levels",
         [](auto& faces) {
             for (auto& face : faces) face.clear();
         }},
    };
    for (const CCase& c : cases) {
        auto faces = MarkedFaces(21);
        c.spoil(faces);
        EXPECT_TRUE(kvcontent::WriteCubeDds(21, faces).empty()) << c.szWhat;
    }
}

TEST(DdsWriter, PlainChainsStillDecode) {
    std::vector<kvcontent::CDdsLevel> levels;
    // The sides run 8, 4, 2, 1; halving 1 gives 0 and ends the loop, which makes the four levels
    // expected below.
    for (UINT nSide = 8; nSide >= 1; nSide /= 2)
        levels.push_back({nSide, nSide, std::string(std::size_t{nSide} * nSide * 4, '\x40')});
    const std::string dds = kvcontent::WriteDds(21, levels);
    // The field that marks a cube in the test above must be zero here, for the flat loader to
    // accept the file.
    EXPECT_EQ(Get32(dds, 112), 0u);
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(dds.data()), dds.size(), "p.dds",
                                              image, strWhy),
              1)
        << strWhy;
    EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.levels.size(), 4u);
}

TEST(ReviewPngWriter, EveryPixelComesBackOpaqueThroughTheImageReader) {
    struct Case {
        uint32_t nWidth, nHeight;
    };
    for (const Case c : {Case{1, 1}, Case{7, 3}, Case{300, 17}}) {
        SCOPED_TRACE(testing::Message() << c.nWidth << " x " << c.nHeight);
        std::vector<uint32_t> argb(std::size_t{c.nWidth} * c.nHeight);
        // A fixed start value gives the same noise in each run, so a failure can be repeated.
        // Unsigned arithmetic wraps by definition.
        uint32_t nSeed = 0x9E3779B9u;
        for (uint32_t& px : argb) {  // noise in every channel, alpha too, which the file leaves out
            nSeed = nSeed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after a short period, so higher bits are
            // mixed into them.
            px = nSeed ^ (nSeed >> 13);
        }
        const std::string png = kvcontent::WriteReviewPng(c.nWidth, c.nHeight, argb);
        platform::d3dx::CImage image;
        std::string strWhy;
        ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(png.data()), png.size(), "f.png",
                                                  image, strWhy),
                  1)
            << strWhy;
        ASSERT_EQ(image.levels.size(), 1u);
        const platform::d3dx::CImageLevel& l = image.levels[0];
        ASSERT_EQ(l.nWidth, c.nWidth);
        ASSERT_EQ(l.nHeight, c.nHeight);
        ASSERT_TRUE(image.format == D3DFMT_X8R8G8B8 || image.format == D3DFMT_A8R8G8B8) << image.format;
        int nWrong = 0;
        for (uint32_t y = 0; y < c.nHeight; ++y)
            for (uint32_t x = 0; x < c.nWidth; ++x) {
                // Rows lie nPitch bytes apart, which need not equal nWidth * 4. Within a pixel the
                // bytes run blue, green, red, then alpha or filler.
                const BYTE* p = l.data.data() + std::size_t{y} * l.nPitch + std::size_t{x} * 4;
                // The fourth byte of X8R8G8B8 carries no meaning and is taken as opaque; in
                // A8R8G8B8 it must really be 0xFF to match.
                const uint32_t alpha = image.format == D3DFMT_A8R8G8B8 ? p[3] : 0xFFu;
                const uint32_t got = (alpha << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                const uint32_t want = 0xFF000000u | argb[std::size_t{y} * c.nWidth + x];
                // The counter grows with each wrong pixel but only the first three are printed, so
                // a broken picture does not flood the log.
                if (got != want && nWrong++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " for " << want;
            }
        EXPECT_EQ(nWrong, 0);
    }
}

// A side of zero, then one pixel too few and one too many for the 4 that 2 x 2 needs.
TEST(ReviewPngWriter, RefusesPixelsThatDoNotFillTheSize) {
    EXPECT_TRUE(kvcontent::WriteReviewPng(0, 4, {}).empty());
    EXPECT_TRUE(kvcontent::WriteReviewPng(2, 2, std::vector<uint32_t>(3, 0u)).empty());
    EXPECT_TRUE(kvcontent::WriteReviewPng(2, 2, std::vector<uint32_t>(5, 0u)).empty());
}

// The markers of a JPEG file up to the scan: marker byte -> its segment (without the length).
std::vector<std::pair<uint8_t, std::string>> JpegSegments(const std::string& jpg) {
    std::vector<std::pair<uint8_t, std::string>> segments;
    std::size_t n = 2;  // after SOI
    while (n + 4 <= jpg.size() && static_cast<uint8_t>(jpg[n]) == 0xFF) {
        const auto marker = static_cast<uint8_t>(jpg[n + 1]);
        // The length is big-endian and counts its own two bytes but not the marker: 00 11 is 17,
        // so the body has 15 bytes and the next marker lies 19 bytes on.
        const std::size_t nLength =
            (static_cast<uint8_t>(jpg[n + 2]) << 8) | static_cast<uint8_t>(jpg[n + 3]);
        // Below 2 the subtraction in the next line would wrap round. A damaged length ends the
        // walk with the segments found so far.
        if (nLength < 2 || n + 2 + nLength > jpg.size()) break;
        segments.emplace_back(marker, jpg.substr(n + 4, nLength - 2));
        if (marker == 0xDA) break;  // start of scan: entropy-coded data follows
        n += 2 + nLength;
    }
    return segments;
}

TEST(JpegWriter, BaselineQuality90WithoutChromaSubsamplingAndTheSameBytesEveryTime) {
    std::vector<uint32_t> pixels(24 * 16);
    // Each pixel adds 1 to red, 3 to green and 7 to blue, with carries between them; a carry out
    // of red is lost in the alpha byte, whose bits are all set.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10307u);
    const std::string jpg = kvcontent::WriteJpeg(24, 16, pixels, 90);
    ASSERT_GT(jpg.size(), 4u);
    EXPECT_EQ(jpg.compare(0, 2, "\xFF\xD8"), 0);
    EXPECT_EQ(jpg.compare(jpg.size() - 2, 2, "\xFF\xD9"), 0);
    EXPECT_EQ(kvcontent::WriteJpeg(24, 16, pixels, 90), jpg);

    bool bFrame = false, bLuminanceTable = false;
    for (const auto& [marker, body] : JpegSegments(jpg)) {
        EXPECT_NE(marker, 0xC2) << "progressive";
        if (marker == 0xC0) {  // baseline frame: precision, height, width, components
            bFrame = true;
            // Precision, height, width and component count take 1 + 2 + 2 + 1 = 6 bytes, then each
            // component has three: id, sampling and table. So body[7 + 3 * c] is the sampling
            // byte, and 0x11 means one by one, without reduction.
            ASSERT_EQ(body.size(), 6u + 3 * 3);
            EXPECT_EQ(static_cast<uint8_t>(body[5]), 3);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(static_cast<uint8_t>(body[7 + 3 * c]), 0x11) << "component " << c;
        }
        // The first byte holds the precision in its high half and the table number in its low
        // half, so 0 is table 0 with 8-bit entries.
        if (marker == 0xDB && !body.empty() && body[0] == 0) {
            // Table 0 scaled to quality 90: the standard luminance DC step 16 becomes 3.
            bLuminanceTable = true;
            // By the usual libjpeg scaling, quality 90 means 200 - 2 * 90 = 20 percent, and (16 *
            // 20 + 50) / 100 is 3 in whole numbers.
            EXPECT_EQ(static_cast<uint8_t>(body[1]), 3);
        }
    }
    // Without these two checks a file lacking the segments would pass, as the loop would have
    // tested nothing.
    EXPECT_TRUE(bFrame);
    EXPECT_TRUE(bLuminanceTable);
}

// A single colour leaves no detail to lose, so what remains is rounding in the colour conversion
// and the quantizer, for which 2 per channel is allowed.
TEST(JpegWriter, FlatColoursComeBackWithin2) {
    for (uint32_t nColour :
         {0xFF4080C0u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF123456u}) {
        SCOPED_TRACE(nColour);
        const std::vector<uint32_t> pixels(16 * 16, nColour);
        const std::string jpg = kvcontent::WriteJpeg(16, 16, pixels, 90);
        platform::d3dx::CImage image;
        std::string strWhy;
        ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(jpg.data()), jpg.size(),
                                                  "f.jpg", image, strWhy),
                  1)
            << strWhy;
        ASSERT_EQ(image.levels.size(), 1u);
        const platform::d3dx::CImageLevel& level = image.levels[0];
        // Converting to ARGB first makes the comparison independent of the pixel format the reader
        // chose.
        std::vector<uint32_t> argb(std::size_t{level.nWidth} * level.nHeight);
        ASSERT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                                level.nHeight, argb.data()));
        // Shifts 0, 8 and 16 compare blue, green and red; alpha is left out, as the JPEG stores
        // three components.
        for (uint32_t nPixel : argb)
            for (int nShift = 0; nShift < 24; nShift += 8) {
                // Both sides become signed before the subtraction, so a value that is 1 too low
                // gives -1 and not a huge number.
                const int d = static_cast<int>((nPixel >> nShift) & 0xFF) -
                              static_cast<int>((nColour >> nShift) & 0xFF);
                ASSERT_LE(std::abs(d), 2) << std::hex << nPixel;
            }
    }
}

TEST(JpegWriter, RefusesWhatItCannotEncode) {
    // 15 pixels are one short of 4 x 4, and the next case has no width at all.
    EXPECT_TRUE(kvcontent::WriteJpeg(4, 4, std::vector<uint32_t>(15, 0), 90).empty());
    EXPECT_TRUE(kvcontent::WriteJpeg(0, 4, {}, 90).empty());
    // Wider than the encoder takes: its error comes back as an empty result, not an exit.
    EXPECT_TRUE(kvcontent::WriteJpeg(70000, 1, std::vector<uint32_t>(70000, 0xFF102030u), 90).empty());
}

}  // namespace
