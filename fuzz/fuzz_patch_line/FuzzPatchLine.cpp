// Input: byte 0 is the key (0 reads plain text), the rest is the file, read line by line from
// memory to its end and split at "=" as the version reader splits.
#include "patcher/common/PatchDataLine.h"
#include "patcher/common/PatchTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {
struct CFuzzPatchLineState {
    char szLine[patcher::kPatchLineBytes];
    patcher::CTokenizer tokenizer;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!pFile) return 0;
    auto state = std::make_unique<CFuzzPatchLineState>();
    (void)state->tokenizer.SetSeparator("=");
    for (size_t i = 0; i <= bytes.size(); ++i) {
        const int n = patcher::ReadDataLine(pFile, state->szLine, data[0]);
        if (n > patcher::kPatchLineChars || (n > 0 && std::strlen(state->szLine) > static_cast<size_t>(n)))
            __builtin_trap();
        if (n <= 0) {
            if (n < 0 || std::feof(pFile)) break;
            continue;
        }
        const int nFields = state->tokenizer.Split(state->szLine);
        if (nFields < 0 || nFields > patcher::kPatchFields) __builtin_trap();
        for (int f = 0; f < nFields; ++f)
            if (std::strlen(state->tokenizer.GetField(f)) >= static_cast<size_t>(patcher::kPatchFieldBytes))
                __builtin_trap();
    }
    std::fclose(pFile);
    return 0;
}
