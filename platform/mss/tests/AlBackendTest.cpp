// The sample interface on the loopback device: what a handle plays is measured in the mixed
// frames, so pan law, rate, loops and positions are checked as a listener would hear them.
#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/mss/Mss.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <kv/testing/WavWriter.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 16-bit mono PCM wave of a sine, built here so the layer is tested on bytes of known shape.
Bytes ToneWave(int nRate, double fHz, int nFrames, double fAmplitude = 0.5) {
    Bytes b;
    auto put16 = [&](unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Low half first, which with put16 gives the little-endian order of RIFF.
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const std::uint32_t nData = static_cast<std::uint32_t>(nFrames) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The 36 bytes are 4 for "WAVE", 24 for the format chunk with its header, and 8 for the data
    // chunk's header.
    put32(36 + nData);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    // In order: PCM tag, one channel, frame rate, bytes per second, bytes per frame, bits per
    // sample.
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(nRate));
    put32(static_cast<std::uint32_t>(nRate) * 2);
    put16(2);
    put16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(nData);
    for (int i = 0; i < nFrames; ++i)
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(
            std::lround(std::sin(2.0 * std::numbers::pi * fHz * i / nRate) * fAmplitude * 32767.0))));
    return b;
}

// A stretch of mixed stereo output. Rms measures one channel (0 left, 1 right) over frames nFrom
// up to but not including nTo, cut to what was rendered; an empty range gives 0.
struct Rendered {
    std::vector<float> frames;  // interleaved left, right
    double Rms(int nChannel, std::size_t nFrom = 0, std::size_t nTo = SIZE_MAX) const {
        nTo = std::min(nTo, frames.size() / 2);
        double sum = 0;
        for (std::size_t i = nFrom; i < nTo; ++i)
            sum += double(frames[2 * i + nChannel]) * frames[2 * i + nChannel];
        return nTo > nFrom ? std::sqrt(sum / double(nTo - nFrom)) : 0.0;
    }
};

// Opens the driver on the loopback device for each test. Sound moves on as the test calls Render,
// not with the clock, so positions and endings can be checked exactly.
class LoopbackFixture : public ::testing::Test {
protected:
    // The device kind must be chosen before the driver is opened. A failed assertion here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_EQ(AIL_startup(), 1);
        m_hDriver = AIL_open_digital_driver(44100, 16, 2, 0);
        ASSERT_NE(m_hDriver, nullptr) << "the loopback device could not be opened";
    }
    void TearDown() override {
        // Shut down while the loopback kind is still set, then put the default back for later
        // tests. Several tests leave their handles to this call.
        AIL_shutdown();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
    }
    // Pulls nFrames of output and so advances what is playing by that much: 4410 frames are 100 ms
    // at 44100 Hz.
    Rendered Render(int nFrames) {
        Rendered r;
        r.frames.resize(static_cast<std::size_t>(nFrames) * 2);
        EXPECT_TRUE(platform::mss::RenderLoopback(r.frames.data(), nFrames));
        return r;
    }
    // Gives a handle with its wave set but not started. Initialising comes first because it would
    // reset the playback rate the wave brings. The wave is passed by pointer, so the tests keep it
    // alive while the handle is in use.
    HSAMPLE Prepared(const Bytes& wave) {
        HSAMPLE h = AIL_allocate_sample_handle(m_hDriver);
        EXPECT_NE(h, nullptr);
        AIL_init_sample(h);
        EXPECT_EQ(
            AIL_set_named_sample_file(h, "tone.wav", wave.data(), static_cast<std::int32_t>(wave.size()), 0),
            1);
        return h;
    }
    HDIGDRIVER m_hDriver = nullptr;
};

// Level of a over b in decibels. The floor of 1e-12 keeps a silent channel from causing a division
// by zero or a logarithm of zero; 1.0 against silence gives 240.
double Db(double a, double b) {
    return 20.0 * std::log10(std::max(a, 1e-12) / std::max(b, 1e-12));
}

