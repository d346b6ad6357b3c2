// The wave reader against damaged and unusual RIFF files, built byte by byte here.
#include <kv/mss/Wave.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds RIFF files in memory from small byte writers, then checks what ParseWave reports or
// refuses and what DecodeImaAdpcm yields. Put16 and Put32 write low byte first, as RIFF wants
// (0x1234 becomes 34 12); Fmt makes a format body, Chunk wraps a body in a tag and size, and Riff
// joins the chunks under the outer header. Chunk and Riff can state a false size while the bytes
// stay as they are, which is how much of the damage is made.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Append(Bytes& b, const Bytes& more) {
    b.reserve(b.size() + more.size());
    for (const std::uint8_t x : more) b.push_back(x);
}

// Copies exactly four characters, so a shorter tag needs its padding: "fmt " with the space.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The first n bytes of src.
Bytes Prefix(const Bytes& src, std::size_t n) {
    Bytes b = src;
    b.resize(n);
    return b;
}

// nClaimed replaces only the size field; its default stands for the body's real size, so
// 0xFFFFFFFF itself cannot be claimed. An odd body gets a pad byte that the size does not count: 3
// bytes give a size of 3 and 12 bytes in all.
Bytes Chunk(const char* tag, const Bytes& body, std::uint32_t nClaimed = 0xFFFFFFFF) {
    Bytes b;
    PutTag(b, tag);
    Put32(b, nClaimed == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : nClaimed);
    Append(b, body);
    if (body.size() % 2 != 0) b.push_back(0);
    return b;
}

// Gives the 16-byte format body, or 20 bytes when extra is not negative: a 2 for the length of the
// extension, then extra itself, which for IMA ADPCM is the frames per block.
Bytes Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned blockAlign, unsigned bits,
          int extra = -1) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * blockAlign);
    Put16(b, blockAlign);
    Put16(b, bits);
    if (extra >= 0) {
        Put16(b, 2);
        Put16(b, static_cast<unsigned>(extra));
    }
    return b;
}

// The size counts from "WAVE" on, not the 8 bytes before it. A 24-byte fmt chunk and an 18-byte
// data chunk give 4 + 24 + 18 = 46 in a file of 54 bytes; nSizeDelta shifts only the number
// written.
Bytes Riff(const std::vector<Bytes>& chunks, int nSizeDelta = 0) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const Bytes& c : chunks) Append(body, c);
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<std::uint32_t>(static_cast<int>(body.size()) + nSizeDelta));
    Append(b, body);
    return b;
}

const Bytes kPcm16Mono = Fmt(1, 1, 22050, 2, 16);
// Ten bytes are 5 frames of 16-bit mono or 8-bit stereo, but two and a half of 16-bit stereo,
// which shows the cut to whole frames.
const Bytes kTenBytes(10, 0x40);

}  // namespace

TEST(Wave, ReadsTheFormatsTheContentUses) {
    struct Case {
        const char* szWhat;
        Bytes bytes;
        int nChannels, nRate, nBits, nSamplesPerBlock;
        std::uint32_t nFrames, nDataSize;
    };
    // 4 header bytes hold the first frame, and the other 32 hold two 4-bit codes each: 1 + 64 = 65
    // frames.
    const Bytes adpcmBlock(36, 0x11);       // one mono block of 65 frames
    // Stereo doubles both parts: 8 header bytes and 64 of codes, so 72 bytes still make 65 frames.
    // With 5 of the 144 bytes cut off, 139 remain and only the first block counts.
    const Bytes adpcmStereo(72 * 2, 0x22);  // two stereo blocks of 65 frames
    // PCM rows expect 1 sample per block. The odd-sized LIST row needs the reader to step over the
    // pad byte, or it would look for "fmt " one byte early.
    const Case cases[] = {
        {"PCM 16 mono", Riff({Chunk("fmt ", kPcm16Mono), Chunk("data", kTenBytes)}), 1, 22050, 16, 1, 5, 10},
        {"PCM 8 stereo", Riff({Chunk("fmt ", Fmt(1, 2, 11025, 2, 8)), Chunk("data", kTenBytes)}), 2, 11025, 8, 1, 5, 10},
        {"PCM 16 stereo, data cut to whole frames", Riff({Chunk("fmt ", Fmt(1, 2, 44100, 4, 16)), Chunk("data", kTenBytes)}), 2, 44100,
         16, 1, 2, 8},
        {"unknown chunk before fmt, odd-sized", Riff({Chunk("LIST", Bytes(3, 1)), Chunk("fmt ", kPcm16Mono), Chunk("data", kTenBytes)}),
         1, 22050, 16, 1, 5, 10},
        {"IMA ADPCM mono", Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 36, 4, 65)), Chunk("data", adpcmBlock)}), 1, 22050, 4,
         65, 65, 36},
        {"IMA ADPCM stereo, partial block dropped",
         Riff({Chunk("fmt ", Fmt(0x11, 2, 22050, 72, 4, 65)), Chunk("data", Prefix(adpcmStereo, adpcmStereo.size() - 5))}),
         2, 22050, 4, 65, 65, 72},
        {"trailing bytes after the RIFF", [] { Bytes b = Riff({Chunk("fmt ", kPcm16Mono), Chunk("data", kTenBytes)}); b.push_back(7); return b; }(),
         1, 22050, 16, 1, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        platform::mss::WaveInfo info;
        ASSERT_TRUE(platform::mss::ParseWave(c.bytes.data(), c.bytes.size(), info));
        EXPECT_EQ(info.nChannels, c.nChannels);
        EXPECT_EQ(info.nSampleRate, c.nRate);
        EXPECT_EQ(info.nBitsPerSample, c.nBits);
        EXPECT_EQ(info.nSamplesPerBlock, c.nSamplesPerBlock);
        EXPECT_EQ(info.nFrameCount, c.nFrames);
        EXPECT_EQ(info.nDataSize, c.nDataSize);
        ASSERT_NE(info.pData, nullptr);
        // pData must point into the caller's buffer, not at a copy, so the file's bytes have to
        // outlive the WaveInfo.
        EXPECT_GE(info.pData, c.bytes.data());
        EXPECT_LE(info.pData + info.nDataSize, c.bytes.data() + c.bytes.size());
    }
}

