// Input: the whole of a version file, read from memory as an open file by ReadVersionFile.
#include "patcher/common/PatchVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!pFile) return 0;
    CPatchVersion version;
    const int nResult = ReadVersionFile(pFile, version, 0);
    if (nResult != 0 && nResult != 1) __builtin_trap();
    std::fclose(pFile);
    return 0;
}
