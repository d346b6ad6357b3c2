#pragma once
// The RIFF WAVE reader behind AIL_set_named_sample_file. Waves arrive from packs and disk, so
// every chunk size, count and format field is checked before it is used.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::mss {

constexpr std::uint16_t kWaveFormatPcm = 0x0001;
constexpr std::uint16_t kWaveFormatImaAdpcm = 0x0011;

struct WaveInfo {
    std::uint16_t nFormatTag = 0;         // kWaveFormatPcm or kWaveFormatImaAdpcm
    int nChannels = 0;                    // 1 or 2
    int nSampleRate = 0;                  // 1 .. 384000
    int nBitsPerSample = 0;               // 8 or 16 for PCM, 4 for IMA ADPCM
    int nBlockAlign = 0;                  // bytes per frame (PCM) or per block (ADPCM)
    int nSamplesPerBlock = 1;             // frames per block: 1 for PCM
    const std::uint8_t* pData = nullptr;  // the sample bytes inside the wave, whole blocks only
    std::uint32_t nDataSize = 0;          // a multiple of nBlockAlign, never 0
    std::uint32_t nFrameCount = 0;  // frames the wave plays: the data's, or fewer by an ADPCM "fact" chunk
};

// Fills info and returns true for a playable wave: "RIFF" size "WAVE", a "fmt " chunk of at least
// 16 bytes and a "data" chunk, both inside the bytes; PCM with 8 or 16 bits, or IMA ADPCM with
// blocks of 4 bytes per channel header plus whole 4-byte groups; one or two channels; a non-zero
// rate. A data chunk is cut to whole frames or blocks; one with none is refused. False (info
// untouched) for anything else: a truncated file, a chunk size past the end, a missing chunk,
// zero or more than two channels, a zero rate or block alignment, an unknown format tag.
[[nodiscard]] bool ParseWave(const void* pBytes, std::size_t nSize, WaveInfo& info);

// Decodes the IMA ADPCM data of a parsed wave into interleaved 16-bit samples, nFrameCount frames
// of nChannels. Step indices outside 0-88 in a block header are held at the nearest end. False
// (out untouched) when info is no IMA ADPCM wave.
[[nodiscard]] bool DecodeImaAdpcm(const WaveInfo& info, std::vector<std::int16_t>& out);

}  // namespace platform::mss
