// Writes the seed corpus of fuzz_pack_reader into the folder given: sound packs made by the pack
// writer, and the same packs damaged in each way a reader must refuse.
#include "engine/testing/PackWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Repeats the 22-character line until n characters stand, so equal lengths give equal text that
// packs well. The index is the current length modulo 22: Text(33) is one whole line and then "boom
// 1 bang".
std::string Text(std::size_t n) {
    static constexpr char kLine[] = "boom 1 bang 2 crash 3\n";
    std::string s;
    while (s.size() < n) s += kLine[s.size() % (sizeof kLine - 1)];
    return s;
}

// Steps a xorshift generator once per byte and keeps the top eight bits, giving bytes with little
// to compress yet the same on each run. The start value must not be zero, since shifts and xors
// would keep it zero.
std::string Noise(std::size_t n) {
    std::string s(n, '\0');
    uint32_t x = 0x2545F491u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Overwrites four bytes in place, lowest first: 17 becomes 11 00 00 00. The caller must see that
// at + 4 fits, as nothing is checked here. The unsigned cast makes -1 come out as four FF bytes.
void PutLE32(std::string& bytes, std::size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

std::string LE32(int32_t v) {
    std::string s(4, '\0');
    PutLE32(s, 0, v);
    return s;
}

// Builds the value from the highest byte down. The uint8_t cast matters: a char of 0x80 or more
// could otherwise extend its sign over the bytes already gathered.
int32_t GetLE32(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<int32_t>(v);
}

using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

// The pack with its directory replaced by one record (S fixed up).
std::string WithRecord(const std::string& pack, const std::string& name, int32_t nOffset, int32_t nPacked,
                       int32_t nRaw) {
    // S, the last four bytes, is the directory's length without S itself. The pack must therefore
    // be well formed, or the cut below falls in the wrong place.
    const int32_t nS = GetLE32(pack, pack.size() - 4);
    // A record is the name, a newline and three 32-bit numbers, so "x.txt" takes 5 + 1 + 12 = 18
    // bytes and S becomes 18. The blocks in front stay untouched, so offset and sizes must
    // describe them unless they are the damage wanted.
    const std::string record = name + "\n" + LE32(nOffset) + LE32(nPacked) + LE32(nRaw);
    return pack.substr(0, pack.size() - 4 - static_cast<std::size_t>(nS)) + record +
           LE32(static_cast<int32_t>(record.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_pack_reader_seeds <folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    // The writes below join names with a backslash, so the folder is made absolute and turned into
    // the Windows form first.
    const std::string out = platform::fs::NativeToWindows(std::filesystem::absolute(argv[1], ec).string());
    platform::testing::TempInstallTree tree;
    const std::string src = tree.WindowsRoot() + "\\Data\\";

    struct Source {
        const char* szName;
        std::string bytes;
    };
    // The lengths reach uneven ends: 33 is 2 * 16 + 1, 70 is 64 + 6, and 100 is 6 * 16 + 4. The
    // empty source covers an entry without data.
    const Source sources[] = {{"empty.txt", ""},
                              {"Effect.txt", Text(100)},
                              {"Shader\\Water.vsh", Text(33)},
                              {"noise.bin", Noise(70)}};
    std::vector<formats::PackSource> files;
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        // On disk the sources are s0 to s3; the name inside the pack is given separately, so the
        // entry in Shader needs no such folder here.
        const std::string path = src + "s" + std::to_string(i);
        if (!WriteBytes(path, sources[i].bytes)) return 1;
        files.push_back({path, sources[i].szName});
    }

    int nWritten = 0;
    // A failed write is only left out of the count; the remaining seeds are still tried.
    auto emit = [&](const std::string& name, const std::string& bytes) {
        if (WriteBytes(out + "\\" + name, bytes)) ++nWritten;
    };
    std::string single;  // one entry, B = 16: the base of the damaged seeds
    // Each pass overwrites the same pack.fpk, so its bytes are read back before the next size is
    // written.
    for (const int B : {4, 16, 64, 8192}) {
        const std::string path = src + "pack.fpk";
        if (formats::WritePack(path.c_str(), files, B) != CError::Success()) return 1;
        std::string bytes;
        if (!ReadBytes(path, bytes)) return 1;
        emit("good_b" + std::to_string(B) + ".fpk", bytes);
    }
    {
        const std::string path = src + "single.fpk";
        // files[1] is the 100-byte text, which is where the raw size 100 in the records below
        // comes from.
        if (formats::WritePack(path.c_str(), {{files[1].sourcePath, "x.txt"}}, 16) != CError::Success() ||
            !ReadBytes(path, single))
            return 1;
        emit("good_single.fpk", single);
    }
    // The packed size depends on the compressor, so it is read from the pack, not written as a
    // constant.
    const int32_t P = GetLE32(single, single.size() - 12);  // the record ends with packed and raw, then S
    auto patched = [&](std::size_t at, int32_t v) {
        std::string b = single;
        PutLE32(b, at, v);
        return b;
    };
    std::string upper = single;
    // The replacement is 15 characters long like the span it covers, so later offsets do not move.
    upper.replace(0, 15, "PAVOK PACK FILE");
    emit("magic_upper.fpk", upper);
    emit("magic_bad.fpk", "Q" + single.substr(1));
    // The first block's header starts at byte 48. With B = 16, a raw length of 17 is one too many.
    emit("block_n_above_b.fpk", patched(48, 17));
    // The limit here is B + 12 = 28, so 29 is the first value beyond it.
    emit("block_p_above_b12.fpk", patched(52, 29));
    // With S equal to the whole file size, the directory would begin four bytes before the file
    // does.
    emit("s_beyond_file.fpk", patched(single.size() - 4, static_cast<int32_t>(single.size())));
    // Offset 49, P and 100 are the values of the real entry, so the name is the one thing that
    // differs.
    emit("name_300.fpk", WithRecord(single, std::string(300, 'n'), 49, P, 100));
    emit("count_negative.fpk", patched(28, -1));
    emit("name_dotdot.fpk", WithRecord(single, "..\\..\\evil.txt", 49, P, 100));
    emit("name_drive.fpk", WithRecord(single, "C:\\evil.txt", 49, P, 100));
    emit("name_ends_in_separator.fpk", WithRecord(single, "x\\", 49, P, 100));
    emit("name_double_separator.fpk", WithRecord(single, "Sub\\\\x.txt", 49, P, 100));
    // The raw size is one more than the blocks hold, under a name two folders deep: the fuzz
    // target checks that a failed extraction takes its new folders away again.
    emit("damaged_in_sub_folder.fpk", WithRecord(single, "Sub\\Deeper\\x.txt", 49, P, 101));
    // 60 is 48 + 8 + 4: the first block keeps its header and four bytes of data.
    emit("cut_in_block.fpk", single.substr(0, 60));
    // Ten bytes less removes S, the raw size and half of the packed size, so the last four bytes
    // left are no longer a length.
    emit("cut_in_directory.fpk", single.substr(0, single.size() - 10));
    emit("zero_length.fpk", std::string());
    emit("block_size_0.fpk", patched(32, 0));
    emit("block_size_max.fpk", patched(32, 2147483647));
    emit("raw_size_plus_one.fpk", WithRecord(single, "x.txt", 49, P, 101));
    std::string spoiled = single;
    // Byte 59 is the fourth data byte of the first block, behind the eight-byte header. Xor with a
    // non-zero value is sure to change it, while both lengths in the header stay right.
    spoiled[48 + 8 + 3] = static_cast<char>(spoiled[48 + 8 + 3] ^ 0x5A);
    emit("zlib_spoiled.fpk", spoiled);
    std::printf("fuzz_pack_reader_seeds: %d seeds\n", nWritten);
    // One written seed is enough for success; a partial failure shows only in the printed count.
    return nWritten > 0 ? 0 : 1;
}
