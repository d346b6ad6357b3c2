#include "tools/kvcontent/ContentSoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvcontent {
namespace {

// Half of full scale at the loudest: loud enough to measure, far from clipping once pitched and mixed.
constexpr double kPeak = 0.5 * 32767.0;

// A small xorshift generator: the same row gives the same noise on every machine and every run.
class CNoise {
public:
    explicit CNoise(std::uint32_t nSeed) : m_nState(nSeed != 0 ? nSeed : 0x9E3779B9u) {}
    // Uniform in [0, 1).
    double Next() {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return static_cast<double>(m_nState >> 8) / 16777216.0;
    }

private:
    std::uint32_t m_nState;
};

// The voice's recipe: how much of the level is steady tone and how much noise, how fast each dies
// away (seconds; 0 for a steady level), how smooth the noise is (0 raw hiss .. near 1 a dull rumble)
// and how square the tone's shape is (1 a sine, below 1 richer in harmonics).
struct SVoice {
    double fAttack;
    double fToneLevel, fToneDecay;
    double fNoiseLevel, fNoiseDecay;
    double fSmooth;
    double fShape;
};

SVoice VoiceOf(ESoundKind eKind) {
    switch (eKind) {
        // A crack of noise with a ringing body behind it that stays loud enough to hear the gun by.
        case ESoundKind::Shot:
            return {0.0008, 0.45, 0.15, 0.55, 0.035, 0.15, 0.45};
        // A bullet striking: a short burst, a little duller than the shot.
        case ESoundKind::Impact:
            return {0.0010, 0.20, 0.06, 0.80, 0.030, 0.35, 0.7};
        // A dull roar: rough, low, slow to die away.
        case ESoundKind::Explosion:
            return {0.0060, 0.30, 0.60, 0.70, 0.45, 0.80, 0.5};
        // A soft thump of muffled noise.
        case ESoundKind::Step:
            return {0.0030, 0.15, 0.04, 0.85, 0.045, 0.70, 1.0};
        // A tick: a few milliseconds of bright noise.
        case ESoundKind::Click:
            return {0.0003, 0.30, 0.006, 0.70, 0.004, 0.0, 0.6};
        // Metal on the ground: a ringing tone after a tick.
        case ESoundKind::Clink:
            return {0.0003, 0.80, 0.05, 0.20, 0.004, 0.0, 1.0};
        // A buzzing, steady engine: square-ish, with a faint rumble on it.
        case ESoundKind::Engine:
            return {0.0, 0.85, 0.0, 0.15, 0.0, 0.90, 0.3};
        // Wind: soft, smooth noise on a faint tone.
        case ESoundKind::Ambient:
            return {0.0, 0.25, 0.0, 0.75, 0.0, 0.97, 1.0};
        case ESoundKind::Tone:
            break;
    }
    return {0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
}

bool In(int n, int nFrom, int nTo) {
    return n >= nFrom && n <= nTo;
}

}  // namespace

ESoundKind SoundKindOf(const CWaveRow& item) {
    const int n = item.nIndex;
    switch (item.nList) {
        case 1:  // the hand weapons' and the vehicle guns' firing
            return ESoundKind::Shot;
        case 2:  // vehicles: the cannon fires, the rest are engines starting, running and stopping
            return n == 10 ? ESoundKind::Shot : ESoundKind::Engine;
        case 3:
        case 4:
            return ESoundKind::Ambient;
        default:
            break;
    }
    if (In(n, 15, 23) || In(n, 117, 119)) return ESoundKind::Impact;
    if (n == 191 || In(n, 196, 204)) return ESoundKind::Explosion;
    if (n == 116) return ESoundKind::Shot;
    if (In(n, 9, 10) || n == 38 || In(n, 48, 49) || In(n, 54, 58) || In(n, 81, 83) || In(n, 96, 98) ||
        In(n, 130, 141))
        return ESoundKind::Step;
    if (In(n, 120, 123) || n == 60 || n == 61 || In(n, 101, 108)) return ESoundKind::Click;
    if (In(n, 62, 65) || n == 195) return ESoundKind::Clink;
    if (n == 124 || n == 99) return ESoundKind::Engine;
    if (In(n, 142, 144)) return ESoundKind::Ambient;
    return ESoundKind::Tone;
}

bool IsLoopKind(ESoundKind eKind) {
    return eKind == ESoundKind::Engine || eKind == ESoundKind::Ambient;
}

std::vector<std::int16_t> SynthesizeWave(const CWaveRow& item) {
    const ESoundKind eKind = SoundKindOf(item);
    const SVoice voice = VoiceOf(eKind);
    const int nFrames = item.Frames();
    const double fRate = item.nRate;
    // Shallow water splashes: brighter noise than a step on the ground.
    const double fSmooth = eKind == ESoundKind::Step && item.nIndex >= 130 ? 0.25 : voice.fSmooth;

    // The noise level: rectified, smoothed noise. A loop's noise is read round a ring (its end fades
    // into its start), so the loop has no seam.
    CNoise noise(static_cast<std::uint32_t>(item.nList * 1000 + item.nIndex) * 2654435761u);
    const bool bLoop = IsLoopKind(eKind);
    const int nFade = bLoop ? std::min(nFrames / 4, static_cast<int>(fRate * 0.05)) : 0;
    std::vector<double> rough(static_cast<std::size_t>(nFrames + nFade));
    double fLow = 0.5;
    for (double& v : rough) {
        fLow = fSmooth * fLow + (1.0 - fSmooth) * noise.Next();
        v = fLow;
    }
    // Smoothing narrows the spread round one half; stretch it back to 0..1.
    const double fSpread = std::sqrt((1.0 - fSmooth) / (1.0 + fSmooth));
    for (double& v : rough) v = std::clamp(0.5 + (v - 0.5) / (fSpread * 1.8), 0.0, 1.0);
    for (int i = 0; i < nFade; ++i) {
        const double t = static_cast<double>(i) / nFade;
        rough[static_cast<std::size_t>(i)] =
            rough[static_cast<std::size_t>(i)] * t + rough[static_cast<std::size_t>(nFrames + i)] * (1.0 - t);
    }

    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(nFrames) * static_cast<std::size_t>(item.nChannels));
    // An engine's start swells in, its stop dies away; the running engine stays level.
    const bool bStart = item.nList == 2 && (item.nIndex == 0 || item.nIndex == 4 || item.nIndex == 11 ||
                                            item.nIndex == 15 || item.nIndex == 19);
    const bool bStop = item.nList == 2 && (item.nIndex == 1 || item.nIndex == 9 || item.nIndex == 14 ||
                                           item.nIndex == 18 || item.nIndex == 22);
    for (int i = 0; i < nFrames; ++i) {
        const double t = i / fRate;
        const double fPhase = std::sin(2.0 * std::numbers::pi * (i % item.nPeriod) / item.nPeriod);
        const double fShaped = std::pow(std::fabs(fPhase), voice.fShape);
        const double fAttack = voice.fAttack > 0.0 ? std::min(1.0, t / voice.fAttack) : 1.0;
        const double fTone = voice.fToneDecay > 0.0 ? std::exp(-t / voice.fToneDecay) : 1.0;
        const double fHiss = voice.fNoiseDecay > 0.0 ? std::exp(-t / voice.fNoiseDecay) : 1.0;
        double fLevel = fAttack * (voice.fToneLevel * fTone +
                                   voice.fNoiseLevel * fHiss * rough[static_cast<std::size_t>(i)]);
        const double fAlong = static_cast<double>(i) / nFrames;
        if (bStart) fLevel *= 0.3 + 0.7 * fAlong;
        if (bStop) fLevel *= 1.0 - 0.7 * fAlong;
        // The level is never negative, so the sign (and the pitch a listener or a test hears) is the tone's.
        const double v = (fPhase < 0.0 ? -1.0 : 1.0) * fShaped * std::clamp(fLevel, 0.0, 1.0) * kPeak;
        for (int c = 0; c < item.nChannels; ++c) samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return samples;
}

}  // namespace kvcontent