// The amplitude of the fHz component of one channel (Goertzel over frames nFrom..end).
double ToneLevel(const Rendered& r, int nChannel, double fHz, std::size_t nFrom) {
    const std::size_t nFrames = r.frames.size() / 2;
    // The phase step per output frame, and the factor of the recurrence below.
    const double w = 2.0 * std::numbers::pi * fHz / 44100.0, k = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = nFrom; i < nFrames; ++i) {
        const double s0 = r.frames[2 * i + static_cast<std::size_t>(nChannel)] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double fPower = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Scaled so that a steady sine of amplitude 0.4 reads about 0.4. nFrom must lie below the
    // frame count, or this divides by zero.
    return 2.0 * std::sqrt(std::max(fPower, 0.0)) / static_cast<double>(nFrames - nFrom);
}

// Interleaved stereo: 500 Hz on the left, 1500 Hz on the right, each at amplitude 0.4.
std::vector<std::int16_t> TwoTones(int nRate, int nFrames) {
    // Different tones make it possible to tell which input channel reached which output channel.
    const std::vector<std::int16_t> left = formats::MakeTone(nRate, 1, 500.0, nFrames, 0.4);
    const std::vector<std::int16_t> right = formats::MakeTone(nRate, 1, 1500.0, nFrames, 0.4);
    std::vector<std::int16_t> out;
    for (int i = 0; i < nFrames; ++i) {
        out.push_back(left[static_cast<std::size_t>(i)]);
        out.push_back(right[static_cast<std::size_t>(i)]);
    }
    return out;
}

}  // namespace

TEST_F(LoopbackFixture, PanLawPutsTheToneOnTheNamedSide) {
    const Bytes wave = ToneWave(22050, 1000.0, 22050);
    struct Case {
        float fPan;
        double fMinLeftOverRight, fMaxLeftOverRight;
    };
    // Pan 0 is left and 1 is right, each at least 30 dB (about 32 times) above the other side; the
    // centre must match within 0.5 dB. The 1e9 bounds leave that side open.
    const Case cases[] = {{0.0f, 30.0, 1e9}, {1.0f, -1e9, -30.0}, {0.5f, -0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPan);
        HSAMPLE h = Prepared(wave);
        AIL_set_sample_volume_pan(h, 1.0f, c.fPan);
        AIL_start_sample(h);
        // 200 ms of output, well inside the one-second wave, so the end of the tone does not enter
        // the levels.
        const Rendered r = Render(8820);
        const double fDb = Db(r.Rms(0, 2000), r.Rms(1, 2000));
        // Two silent channels would compare as 0 dB and pass the centre case, hence this check.
        EXPECT_GT(std::max(r.Rms(0, 2000), r.Rms(1, 2000)), 0.05) << "nothing was mixed";
        EXPECT_GE(fDb, c.fMinLeftOverRight);
        EXPECT_LE(fDb, c.fMaxLeftOverRight);
        AIL_release_sample_handle(h);
    }
}

