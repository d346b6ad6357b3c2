/*
 * Reads RIFF/WAVE bytes into a WaveInfo and expands IMA ADPCM data to 16-bit samples. ParseWave
 * walks the chunks, hands the format chunk to ParseFormat, and works out the frame count from the
 * block size and frames per block set there. DecodeImaAdpcm takes such a WaveInfo and decodes
 * block by block. No sample data is copied while parsing: pData points into the caller's bytes,
 * which must outlive its use. Both functions leave their output untouched when they return false.
 */
#include <kv/mss/Wave.h>

#include <cstring>
#include <utility>

namespace platform::mss {
namespace {

// Keeps the later cast of the rate to int in range.
constexpr int kMaxSampleRate = 384000;

// Built byte by byte, so neither the pointer's alignment nor the host's byte order matters. The
// caller makes sure that four bytes can be read.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Frames per IMA ADPCM block of nBlockAlign bytes: the 4-byte header of each channel holds one
// sample, and every further 4 bytes of a channel hold eight.
bool ImaBlockFrames(int nBlockAlign, int nChannels, int& nFrames) {
    // Also the size of one round of channel groups, so a block that is a multiple of it gives each
    // channel the same whole number of 4-byte groups.
    const int nHeader = 4 * nChannels;
    if (nBlockAlign <= nHeader || nBlockAlign % nHeader != 0) return false;
    // A mono block of 256 bytes gives (256 - 4) * 2 + 1 = 505 frames; a stereo one of 512 gives
    // (512 - 8) * 2 / 2 + 1 = 505 too.
    nFrames = (nBlockAlign - nHeader) * 2 / nChannels + 1;
    return true;
}

// Fills info as it goes, even when it then returns false; ParseWave therefore passes a local one.
// On success nBlockAlign is above zero, which ParseWave needs to divide by it.
bool ParseFormat(const std::uint8_t* p, std::uint32_t nSize, WaveInfo& info) {
    if (nSize < 16) return false;
    info.nFormatTag = ReadU16(p);
    info.nChannels = ReadU16(p + 2);
    const std::uint32_t nRate = ReadU32(p + 4);
    info.nBlockAlign = ReadU16(p + 12);
    info.nBitsPerSample = ReadU16(p + 14);
    if (info.nChannels < 1 || info.nChannels > 2) return false;
    // Zero is refused because a wave's length in seconds is found by dividing by the rate.
    if (nRate == 0 || nRate > kMaxSampleRate) return false;
    info.nSampleRate = static_cast<int>(nRate);
    if (info.nFormatTag == kWaveFormatPcm) {
        if (info.nBitsPerSample != 8 && info.nBitsPerSample != 16) return false;
        if (info.nBlockAlign != info.nChannels * info.nBitsPerSample / 8) return false;
        // One frame per block lets ParseWave count PCM and ADPCM frames with the same product.
        info.nSamplesPerBlock = 1;
        return true;
    }
    if (info.nFormatTag == kWaveFormatImaAdpcm) {
        if (info.nBitsPerSample != 4) return false;
        int nFrames = 0;
        if (!ImaBlockFrames(info.nBlockAlign, info.nChannels, nFrames)) return false;
        // The extension, when present, must agree with the block size.
        if (nSize >= 20 && ReadU16(p + 16) >= 2 && ReadU16(p + 18) != nFrames) return false;
        info.nSamplesPerBlock = nFrames;
        return true;
    }
    return false;
}

// Step sizes, indexed 0 to 88; DecodeImaAdpcm clamps its index to that range before each lookup.
const int kImaStep[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Change of the step index by the code's low three bits: small differences lower it by one, large
// ones raise it by up to 8.
const int kImaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

// Needs nDataSize readable bytes at pData. A block's header restarts the sample and step index of
// each channel, so no state passes from one block to the next.
bool DecodeImaAdpcm(const WaveInfo& info, std::vector<std::int16_t>& out) {
    if (info.nFormatTag != kWaveFormatImaAdpcm || info.pData == nullptr || info.nChannels < 1 ||
        info.nChannels > 2 || info.nBlockAlign <= 4 * info.nChannels || info.nSamplesPerBlock < 1)
        return false;
    const std::size_t nChannels = static_cast<std::size_t>(info.nChannels);
    const std::size_t nBlockAlign = static_cast<std::size_t>(info.nBlockAlign);
    const std::size_t nPerBlock = static_cast<std::size_t>(info.nSamplesPerBlock);
    const std::size_t nBlocks = info.nDataSize / nBlockAlign;
    // Whole blocks only, and each block's nibbles must fill exactly its frames.
    if ((nBlockAlign - 4 * nChannels) * 2 / nChannels + 1 != nPerBlock) return false;
    std::vector<std::int16_t> decoded(nBlocks * nPerBlock * nChannels);
    for (std::size_t b = 0; b < nBlocks; ++b) {
        const std::uint8_t* p = info.pData + b * nBlockAlign;
        std::int16_t* pOut = decoded.data() + b * nPerBlock * nChannels;
        int nSample[2] = {0, 0};
        int nIndex[2] = {0, 0};
        for (std::size_t c = 0; c < nChannels; ++c) {
            // The cast to 16 bits restores the sign: 0xFFFF becomes -1, not 65535.
            nSample[c] = static_cast<std::int16_t>(ReadU16(p + 4 * c));
            // The byte comes from the file and can be as high as 255, which would read past the
            // step table.
            nIndex[c] = Clamp(p[4 * c + 2], 0, 88);
            pOut[c] = static_cast<std::int16_t>(nSample[c]);
        }
        const std::uint8_t* pCodes = p + 4 * nChannels;
        // With a block size that ImaBlockFrames accepts, nPerBlock - 1 is a multiple of 8 and no
        // frame is left over: 504 / 8 = 63 groups.
        for (std::size_t nGroup = 0; nGroup < (nPerBlock - 1) / 8; ++nGroup) {
            for (std::size_t c = 0; c < nChannels; ++c) {
                for (std::size_t k = 0; k < 8; ++k) {
                    // The low nibble comes first: byte 0x4F yields code 15, then 4.
                    const int nCode = (pCodes[k / 2] >> ((k % 2) * 4)) & 0xF;
                    const int nStep = kImaStep[nIndex[c]];
                    // Adds up step/8 plus the parts the code's bits select, in integers. Code 5 at
                    // step 16 gives 2 + 16 + 4 = 22, and the index then moves from 8 to 12, step
                    // 23.
                    int nDelta = nStep >> 3;
                    if ((nCode & 4) != 0) nDelta += nStep;
                    if ((nCode & 2) != 0) nDelta += nStep >> 1;
                    if ((nCode & 1) != 0) nDelta += nStep >> 2;
                    // Without the clamp a loud passage would wrap to the opposite sign in the
                    // 16-bit output.
                    nSample[c] = Clamp(nSample[c] + ((nCode & 8) != 0 ? -nDelta : nDelta), -32768, 32767);
                    nIndex[c] = Clamp(nIndex[c] + kImaIndexStep[nCode & 7], 0, 88);
                    // The 1 skips the header's frame. Group 2, k 3 of the right channel lands at
                    // (1 + 16 + 3) * 2 + 1 = 41.
                    pOut[(1 + nGroup * 8 + k) * nChannels + c] = static_cast<std::int16_t>(nSample[c]);
                }
                // Channels take turns in groups of 4 bytes, eight codes each.
                pCodes += 4;
            }
        }
    }
    // ParseWave never sets nFrameCount above the decoded frames, so for its results this can only
    // shorten.
    decoded.resize(static_cast<std::size_t>(info.nFrameCount) * nChannels);  // the fact chunk's length
    out = std::move(decoded);
    return true;
}

bool ParseWave(const void* pBytes, std::size_t nSize, WaveInfo& info) {
    if (pBytes == nullptr || nSize < 12) return false;
    const auto* p = static_cast<const std::uint8_t*>(pBytes);
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    // The RIFF size may claim less than the file holds (trailing bytes are ignored) but not more.
    const std::uint32_t nRiff = ReadU32(p + 4);
    // The size counts from byte 8 and includes the 4 bytes of "WAVE". The subtraction cannot wrap,
    // as nSize is at least 12.
    if (nRiff < 4 || nRiff > nSize - 8) return false;
    const std::size_t nEnd = 8 + static_cast<std::size_t>(nRiff);

    WaveInfo parsed;
    bool bFormat = false;
    std::uint32_t nFact = 0;  // the frame count of a compressed wave's "fact" chunk, 0 when none
    const std::uint8_t* pData = nullptr;
    std::uint32_t nDataSize = 0;
    std::size_t nPos = 12;
    // nPos never passes nEnd, so the unsigned difference stays valid.
    while (nEnd - nPos >= 8) {
        const std::uint8_t* pChunk = p + nPos;
        const std::uint32_t nChunk = ReadU32(pChunk + 4);
        // Compared with what is left rather than added to nPos, so a huge size cannot overflow.
        if (nChunk > nEnd - nPos - 8) return false;  // a chunk reaching past the wave
        const std::uint8_t* pBody = pChunk + 8;
        if (std::memcmp(pChunk, "fmt ", 4) == 0) {
            if (bFormat || !ParseFormat(pBody, nChunk, parsed)) return false;
            bFormat = true;
        } else if (std::memcmp(pChunk, "fact", 4) == 0 && nChunk >= 4) {
            // Kept until after the loop, since the format may not be known yet.
            nFact = ReadU32(pBody);
        } else if (std::memcmp(pChunk, "data", 4) == 0) {
            if (pData != nullptr) return false;
            pData = pBody;
            nDataSize = nChunk;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        const std::size_t nStep = 8 + static_cast<std::size_t>(nChunk) + (nChunk & 1u);
        // An odd chunk of 5 bytes takes 8 + 5 + 1 = 14; when just the pad is missing, the chunk
        // already read still counts.
        if (nStep > nEnd - nPos) break;
        nPos += nStep;
    }
    if (!bFormat || pData == nullptr) return false;

    const std::uint32_t nBlocks = nDataSize / static_cast<std::uint32_t>(parsed.nBlockAlign);
    // Covers an empty data chunk as well as one shorter than a single block.
    if (nBlocks == 0) return false;
    // Frame counts above what a 32-bit count holds are refused rather than wrapped.
    const std::uint64_t nFrames =
        static_cast<std::uint64_t>(nBlocks) * static_cast<std::uint64_t>(parsed.nSamplesPerBlock);
    if (nFrames > 0x7FFFFFFFu) return false;
    parsed.pData = pData;
    // Drops a partial block at the end: 10 bytes of 4-byte blocks become 8.
    parsed.nDataSize = nBlocks * static_cast<std::uint32_t>(parsed.nBlockAlign);
    parsed.nFrameCount = static_cast<std::uint32_t>(nFrames);
    // The last ADPCM block is padded to its full size; the fact chunk says where the sound ends.
    if (parsed.nFormatTag == kWaveFormatImaAdpcm && nFact > 0 && nFact < parsed.nFrameCount)
        parsed.nFrameCount = nFact;
    info = parsed;
    return true;
}

}  // namespace platform::mss