TEST(Wave, RefusesDamagedFiles) {
    const Bytes fmt = Chunk("fmt ", kPcm16Mono);
    const Bytes data = Chunk("data", kTenBytes);
    // 54 bytes long. Cut to 11 it ends inside the "WAVE" tag; cut by 4 it lacks the last data
    // bytes that both size fields still promise.
    Bytes good = Riff({fmt, data});
    struct Case {
        const char* szWhat;
        Bytes bytes;
    };
    // The oversized chunk claims also probe the reader's arithmetic: the fmt body starts at offset
    // 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, which would look as if it fitted.
    const Case cases[] = {
        {"empty", {}},
        {"truncated header", Prefix(good, 11)},
        {"truncated in the data chunk", Prefix(good, good.size() - 4)},
        {"RIFF size past the file", Riff({fmt, data}, 8)},
        {"not RIFF",
         [&] {
             Bytes b = good;
             b[0] = 'X';
             return b;
         }()},
        {"not WAVE",
         [&] {
             Bytes b = good;
             b[8] = 'X';
             return b;
         }()},
        {"data size past the end", Riff({fmt, Chunk("data", kTenBytes, 0x7FFFFFF0)})},
        {"fmt size past the end", Riff({Chunk("fmt ", kPcm16Mono, 0xFFFFFFF0)})},
        {"missing fmt", Riff({data})},
        {"missing data", Riff({fmt})},
        {"fmt shorter than 16", Riff({Chunk("fmt ", Prefix(kPcm16Mono, 14)), data})},
        {"zero channels", Riff({Chunk("fmt ", Fmt(1, 0, 22050, 0, 16)), data})},
        {"three channels", Riff({Chunk("fmt ", Fmt(1, 3, 22050, 6, 16)), data})},
        {"zero rate", Riff({Chunk("fmt ", Fmt(1, 1, 0, 2, 16)), data})},
        {"zero block alignment", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 0, 16)), data})},
        {"block alignment not frame size", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 3, 16)), data})},
        {"24-bit PCM", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 3, 24)), data})},
        {"unknown format tag (MS ADPCM)", Riff({Chunk("fmt ", Fmt(2, 1, 22050, 256, 4, 500)), data})},
        {"extensible format", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 22050, 2, 16)), data})},
        {"ADPCM block of odd size",
         Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 35, 4)), Chunk("data", Bytes(70, 0))})},
        {"ADPCM block only a header",
         Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 4, 4)), Chunk("data", Bytes(8, 0))})},
        {"ADPCM zero block alignment",
         Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 0, 4)), Chunk("data", Bytes(8, 0))})},
        {"ADPCM frames per block disagree",
         Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 36, 4, 64)), Chunk("data", Bytes(36, 0))})},
        {"ADPCM data shorter than a block",
         Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 36, 4, 65)), Chunk("data", Bytes(35, 0))})},
        {"no whole frame of data", Riff({fmt, Chunk("data", Bytes(1, 0))})},
        {"two fmt chunks", Riff({fmt, fmt, data})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        platform::mss::WaveInfo info;
        // A marker that no row's format carries, to show that a refusal leaves this field of the
        // output as it was.
        info.nChannels = 77;
        EXPECT_FALSE(platform::mss::ParseWave(c.bytes.data(), c.bytes.size(), info));
        EXPECT_EQ(info.nChannels, 77) << "refused input left output written";
    }
}