TEST_F(LoopbackFixture, StereoWavesKeepTheirChannelsAndPanAsABalance) {
    const std::vector<std::int16_t> tones = TwoTones(22050, 22050);
    struct Case {
        const char* szWhat;
        Bytes wave;
        float fPan;
        double fLeftGain, fRightGain;  // of each channel's own tone, relative to full level
    };
    // The same samples go through three encodings, then through the balance. Moving off centre
    // lowers the far side alone: pan 0.25 leaves the left at 1.0 and brings the right to 0.25 /
    // 0.5 = 0.5, while pan 1.0 silences the left.
    const Case cases[] = {
        {"PCM 16, centre", formats::WritePcmWave(22050, 2, 16, tones), 0.5f, 1.0, 1.0},
        {"PCM 8, centre", formats::WritePcmWave(22050, 2, 8, tones), 0.5f, 1.0, 1.0},
        {"IMA ADPCM, centre", formats::WriteImaAdpcmWave(22050, 2, tones), 0.5f, 1.0, 1.0},
        {"PCM 16, balance left", formats::WritePcmWave(22050, 2, 16, tones), 0.25f, 1.0, 0.5},
        {"PCM 16, balance right", formats::WritePcmWave(22050, 2, 16, tones), 1.0f, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        HSAMPLE h = Prepared(c.wave);
        AIL_set_sample_volume_pan(h, 1.0f, c.fPan);
        AIL_start_sample(h);
        const Rendered r = Render(8820);
        const double fLeft = ToneLevel(r, 0, 500.0, 1000), fRight = ToneLevel(r, 1, 1500.0, 1000);
        // The tolerance is a tenth of the full level 0.4; for a gain of 0 it means the tone must
        // stay below 0.04.
        EXPECT_NEAR(fLeft, 0.4 * c.fLeftGain, 0.04);
        EXPECT_NEAR(fRight, 0.4 * c.fRightGain, 0.04);
        // Neither channel carries the other's tone: they were not mixed into one point.
        EXPECT_LT(ToneLevel(r, 0, 1500.0, 1000), 0.01);
        EXPECT_LT(ToneLevel(r, 1, 500.0, 1000), 0.01);
        AIL_release_sample_handle(h);
    }
}

TEST_F(LoopbackFixture, AdpcmSamplesEndAtTheFileSampleCount) {
    // 600 frames at 22050 Hz fill two blocks of 505: the second is padded to 1010 frames.
    for (int nChannels : {1, 2}) {
        SCOPED_TRACE(nChannels);
        const std::vector<std::int16_t> tone = formats::MakeTone(22050, nChannels, 700.0, 600, 0.5);
        const Bytes wave = formats::WriteImaAdpcmWave(22050, nChannels, tone);
        HSAMPLE h = Prepared(wave);
        std::int32_t nTotal = 0, nCurrent = 0;
        AIL_sample_ms_position(h, &nTotal, &nCurrent);
        // 600 frames come to 27 ms in whole milliseconds; counting the padding, 1010 frames would
        // give 45.
        EXPECT_EQ(nTotal, 600 * 1000 / 22050);
        AIL_start_sample(h);
        // 1300 output frames are 650 of the wave's: past its 600, well short of the padded 1010.
        const Rendered r = Render(1300);
        EXPECT_EQ(AIL_sample_status(h), static_cast<std::uint32_t>(SMP_DONE));
        // The 600 frames last 1200 output frames, so the window from 100 to 1100 lies wholly
        // within the sound.
        EXPECT_GT(r.Rms(0, 100, 1100), 0.1) << "the sample played";
        AIL_release_sample_handle(h);
    }
}

TEST_F(LoopbackFixture, LoopCountZeroRepeatsAndOneEndsDone) {
    // At twice the rate, these 2205 frames become 4410 output frames.
    const Bytes wave = ToneWave(22050, 500.0, 2205);  // 100 ms
    HSAMPLE hLoop = Prepared(wave);
    HSAMPLE hOnce = Prepared(wave);
    // Zero means repeat without end, 1 means play once.
    AIL_set_sample_loop_count(hLoop, 0);
    AIL_set_sample_loop_count(hOnce, 1);
    AIL_set_sample_volume_pan(hLoop, 1.0f, 0.0f);  // the loop on the left, the one-shot on the right
    AIL_set_sample_volume_pan(hOnce, 1.0f, 1.0f);
    EXPECT_EQ(AIL_sample_status(hLoop), SMP_DONE) << "a prepared handle is idle";
    AIL_start_sample(hLoop);
    AIL_start_sample(hOnce);
    EXPECT_EQ(AIL_sample_status(hOnce), SMP_PLAYING);
    const Rendered r = Render(4410 * 3 + 4410);  // three wave lengths and one more
    // Starts 500 frames after the third wave length, long after the one-shot's end, and leaves
    // 3910 frames to measure. Since the two handles are panned apart, each channel shows one of
    // them.
    const std::size_t nLast = 4410 * 3 + 500;
    EXPECT_GT(r.Rms(0, nLast), 0.05) << "the loop stopped";
    EXPECT_LT(r.Rms(1, nLast), 1e-4) << "the one-shot still sounds";
    EXPECT_EQ(AIL_sample_status(hLoop), SMP_PLAYING);
    EXPECT_EQ(AIL_sample_status(hOnce), SMP_DONE);
    // An endless loop has to be stopped by hand; it reports done at once, with no further
    // rendering.
    AIL_end_sample(hLoop);
    EXPECT_EQ(AIL_sample_status(hLoop), SMP_DONE);
}

TEST_F(LoopbackFixture, MillisecondPositionFollowsRenderedFrames) {
    const Bytes wave = ToneWave(22050, 500.0, 22050);  // one second
    struct Case {
        int nRate;
        int nFrames;
    };
    // The renders all stop before the wave's end, so the position is still moving when it is read.
    const Case cases[] = {{22050, 4410}, {22050, 22050}, {44100, 11025}, {11025, 8820}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRate);
        HSAMPLE h = Prepared(wave);
        AIL_set_sample_playback_rate(h, c.nRate);
        EXPECT_EQ(AIL_sample_playback_rate(h), c.nRate);
        AIL_start_sample(h);
        (void)Render(c.nFrames);
        // Starting at -1 shows whether the call wrote both values.
        std::int32_t nTotal = -1, nCurrent = -1;
        AIL_sample_ms_position(h, &nTotal, &nCurrent);
        // The total follows the wave's own rate and does not change with the playback rate.
        EXPECT_EQ(nTotal, 1000);
        // Output time scaled by the speed: 11025 frames are 250 ms, and at 44100 against the
        // wave's 22050 that makes 500 ms. At 11025, 8820 frames are 200 ms and make 100 ms.
        const double fExpect = 1000.0 * c.nFrames / 44100.0 * c.nRate / 22050.0;
        EXPECT_NEAR(nCurrent, fExpect, 2.0);
        AIL_release_sample_handle(h);
    }
}

