#pragma once
// Writes RIFF WAVE files in the formats the game's sound lists use: PCM 8 or 16 bits, mono or
// stereo, and IMA ADPCM (4 bits a sample, blocks of 4 header bytes per channel plus whole 4-byte
// groups). The content generator, tests and fuzz seeds make their waves here.
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

// nFrames frames of a sine of fHz at nRate Hz, amplitude fAmplitude (0..1 of full scale), the same
// on every one of nChannels channels (interleaved). The start is a zero crossing.
[[nodiscard]] std::vector<std::int16_t> MakeTone(int nRate, int nChannels, double fHz, int nFrames,
                                                 double fAmplitude);

// A PCM wave of the interleaved 16-bit samples; nBits 8 stores each as unsigned 8-bit
// (value / 256 + 128). Empty for channels other than 1 or 2, bits other than 8 or 16, a rate of 0,
// or a sample count that is no whole number of frames.
[[nodiscard]] std::vector<std::uint8_t> WritePcmWave(int nRate, int nChannels, int nBits,
                                                     std::span<const std::int16_t> samples);

// An IMA ADPCM wave (format tag 0x11) of the interleaved samples with nSamplesPerBlock frames per
// block (1 + a multiple of 8; 505 is the usual size for 22050 Hz). The last block is padded with
// silence; a "fact" chunk holds the frame count without the padding. Empty on a bad argument as
// above.
[[nodiscard]] std::vector<std::uint8_t> WriteImaAdpcmWave(int nRate, int nChannels,
                                                          std::span<const std::int16_t> samples,
                                                          int nSamplesPerBlock = 505);

}  // namespace formats
