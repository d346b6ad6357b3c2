/*
 * Makes test tones and encodes 16-bit samples as complete WAV files in memory, as plain PCM or IMA
 * ADPCM. Both writers check the shape of the input, build a fmt body and a data body and pass them
 * to Assemble, which frames them as RIFF chunks; arguments they refuse give an empty vector. The
 * ADPCM path keeps one ImaState per channel: its prediction restarts from a true sample in each
 * block, while its step index runs on through the file.
 */
#include <kv/testing/WavWriter.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace formats {
namespace {

// Quantizer steps, indexed by ImaState::nIndex, which is kept within 0 to 88.
const int kImaStep[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index change by the low three bits of a code: small differences move to a finer step, large ones
// quickly to a coarser one.
const int kImaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Low byte first, as RIFF needs, whatever the host's byte order.
void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* szTag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(szTag[i]));
}

// Appends element by element: g++ 12 misreads a range insert into a fresh vector as an overflow.
void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.reserve(out.size() + bytes.size());
    for (const std::uint8_t b : bytes) out.push_back(b);
}

// RIFF header, a fmt chunk with the given body, a fact chunk of nFactFrames when that is not
// negative (compressed waves carry one: the frame count their padded blocks do not show) and the
// data chunk.
std::vector<std::uint8_t> Assemble(const std::vector<std::uint8_t>& format,
                                   const std::vector<std::uint8_t>& data, std::int64_t nFactFrames = -1) {
    std::vector<std::uint8_t> out;
    // RIFF chunks start at even offsets, so odd data gets a zero byte. The RIFF size counts that
    // byte, the data chunk's own size does not.
    const std::uint32_t nPad = data.size() & 1u;
    const std::size_t nFact = nFactFrames >= 0 ? 12 : 0;
    PutTag(out, "RIFF");
    // Counts what follows the size field: 4 for WAVE, 8 for each chunk header, 12 for a whole fact
    // chunk. A 16-byte format with 100 data bytes gives 4 + 8 + 16 + 0 + 8 + 100 = 136.
    PutU32(out, static_cast<std::uint32_t>(4 + 8 + format.size() + nFact + 8 + data.size() + nPad));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, static_cast<std::uint32_t>(format.size()));
    Append(out, format);
    if (nFactFrames >= 0) {
        PutTag(out, "fact");
        PutU32(out, 4);
        PutU32(out, static_cast<std::uint32_t>(nFactFrames));
    }
    PutTag(out, "data");
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    Append(out, data);
    if (nPad != 0) out.push_back(0);
    return out;
}

// Samples are interleaved, so stereo needs an even number of them; an empty input passes.
bool ValidShape(int nRate, int nChannels, std::size_t nSamples) {
    return nRate > 0 && (nChannels == 1 || nChannels == 2) &&
           nSamples % static_cast<std::size_t>(nChannels) == 0;
}

// One channel's IMA ADPCM coder state.
struct ImaState {
    int nPredicted = 0;
    int nIndex = 0;

    // The 4-bit code for sample, with the state moved as the decoder will move it.
    std::uint8_t Encode(int nSample) {
        const int nStep = kImaStep[nIndex];
        int nDiff = nSample - nPredicted;
        std::uint8_t code = 0;
        if (nDiff < 0) {
            code = 8;
            nDiff = -nDiff;
        }
        // The decoder adds an eighth of the step whatever the bits say, so the sum starts there.
        // Sample 100 from prediction 0 at step 7 gives code 7 and a delta of 0 + 7 + 3 + 1 = 11;
        // the index then goes from 0 to 8, which is step 16.
        int nDelta = nStep >> 3;
        if (nDiff >= nStep) {
            code |= 4;
            nDiff -= nStep;
            nDelta += nStep;
        }
        if (nDiff >= nStep >> 1) {
            code |= 2;
            nDiff -= nStep >> 1;
            nDelta += nStep >> 1;
        }
        if (nDiff >= nStep >> 2) {
            code |= 1;
            nDelta += nStep >> 2;
        }
        // The prediction moves by the quantized delta and not to the true sample, so the next
        // difference includes the error left here and corrects it.
        nPredicted += (code & 8) != 0 ? -nDelta : nDelta;
        nPredicted = std::clamp(nPredicted, -32768, 32767);
        nIndex = std::clamp(nIndex + kImaIndexStep[code & 7], 0, 88);
        return code;
    }
};

}  // namespace