TEST_F(LoopbackFixture, HandsOutSixtyThreeHandlesWithTheirOwnState) {
    std::vector<HSAMPLE> handles;
    // Takes handles until the driver has no more to give; the count is then fixed at 63.
    for (HSAMPLE h = AIL_allocate_sample_handle(m_hDriver); h != nullptr;
         h = AIL_allocate_sample_handle(m_hDriver))
        handles.push_back(h);
    ASSERT_EQ(handles.size(), 63u);
    // All handles are written before any is read back, so a slot shared between them would show
    // the last index, 62, instead of its own.
    for (std::size_t i = 0; i < handles.size(); ++i)
        AIL_set_sample_user_data(handles[i], 0, static_cast<std::intptr_t>(i));
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(AIL_sample_user_data(handles[i], 0), static_cast<std::intptr_t>(i));
        EXPECT_EQ(AIL_sample_status(handles[i]), SMP_DONE);
    }
    // With the supply used up, the next allocation can succeed only through this release.
    AIL_release_sample_handle(handles[5]);
    EXPECT_NE(AIL_allocate_sample_handle(m_hDriver), nullptr) << "a released handle is handed out again";
}

TEST_F(LoopbackFixture, InitResetsAndBadWavesStaySilent) {
    const Bytes wave = ToneWave(22050, 500.0, 2205);
    HSAMPLE h = Prepared(wave);
    // Values away from the defaults, so that the reset below can be seen: full volume, centre pan,
    // one play.
    AIL_set_sample_volume_pan(h, 0.25f, 0.0f);
    AIL_set_sample_loop_count(h, 0);
    EXPECT_EQ(AIL_sample_playback_rate(h), 22050);
    AIL_init_sample(h);
    float fVolume = 0, fPan = 0;
    AIL_sample_volume_pan(h, &fVolume, &fPan);
    EXPECT_EQ(fVolume, 1.0f);
    EXPECT_EQ(fPan, 0.5f);
    EXPECT_EQ(AIL_sample_loop_count(h), 1);
    // The rate came from the wave, and initialising takes it back to 0.
    EXPECT_EQ(AIL_sample_playback_rate(h), 0);

    Bytes bad = wave;
    // Offset 20 follows the 12-byte RIFF header and the 8-byte header of the format chunk.
    bad[20] = 0x55;  // format tag
    EXPECT_EQ(AIL_set_named_sample_file(h, "bad.wav", bad.data(), static_cast<std::int32_t>(bad.size()), 0),
              0);
    // Just 30 bytes are offered while the RIFF size claims 36 + 4410, so the wave reaches past its
    // buffer and is refused.
    EXPECT_EQ(AIL_set_named_sample_file(h, "cut.wav", wave.data(), 30, 0), 0);
    // Starting a handle whose waves were refused must leave it idle and add nothing to the mix.
    AIL_start_sample(h);
    EXPECT_EQ(AIL_sample_status(h), SMP_DONE);
    const Rendered r = Render(2000);
    EXPECT_LT(r.Rms(0) + r.Rms(1), 1e-6);
    EXPECT_EQ(AIL_enumerate_filters(nullptr, nullptr, nullptr), 0);
    AIL_set_digital_master_room_type(m_hDriver, 3);
    EXPECT_EQ(AIL_digital_master_room_type(m_hDriver), 3) << "the room type is kept (mixed dry by default)";
}

