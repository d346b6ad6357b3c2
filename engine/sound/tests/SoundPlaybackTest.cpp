// What a listener hears: the manager's starts rendered on the loopback device and measured.
// One 2D and one 3D rendering are left in test-output/sound/ ("sox FILE -n stat").
#include "SoundTestSupport.h"

#include "engine/sound/SoundLists.h"

using namespace sound_test;

namespace {

// The order matters: the index given here is the one the tests play, and each entry has its own
// tone.
const char* const kEffectList =
    "index 0\npath Common tone1k\n"
    "index 1\npath Common pcm8mono\n"
    "index 2\npath Common pcm8stereo\n"
    "index 3\npath Common pcm16stereo\n"
    "index 4\npath Common imamono\n"
    "index 5\npath Common imastereo\n";

// Each wave lasts one second at half scale. The pitches all differ, from 440 to 1000 Hz, so a play
// that picks the wrong wave shows up in the measured frequency.
Files Content() {
    auto tone = [](int nChannels, double fHz) { return formats::MakeTone(22050, nChannels, fHz, 22050, 0.5); };
    return {{"Effect.txt", kEffectList},
            {"Common\\tone1k.wav", ToneWave(22050, 1000.0, 22050)},
            {"Common\\pcm8mono.wav", AsString(formats::WritePcmWave(22050, 1, 8, tone(1, 440.0)))},
            {"Common\\pcm8stereo.wav", AsString(formats::WritePcmWave(22050, 2, 8, tone(2, 550.0)))},
            {"Common\\pcm16stereo.wav", AsString(formats::WritePcmWave(22050, 2, 16, tone(2, 660.0)))},
            {"Common\\imamono.wav", AsString(formats::WriteImaAdpcmWave(22050, 1, tone(1, 770.0)))},
            {"Common\\imastereo.wav", AsString(formats::WriteImaAdpcmWave(22050, 2, tone(2, 880.0)))}};
}

// 22050 x 65 / 64 is 22394.5, cut to 22394. Pitches measured from a 2D start must be raised by
// this ratio, about 1.0156.
constexpr double kRaise = 22394.0 / 22050.0;  // 22050 x 65 / 64, truncated

}  // namespace

// Checks the raised rate in three ways: as the sample reports it, by how long the wave sounds and
// by the pitch that is heard.
TEST_F(SoundFixture, A2DStartPlaysAt65Over64OfTheWaveRate) {
    Start(Content());
    const int h = PlaySound2D(0, 0, false);
    ASSERT_EQ(h, 0);
    HSAMPLE hSample = g_pSoundManager->GetSample(h);
    EXPECT_EQ(AIL_sample_playback_rate(hSample), 22394);
    EXPECT_EQ(AIL_sample_user_data(hSample, 0), 22050) << "the wave's own rate is kept as user value 0";
    float fVolume = 0, fPan = 0;
    AIL_sample_volume_pan(hSample, &fVolume, &fPan);
    EXPECT_FLOAT_EQ(fPan, 0.5f);

    // The wave lasts 22050 / 22394 seconds, about 43423 frames at 44100 Hz, so 48000 frames hold
    // all of it and some silence after its end.
    const Rendering r = Rendering::Render(48000);
    r.Save("play2d_22050Hz_wave_at_22394Hz.wav");
    // One second of wave ends after 22050 / rate seconds; the frame it ends at gives the rate.
    const double fRateByLength = 22050.0 * 44100.0 / double(r.SoundingEnd(0.01f));
    // One output frame more or less shifts this result by about 0.5 Hz, so the tolerance allows an
    // error of some 8 frames in finding the end.
    EXPECT_NEAR(fRateByLength, 22394.0, 4.0);
    // The measured span leaves out the first frames and the end of the sound. The expected pitch
    // is about 1015.6 Hz.
    EXPECT_NEAR(r.Frequency(0, 1000, 40000), 1000.0 * kRaise, 0.5);
    EXPECT_NEAR(Db(r.Rms(0, 1000, 40000), r.Rms(1, 1000, 40000)), 0.0, 0.5);
    EXPECT_EQ(AIL_sample_status(hSample), SMP_DONE);
}