std::vector<std::int16_t> MakeTone(int nRate, int nChannels, double fHz, int nFrames, double fAmplitude) {
    std::vector<std::int16_t> samples;
    if (nRate <= 0 || nChannels <= 0 || nFrames <= 0) return samples;
    samples.reserve(static_cast<std::size_t>(nFrames) * static_cast<std::size_t>(nChannels));
    // The clamp to full scale keeps the rounded values within 16 bits.
    const double fScale = std::clamp(fAmplitude, 0.0, 1.0) * 32767.0;
    for (int i = 0; i < nFrames; ++i) {
        const double v = std::sin(2.0 * std::numbers::pi * fHz * i / nRate) * fScale;
        for (int c = 0; c < nChannels; ++c) samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return samples;
}

std::vector<std::uint8_t> WritePcmWave(int nRate, int nChannels, int nBits,
                                       std::span<const std::int16_t> samples) {
    if (!ValidShape(nRate, nChannels, samples.size()) || (nBits != 8 && nBits != 16)) return {};
    const unsigned nBlockAlign = static_cast<unsigned>(nChannels * nBits / 8);
    std::vector<std::uint8_t> format;
    PutU16(format, 1);
    PutU16(format, static_cast<unsigned>(nChannels));
    PutU32(format, static_cast<std::uint32_t>(nRate));
    PutU32(format, static_cast<std::uint32_t>(nRate) * nBlockAlign);
    PutU16(format, nBlockAlign);
    PutU16(format, static_cast<unsigned>(nBits));
    std::vector<std::uint8_t> data;
    data.reserve(samples.size() * static_cast<std::size_t>(nBits / 8));
    for (const std::int16_t s : samples) {
        // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
        // 32767 becomes 255.
        if (nBits == 8)
            data.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
        else
            PutU16(data, static_cast<std::uint16_t>(s));
    }
    return Assemble(format, data);
}

std::vector<std::uint8_t> WriteImaAdpcmWave(int nRate, int nChannels, std::span<const std::int16_t> samples,
                                            int nSamplesPerBlock) {
    // One sample sits in the block header and the rest come in groups of eight, so 9, 17, 25 and
    // so on are the valid lengths.
    if (!ValidShape(nRate, nChannels, samples.size()) || nSamplesPerBlock < 9 ||
        (nSamplesPerBlock - 1) % 8 != 0)
        return {};
    const std::size_t nChannelCount = static_cast<std::size_t>(nChannels);
    const std::size_t nFrames = samples.size() / nChannelCount;
    const std::size_t nPerBlock = static_cast<std::size_t>(nSamplesPerBlock);
    // Each channel takes 4 header bytes and half a byte per further sample: 505 samples in mono
    // make 4 + 252 = 256 bytes.
    const unsigned nBlockAlign = static_cast<unsigned>((4 + (nSamplesPerBlock - 1) / 2) * nChannels);
    std::vector<std::uint8_t> format;
    PutU16(format, 0x11);
    PutU16(format, static_cast<unsigned>(nChannels));
    PutU32(format, static_cast<std::uint32_t>(nRate));
    // Average bytes per second, rounded down; the 64-bit product cannot overflow. A rate of 22050
    // with those 256-byte blocks gives 11177.
    PutU32(format, static_cast<std::uint32_t>(static_cast<std::uint64_t>(nRate) * nBlockAlign / nPerBlock));
    PutU16(format, nBlockAlign);
    PutU16(format, 4);
    // Length of the extra format data, which is just the 16-bit samples per block that follow.
    PutU16(format, 2);
    PutU16(format, static_cast<unsigned>(nSamplesPerBlock));

    // Frames past the end read as silence, which fills up the last block.
    auto sampleAt = [&](std::size_t nFrame, std::size_t nChannel) -> int {
        return nFrame < nFrames ? samples[nFrame * nChannelCount + nChannel] : 0;
    };
    std::vector<ImaState> states(nChannelCount);
    std::vector<std::uint8_t> data;
    // The minimum of 1 makes an empty input still produce one block.
    for (std::size_t nStart = 0; nStart < std::max<std::size_t>(nFrames, 1); nStart += nPerBlock) {
        // Header per channel: the first sample exactly, then the step index.
        for (std::size_t c = 0; c < nChannelCount; ++c) {
            states[c].nPredicted = sampleAt(nStart, c);
            PutU16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(states[c].nPredicted)));
            data.push_back(static_cast<std::uint8_t>(states[c].nIndex));
            data.push_back(0);
        }
        // Then groups of 8 samples (4 bytes, low nibble first) per channel in turn.
        for (std::size_t nGroup = 0; nGroup < (nPerBlock - 1) / 8; ++nGroup) {
            for (std::size_t c = 0; c < nChannelCount; ++c) {
                for (std::size_t k = 0; k < 8; k += 2) {
                    const std::size_t nFrame = nStart + 1 + nGroup * 8 + k;
                    // Encode changes the state, so the earlier sample needs its own statement
                    // before the later one.
                    const std::uint8_t lo = states[c].Encode(sampleAt(nFrame, c));
                    const std::uint8_t hi = states[c].Encode(sampleAt(nFrame + 1, c));
                    data.push_back(static_cast<std::uint8_t>(lo | hi << 4));
                }
            }
        }
    }
    return Assemble(format, data, static_cast<std::int64_t>(nFrames));
}

}  // namespace formats