TEST_F(LoopbackFixture, FreeingTheWaveStopsItsHandles) {
    const Bytes wave = ToneWave(22050, 500.0, 22050);
    // Allocated through the interface itself, because freeing through the matching call is what
    // has to stop the handles.
    void* pMemory = AIL_mem_alloc_lock(static_cast<std::uint32_t>(wave.size()));
    std::copy(wave.begin(), wave.end(), static_cast<std::uint8_t*>(pMemory));
    HSAMPLE a = AIL_allocate_sample_handle(m_hDriver);
    HSAMPLE b = AIL_allocate_sample_handle(m_hDriver);
    // Two handles share one block, so the free has to find both, not just the first.
    for (HSAMPLE h : {a, b}) {
        AIL_init_sample(h);
        ASSERT_EQ(AIL_set_named_sample_file(h, "x", pMemory, static_cast<std::int32_t>(wave.size()), 0), 1);
        AIL_start_sample(h);
    }
    // From here on the wave's memory is gone; a handle still playing would have the mixer read
    // freed bytes. The status is therefore checked before anything is rendered.
    AIL_mem_free_lock(pMemory);
    EXPECT_EQ(AIL_sample_status(a), SMP_DONE);
    EXPECT_EQ(AIL_sample_status(b), SMP_DONE);
    const Rendered r = Render(1000);
    EXPECT_LT(r.Rms(0) + r.Rms(1), 1e-6);
}

// Does not use the fixture, whose SetUp insists on an open driver. Startup still reports success
// without a device; it is the driver that comes back null, and the calls after it must accept null
// handles.
TEST(MssNoDevice, EveryCallIsHarmless) {
    platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::None);
    EXPECT_EQ(AIL_startup(), 1);
    HDIGDRIVER hDriver = AIL_open_digital_driver(44100, 16, 2, 0);
    EXPECT_EQ(hDriver, nullptr);
    EXPECT_EQ(AIL_allocate_sample_handle(hDriver), nullptr);
    AIL_init_sample(nullptr);
    AIL_start_sample(nullptr);
    AIL_set_digital_master_room_type(hDriver, 3);
    EXPECT_EQ(AIL_set_named_sample_file(nullptr, "x", "RIFF", 4, 0), 0);
    // Room for one stereo frame; the test looks at the return value alone.
    float frame[2];
    EXPECT_FALSE(platform::mss::RenderLoopback(frame, 1));
    AIL_shutdown();
    // Put back so that tests running later in the same process get the default device.
    platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
}

TEST(MssFiles, ReadsWholeFilesInTheThreadsFolderIgnoringCase) {
    platform::testing::TempInstallTree tree;
    // The thread's folder outlasts this test, so it is saved here and restored at the end.
    const std::string saved = platform::fs::GetThreadDirectory();
    // The content is exactly 16 bytes, the size expected below.
    ASSERT_TRUE(tree.WriteFile("Sound/Common/Shot.wav", std::string("RIFF1234WAVEbody", 16)));
    platform::fs::SetThreadDirectory(tree.WindowsRoot() + "\\Sound");
    // The path is relative to the Sound folder set above, and its case differs from the file's on
    // purpose.
    EXPECT_EQ(AIL_file_size("common\\SHOT.WAV"), 16);
    // With a null second argument the call supplies the memory itself, and the test returns it
    // through AIL_mem_free_lock.
    void* pMemory = AIL_file_read("Common\\shot.wav", nullptr);
    ASSERT_NE(pMemory, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(pMemory), 16), std::string("RIFF1234WAVEbody", 16));
    AIL_mem_free_lock(pMemory);
    // A missing file shows as size 0 and a null pointer.
    EXPECT_EQ(AIL_file_size("Common\\missing.wav"), 0);
    EXPECT_EQ(AIL_file_read("Common\\missing.wav", nullptr), nullptr);
    platform::fs::SetThreadDirectory(saved);
}
