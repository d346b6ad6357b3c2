// sndPlaySoundA on the test device kinds: no device, and the loopback device that renders within
// the call; and the hook that tests of its callers record plays with.
#include <kv/mss/Mss.h>
#include <kv/mss/SndPlaySound.h>
#include <kv/testing/WavWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays short synthetic waves through sndPlaySoundA on the device kinds and compares the BOOL it
// returns, then checks that an installed hook takes the calls instead. SndTestWave builds each
// wave: 1764 frames at 22050 Hz are 80 ms, in a ramp from -8000 to 7600 that repeats every 40
// samples. The device kind and the hook outlast a single call, so the tests set them first and put
// them back afterwards.
std::vector<std::uint8_t> SndTestWave(int nChannels, int nBits) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(1764 * nChannels));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 40) * 400 - 8000);
    return formats::WritePcmWave(22050, nChannels, nBits, samples);
}

class SndPlaySoundTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so the device kind does not leak into the next test. It
    // leaves the hook alone: a test that installs one must remove it itself.
    void TearDown() override { platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default); }
};

TEST_F(SndPlaySoundTest, WavesInMemoryPlayOnTheLoopbackDeviceAndNothingPlaysWithoutOne) {
    const std::vector<std::uint8_t> mono16 = SndTestWave(1, 16);
    const std::vector<std::uint8_t> stereo8 = SndTestWave(2, 8);
    std::string bad = "RIFF\x10\x00\x00\x00WAVEjunkjunkjunk";
    // With SND_MEMORY the string argument is really the address of the wave's bytes, so the
    // vectors must outlive the loop over the rows.
    const auto text = [](const std::vector<std::uint8_t>& v) { return reinterpret_cast<LPCSTR>(v.data()); };
    const struct {
        const char* name;
        platform::mss::DeviceKind kind;
        LPCSTR wave;
        UINT flags;
        BOOL expected;
    } rows[] = {
        {"mono 16-bit, to its end", platform::mss::DeviceKind::Loopback, text(mono16), SND_MEMORY, TRUE},
        {"stereo 8-bit, to its end", platform::mss::DeviceKind::Loopback, text(stereo8), SND_MEMORY | SND_NODEFAULT, TRUE},
        {"asynchronous", platform::mss::DeviceKind::Loopback, text(mono16), SND_MEMORY | SND_ASYNC, TRUE},
        {"no device", platform::mss::DeviceKind::None, text(mono16), SND_MEMORY, FALSE},
        {"no device, asynchronous", platform::mss::DeviceKind::None, text(mono16), SND_MEMORY | SND_ASYNC, FALSE},
        {"a file name", platform::mss::DeviceKind::Loopback, "hover.wav", SND_SYNC, FALSE},
        {"no wave", platform::mss::DeviceKind::Loopback, nullptr, SND_MEMORY, FALSE},
        {"a wave that does not parse", platform::mss::DeviceKind::Loopback, bad.c_str(), SND_MEMORY, FALSE},
    };
    for (const auto& row : rows) {
        platform::mss::SetDeviceKindForTests(row.kind);
        EXPECT_EQ(sndPlaySoundA(row.wave, row.flags), row.expected) << row.name;
    }
}

TEST_F(SndPlaySoundTest, AnAsynchronousPlayOwnsItsWaveOnceTheCallReturns) {
    // The caller frees and scribbles over its wave at once; the playing thread must not read it
    // (the address sanitizer build reports it when it does).
    platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
    // Alternates mono and stereo (1, 2, 1, 2 channels), starting each play without waiting for the
    // one before.
    for (int i = 0; i < 4; ++i) {
        auto pWave = std::make_unique<std::vector<std::uint8_t>>(SndTestWave(1 + i % 2, 16));
        ASSERT_TRUE(sndPlaySoundA(reinterpret_cast<LPCSTR>(pWave->data()), SND_MEMORY | SND_ASYNC));
        std::fill(pWave->begin(), pWave->end(), std::uint8_t{0xCD});
        pWave.reset();
    }
}

std::vector<UINT> g_sndRecordedFlags;

// The result mirrors SND_ASYNC, so the test can see that the hook's own answer reaches the caller.
BOOL RecordSndPlay(LPCSTR, UINT fuSound) {
    g_sndRecordedFlags.push_back(fuSound);
    return fuSound & SND_ASYNC ? TRUE : FALSE;
}

TEST_F(SndPlaySoundTest, HookTakesEveryCallUntilRemoved) {
    g_sndRecordedFlags.clear();
    // With no device a real play gives FALSE, so the TRUE below can only come from the hook.
    platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::None);
    platform::mss::SetSndPlaySoundHookForTests(RecordSndPlay);
    EXPECT_TRUE(sndPlaySoundA("x", SND_MEMORY | SND_ASYNC));
    EXPECT_FALSE(sndPlaySoundA("x", SND_MEMORY));
    platform::mss::SetSndPlaySoundHookForTests(nullptr);
    // A hook still in place would answer TRUE here and add a third entry to the record.
    EXPECT_FALSE(sndPlaySoundA(nullptr, SND_MEMORY | SND_ASYNC));
    EXPECT_EQ(g_sndRecordedFlags, (std::vector<UINT>{SND_MEMORY | SND_ASYNC, SND_MEMORY}));
}

}  // namespace