TEST_F(SoundFixture, EveryWaveFormatDecodesToItsTone) {
    Start(Content());
    struct Case { int nIndex; double fHz; };
    const Case cases[] = {{1, 440.0}, {2, 550.0}, {3, 660.0}, {4, 770.0}, {5, 880.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        const int h = PlaySound2D(0, c.nIndex, false);
        ASSERT_GE(h, 0);
        // Half a second of output, so the one-second wave is still sounding over the whole
        // measured span.
        const Rendering r = Rendering::Render(22050);
        for (int nChannel : {0, 1}) {
            EXPECT_NEAR(r.Frequency(nChannel, 1000, 20000), c.fHz * kRaise, 1.0);
            EXPECT_GT(r.Rms(nChannel, 1000, 20000), 0.1) << "too quiet for a tone of half scale";
        }
        // The wave is only half played; without the stop its tone would be mixed into the next
        // case.
        g_pSoundManager->StopSample(h);
    }
}

// The start volume is (1 - distance / radius) times the option volume: 30 of 300 gives 0.9 x 0.8 =
// 0.72, and 150 gives 0.5 x 0.8 = 0.4.
TEST_F(SoundFixture, A3DStartTakesVolumeAndSideFromTheCamera) {
    fake::SetOptionVolumes(0.8f, 1.0f);
    Start({{"Effect.txt", "radius 300\nindex 0\npath Common tone1k\n"}, {"Common\\tone1k.wav", ToneWave(22050, 1000.0, 22050)}});
    EXPECT_FLOAT_EQ(g_pSoundManager->m_fSoundVolume, 0.8f);
    struct Case { const char* szWhere; CVector3 vAt; float fVolume, fPan; };
    const Case cases[] = {
        {"30 to the right", {30, 0, 0}, 0.9f * 0.8f, 1.0f},
        {"30 ahead", {0, 0, 30}, 0.9f * 0.8f, 0.5f},
        {"30 to the left", {-30, 0, 0}, 0.9f * 0.8f, 0.0f},
        {"150 to the right", {150, 0, -150 * 0.0001f}, 0.5f * 0.8f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhere);
        const int h = PlaySound3D(0, 0, c.vAt, false);
        ASSERT_GE(h, 0);
        float fVolume = 0, fPan = 0;
        AIL_sample_volume_pan(g_pSoundManager->GetSample(h), &fVolume, &fPan);
        EXPECT_NEAR(fVolume, c.fVolume, 1e-3);
        EXPECT_NEAR(fPan, c.fPan, 0.01);
        EXPECT_EQ(AIL_sample_playback_rate(g_pSoundManager->GetSample(h)), 22050) << "3D starts keep the wave's rate";
        g_pSoundManager->StopSample(h);
    }
    // A start needs a distance below the radius, so exactly 300 is refused. Height counts too:
    // 299.5 straight up is still in range, although the pan ignores it.
    EXPECT_EQ(PlaySound3D(0, 0, CVector3(300, 0, 0), false), -1);
    EXPECT_EQ(PlaySound3D(0, 0, CVector3(0, 0, -301), false), -1);
    EXPECT_GE(PlaySound3D(0, 0, CVector3(0, 299.5f, 0), false), 0);
    // Ends the play just started overhead, which would otherwise sound in the rendering below.
    g_pSoundManager->StopAll();

    const int h = PlaySound3D(0, 0, CVector3(30, 0, 0), false);
    ASSERT_GE(h, 0);
    const Rendering r = Rendering::Render(44100);
    r.Save("play3d_right_at_30_of_300.wav");
    EXPECT_GE(Db(r.Rms(1, 1000, 40000), r.Rms(0, 1000, 40000)), 30.0) << "a sound on the right plays on the right";
    // A sine of amplitude 0.5 has an RMS of 0.354; times the start volume of 0.72 that is 0.255.
    // The right channel thus gets the full volume at pan 1.
    EXPECT_NEAR(r.Rms(1, 1000, 40000), 0.5 / std::sqrt(2.0) * 0.72, 0.05);
}
