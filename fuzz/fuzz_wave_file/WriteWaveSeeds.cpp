// Writes the seed corpus of fuzz_wave_file into the folder given: one wave of each format the
// wave writer makes, and copies with a cut tail and a damaged chunk size.
#include <kv/testing/WavWriter.h>

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Makes short mono and stereo tones, encodes them as PCM and ADPCM waves, then adds two damaged
// copies of each before writing them all. Damaged copies carry no name and are named by their
// place in the list when written.
bool WriteBytes(const std::string& winPath, const std::vector<std::uint8_t>& bytes) {
    return platform::testing::WriteBytes(winPath,
                                         {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_wave_file_seeds <folder>\n");
        return 2;
    }
    std::error_code ec;
    // The error code is not examined here; a folder that couldn't be made shows up as failed
    // writes below.
    std::filesystem::create_directories(argv[1], ec);
    // Made absolute before conversion, so a relative folder works too.
    const std::string out = platform::fs::NativeToWindows(std::filesystem::absolute(argv[1], ec).string());

    const std::vector<std::int16_t> mono = formats::MakeTone(8000, 1, 440.0, 80, 0.5);
    const std::vector<std::int16_t> stereo = formats::MakeTone(8000, 2, 660.0, 80, 0.5);
    struct Seed {
        const char* szName;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Seed> seeds = {
        {"pcm8_mono.wav", formats::WritePcmWave(8000, 1, 8, mono)},
        {"pcm8_stereo.wav", formats::WritePcmWave(8000, 2, 8, stereo)},
        {"pcm16_mono.wav", formats::WritePcmWave(8000, 1, 16, mono)},
        {"pcm16_stereo.wav", formats::WritePcmWave(8000, 2, 16, stereo)},
        {"ima_mono.wav", formats::WriteImaAdpcmWave(8000, 1, mono, 33)},
        {"ima_stereo.wav", formats::WriteImaAdpcmWave(8000, 2, stereo, 33)},
    };
    // The count is fixed before the loop because the loop appends to the same list; testing
    // seeds.size() instead would never end.
    const std::size_t nMade = seeds.size();
    for (std::size_t i = 0; i < nMade; ++i) {
        std::vector<std::uint8_t> cut = seeds[i].bytes;
        // Every made wave must be longer than 7 bytes, or the unsigned subtraction would wrap to a
        // huge size.
        cut.resize(cut.size() - 7);
        // With six made waves, wave i yields entries 6 + 2i and 7 + 2i, so the first pair is
        // damaged_6.wav and damaged_7.wav.
        seeds.push_back({nullptr, cut});
        std::vector<std::uint8_t> bigData = seeds[i].bytes;
        bigData[bigData.size() >= 44 ? 40 : 0] = 0xFF;  // the data chunk's size, past the end
        seeds.push_back({nullptr, bigData});
    }
    int nFailed = 0;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string name = seeds[i].szName != nullptr ? seeds[i].szName : "damaged_" + std::to_string(i) + ".wav";
        // An empty wave counts as a failure, and the loop goes on so that each bad file is
        // reported.
        if (seeds[i].bytes.empty() || !WriteBytes(out + "\\" + name, seeds[i].bytes)) {
            std::fprintf(stderr, "fuzz_wave_file_seeds: cannot write %s\n", name.c_str());
            ++nFailed;
        }
    }
    return nFailed == 0 ? 0 : 1;
}
