#pragma once
// Small helpers for the pack tests: files as byte strings on Windows paths, deterministic
// content, and the pack layout's little-endian fields.
#include <kv/crt/Stdio.h>
#include <kv/testing/FileBytes.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace packtest {

using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

inline bool Exists(const std::string& winPath) {
    return _access(winPath.c_str(), 0) == 0;
}

// Text compresses well; the xorshift bytes do not compress at all.
inline std::string TextBytes(std::size_t n) {
    static constexpr char kLine[] = "The quick brown fox jumps over the lazy dog 0123456789\r\n";
    std::string s;
    s.reserve(n);
    while (s.size() < n) s += kLine[s.size() % (sizeof kLine - 1)];
    return s;
}

inline std::string NoiseBytes(std::size_t n, uint32_t nSeed = 0x9E3779B9u) {
    std::string s(n, '\0');
    uint32_t x = nSeed;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

inline int32_t GetLE32(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

inline void PutLE32(std::string& bytes, std::size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * i));
}

inline std::string LE32(int32_t v) {
    std::string s(4, '\0');
    PutLE32(s, 0, v);
    return s;
}

// One directory record: name, line feed, offset + 1, packed size, raw size.
inline std::string Record(const std::string& name, int32_t nOffset, int32_t nPacked, int32_t nRaw) {
    return name + "\n" + LE32(nOffset) + LE32(nPacked) + LE32(nRaw);
}

// The pack's bytes with its directory replaced by `directory` (S fixed up to match).
inline std::string WithDirectory(const std::string& pack, const std::string& directory) {
    const int32_t nS = GetLE32(pack, pack.size() - 4);
    std::string out = pack.substr(0, pack.size() - 4 - static_cast<std::size_t>(nS));
    return out + directory + LE32(static_cast<int32_t>(directory.size()));
}

}  // namespace packtest
