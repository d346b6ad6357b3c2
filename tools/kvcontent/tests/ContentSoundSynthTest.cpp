// The demo waves sound like what they stand for: measured the way an ear would tell them apart
// (how fast they strike and die away, how rough or pure they are, how steady a loop stays).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/kvcontent/ContentSoundSynth.h"
#include "tools/kvcontent/ContentSounds.h"

namespace {

using kvcontent::CWaveRow;
using kvcontent::ESoundKind;

const CWaveRow& Row(int nList, int nIndex) {
    for (const CWaveRow& row : kvcontent::WaveRows())
        if (row.nList == nList && row.nIndex == nIndex) return row;
    ADD_FAILURE() << "no wave " << nList << "/" << nIndex;
    return kvcontent::WaveRows().front();
}

// Energy of the first channel over [fFrom, fTo) seconds.
double Energy(const CWaveRow& row, const std::vector<std::int16_t>& s, double fFrom, double fTo) {
    double e = 0.0;
    const auto n = static_cast<std::size_t>(row.nChannels);
    for (std::size_t i = static_cast<std::size_t>(fFrom * row.nRate) * n;
         i < s.size() && i < static_cast<std::size_t>(fTo * row.nRate) * n; i += n)
        e += static_cast<double>(s[i]) * s[i];
    return e;
}

double Rms(const CWaveRow& row, const std::vector<std::int16_t>& s, double fFrom, double fTo) {
    const double fFrames =
        std::max(1.0, (std::min(fTo, static_cast<double>(row.Frames()) / row.nRate) - fFrom) * row.nRate);
    return std::sqrt(Energy(row, s, fFrom, fTo) / fFrames) / 32767.0;
}

// How much brighter than a pure tone of the row's pitch the first fSpan seconds are: the energy of
// the sample-to-sample differences against the signal's, over what a sine would give. About 1 for
// a pure tone; noise and hard edges lift it above (less so on a high tone, whose own steps are large).
double Roughness(const CWaveRow& row, const std::vector<std::int16_t>& s, double fSpan) {
    const auto n = static_cast<std::size_t>(row.nChannels);
    const std::size_t nEnd = std::min(s.size(), static_cast<std::size_t>(fSpan * row.nRate) * n);
    double fDiff = 0.0, fSignal = 0.0;
    for (std::size_t i = n; i < nEnd; i += n) {
        const double d = static_cast<double>(s[i]) - s[i - n];
        fDiff += d * d;
        fSignal += static_cast<double>(s[i]) * s[i];
    }
    const double fSine = 2.0 * std::sin(3.141592653589793 / row.nPeriod);
    return fSignal > 0.0 ? fDiff / fSignal / (fSine * fSine) : 0.0;
}

int PeakFrame(const CWaveRow& row, const std::vector<std::int16_t>& s) {
    int nPeak = 0, nAt = 0;
    for (std::size_t i = 0; i < s.size(); i += static_cast<std::size_t>(row.nChannels))
        if (std::abs(s[i]) > nPeak) {
            nPeak = std::abs(s[i]);
            nAt = static_cast<int>(i) / row.nChannels;
        }
    return nAt;
}

TEST(ContentSoundSynth, EachWaveIsVoicedAsTheSoundItStandsFor) {
    struct Case {
        int nList, nIndex;
        ESoundKind eKind;
    };
    const Case cases[] = {
        {1, 2, ESoundKind::Shot},        {1, 25, ESoundKind::Shot},       {2, 10, ESoundKind::Shot},
        {0, 191, ESoundKind::Explosion}, {0, 204, ESoundKind::Explosion}, {0, 9, ESoundKind::Step},
        {0, 130, ESoundKind::Step},      {0, 120, ESoundKind::Click},     {0, 62, ESoundKind::Clink},
        {2, 2, ESoundKind::Engine},      {3, 0, ESoundKind::Ambient},     {0, 109, ESoundKind::Tone},
        {0, 17, ESoundKind::Impact},
    };
    for (const Case& c : cases) {
        const CWaveRow& row = Row(c.nList, c.nIndex);
        SCOPED_TRACE(row.EntryName());
        ASSERT_EQ(kvcontent::SoundKindOf(row), c.eKind);
        const std::vector<std::int16_t> s = kvcontent::SynthesizeWave(row);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(row.Frames()) * static_cast<std::size_t>(row.nChannels));
        EXPECT_EQ(s, kvcontent::SynthesizeWave(row)) << "the same row gives the same wave";
        const double fLength = static_cast<double>(row.Frames()) / row.nRate;
        const double fRough = Roughness(row, s, 0.03);
        switch (c.eKind) {
            case ESoundKind::Shot:
                // Strikes at once, cracks with noise, and has lost most of its power by the end.
                EXPECT_LT(PeakFrame(row, s), row.nRate / 100);
                EXPECT_GT(fRough, 1.5);
                EXPECT_GT(Rms(row, s, 0.0, 0.03), 4.0 * Rms(row, s, fLength * 0.7, fLength));
                // Still loud enough a tenth of a second in to be told apart by its pitch.
                EXPECT_GT(Rms(row, s, 0.08, 0.1), 0.05);
                break;
            case ESoundKind::Impact:
                EXPECT_LT(PeakFrame(row, s), row.nRate / 100);
                EXPECT_GT(fRough, 4.0);
                EXPECT_GT(Rms(row, s, 0.0, 0.03), 10.0 * Rms(row, s, fLength * 0.7, fLength));
                break;
            case ESoundKind::Explosion:
                // A low, rough roar with a long tail.
                EXPECT_LT(row.ToneHz(), 100.0);
                EXPECT_GT(fLength, 1.0);
                EXPECT_GT(Roughness(row, s, 0.2), 4.0);
                EXPECT_GT(Rms(row, s, 0.5, 1.0), 0.03);
                EXPECT_GT(Rms(row, s, 0.0, 0.2), 2.0 * Rms(row, s, 1.0, fLength));
                break;
            case ESoundKind::Step:
                // A short thump: nearly all of it in the first 80 ms.
                EXPECT_GT(fRough, 2.0);
                EXPECT_GT(Energy(row, s, 0.0, 0.08), 0.9 * Energy(row, s, 0.0, fLength));
                break;
            case ESoundKind::Click:
                EXPECT_GT(Energy(row, s, 0.0, 0.015), 0.95 * Energy(row, s, 0.0, fLength));
                break;
            case ESoundKind::Clink:
                // Rings on its own pitch after the tick.
                EXPECT_GT(Energy(row, s, 0.0, 0.08), 0.9 * Energy(row, s, 0.0, fLength));
                EXPECT_GT(Rms(row, s, 0.02, 0.04), 0.05);
                break;
            case ESoundKind::Engine:
            case ESoundKind::Ambient: {
                // A steady loop: as loud at its end as at its start.
                EXPECT_TRUE(kvcontent::IsLoopKind(c.eKind));
                const double fFirst = Rms(row, s, 0.0, fLength / 2),
                             fSecond = Rms(row, s, fLength / 2, fLength);
                EXPECT_NEAR(fSecond / fFirst, 1.0, 0.25);
                EXPECT_GT(fFirst, 0.05);
                if (c.eKind == ESoundKind::Engine) {
                    EXPECT_GT(fRough, 2.0) << "rich in harmonics";
                }
                break;
            }
            case ESoundKind::Tone:
                EXPECT_NEAR(fRough, 1.0, 0.1);
                EXPECT_NEAR(Rms(row, s, 0.0, fLength), 0.5 / std::sqrt(2.0), 0.02);
                break;
        }
    }
}

// Every wave of a kind has its own noise, so two guns of the same kind do not sound alike sample for sample.
TEST(ContentSoundSynth, WavesOfOneKindDiffer) {
    const CWaveRow& a = Row(1, 16);
    const CWaveRow& b = Row(1, 17);
    std::vector<std::int16_t> sa = kvcontent::SynthesizeWave(a), sb = kvcontent::SynthesizeWave(b);
    const std::size_t n = std::min(sa.size(), sb.size()) / 4;
    sa.resize(n);
    sb.resize(n);
    EXPECT_NE(sa, sb);
}

}  // namespace
