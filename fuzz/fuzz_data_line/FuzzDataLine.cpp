// Input: byte 0 is the key (0 reads plain text), the rest is the file, read from memory until
// its end.
#include "net/data/DataLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {
struct Buffer {
    char sz[kDataLineBytes];
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!pFile) return 0;
    auto buffer = std::make_unique<Buffer>();
    for (size_t i = 0; i <= bytes.size(); ++i) {
        const int n = ReadDataLine(pFile, buffer->sz, data[0]);
        if (n > 0 && (n >= kDataLineBytes || std::strlen(buffer->sz) > static_cast<size_t>(n)))
            __builtin_trap();
        if (n < 0 || std::feof(pFile)) break;
    }
    std::fclose(pFile);
    return 0;
}