TEST(Wave, DecodesImaAdpcmBlocksChannelByChannel) {
    // One stereo block of 9 frames: both headers, then 4 bytes of codes for the left channel and
    // 4 for the right. The right header's step index (200) is held at 88.
    const Bytes block = {0xE8, 0x03, 0,    0,    0x08, 0x80, 200,  0,
                         0x07, 0x8F, 0x34, 0xC2, 0x77, 0x00, 0x88, 0x00};
    // The block is 16 bytes: two 4-byte headers and 4 bytes of codes per channel. Each channel
    // gets its header's sample plus 8 codes, hence 9 frames.
    const Bytes wave = Riff({Chunk("fmt ", Fmt(0x11, 2, 22050, 16, 4, 9)), Chunk("data", block)});
    platform::mss::WaveInfo info;
    ASSERT_TRUE(platform::mss::ParseWave(wave.data(), wave.size(), info));
    ASSERT_EQ(info.nFrameCount, 9u);
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(platform::mss::DecodeImaAdpcm(info, samples));
    // The low half of each byte is decoded first. Left starts at 0x03E8 = 1000 with step 7; code 7
    // adds 0 + 7 + 3 + 1 = 11, giving 1011, and moves the step index to 8. There the step is 16,
    // and code 0 adds 16 / 8 = 2, giving 1013.
    const std::int16_t left[9] = {1000, 1011, 1013, 988, 985, 1016, 1045, 1063, 1032};
    // Starts at 0x8008 = -32760 with the largest step, 32767. Code 7 adds 61436, giving 28676; the
    // next code 7 would pass the 16-bit range, so the sample stays at 32767.
    const std::int16_t right[9] = {-32760, 28676, 32767, 32767, 32767, 29382, 26305, 29103, 31646};
    // Stops the test before the loop indexes a vector of the wrong size; 9 frames of 2 interleaved
    // channels are 18 samples.
    ASSERT_EQ(samples.size(), 18u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(samples[2 * i], left[i]) << "left frame " << i;
        EXPECT_EQ(samples[2 * i + 1], right[i]) << "right frame " << i;
    }

    platform::mss::WaveInfo pcm;
    const Bytes pcmWave = Riff({Chunk("fmt ", kPcm16Mono), Chunk("data", kTenBytes)});
    ASSERT_TRUE(platform::mss::ParseWave(pcmWave.data(), pcmWave.size(), pcm));
    // One element beforehand, so that a decoder that clears or fills its output before refusing
    // PCM is caught by the size.
    std::vector<std::int16_t> untouched = {7};
    EXPECT_FALSE(platform::mss::DecodeImaAdpcm(pcm, untouched));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(Wave, AFactChunkShortensOnlyAnAdpcmWave) {
    // Two mono blocks of 9 frames: 18 frames of data.
    const Bytes fmt = Chunk("fmt ", Fmt(0x11, 1, 22050, 8, 4, 9));
    // Each 8-byte block is a 4-byte header and 8 codes, so 9 frames.
    const Bytes data = Chunk("data", Bytes(16, 0x11));
    auto fact = [](std::uint32_t n) {
        Bytes b;
        Put32(b, n);
        return Chunk("fact", b);
    };
    struct Case {
        const char* szWhat;
        Bytes wave;
        std::uint32_t nFrames;
    };
    // A count of 11 keeps the first block and 2 frames of the second. The fact after the data
    // chunk proves that reading goes on past "data", and a count above 18 must not promise frames
    // that the data lacks.
    const Case cases[] = {
        {"fact inside the last block", Riff({fmt, fact(11), data}), 11},
        {"fact after the data chunk", Riff({fmt, data, fact(10)}), 10},
        {"fact of every frame", Riff({fmt, fact(18), data}), 18},
        {"fact past the data: the data's count", Riff({fmt, fact(40), data}), 18},
        {"fact of 0: ignored", Riff({fmt, fact(0), data}), 18},
        {"no fact", Riff({fmt, data}), 18},
        {"PCM ignores fact", Riff({Chunk("fmt ", kPcm16Mono), fact(2), Chunk("data", kTenBytes)}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        platform::mss::WaveInfo info;
        ASSERT_TRUE(platform::mss::ParseWave(c.wave.data(), c.wave.size(), info));
        EXPECT_EQ(info.nFrameCount, c.nFrames);
        std::vector<std::int16_t> samples;
        // The PCM row stops at the frame count, since DecodeImaAdpcm refuses PCM. The waves
        // decoded here are mono, so samples and frames are the same number.
        if (info.nFormatTag == platform::mss::kWaveFormatImaAdpcm) {
            ASSERT_TRUE(platform::mss::DecodeImaAdpcm(info, samples));
            EXPECT_EQ(samples.size(), c.nFrames);
        }
    }
}
