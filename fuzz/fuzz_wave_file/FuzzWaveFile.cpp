// Parses the input as a wave. An accepted wave's sample bytes lie inside the input and its counts
// agree with each other (an ADPCM fact chunk may only shorten the frame count); ADPCM decodes to
// exactly its frames; every byte of them is read so a sanitizer sees any stray range.
#include <kv/mss/Wave.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::mss::WaveInfo info;
    if (!platform::mss::ParseWave(data, size, info)) return 0;
    if (info.pData < data || info.nDataSize == 0 || info.nDataSize > size ||
        static_cast<std::size_t>(info.pData - data) > size - info.nDataSize)
        std::abort();
    if (info.nChannels < 1 || info.nChannels > 2 || info.nSampleRate <= 0 || info.nBlockAlign <= 0 ||
        info.nDataSize % static_cast<std::uint32_t>(info.nBlockAlign) != 0)
        std::abort();
    const std::uint64_t nFrames = std::uint64_t{info.nDataSize} /
                                  static_cast<std::uint32_t>(info.nBlockAlign) *
                                  static_cast<std::uint32_t>(info.nSamplesPerBlock);
    // An ADPCM wave may end early by its fact chunk; PCM plays every frame it holds.
    if (info.nFrameCount == 0 || info.nFrameCount > nFrames ||
        (info.nFormatTag != platform::mss::kWaveFormatImaAdpcm && nFrames != info.nFrameCount))
        std::abort();
    if (info.nFormatTag == platform::mss::kWaveFormatImaAdpcm) {
        std::vector<std::int16_t> samples;
        if (!platform::mss::DecodeImaAdpcm(info, samples)) std::abort();
        if (samples.size() != std::size_t{info.nFrameCount} * static_cast<std::size_t>(info.nChannels))
            std::abort();
    }
    volatile std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < info.nDataSize; ++i) sum = static_cast<std::uint8_t>(sum + info.pData[i]);
    return 0;
}
