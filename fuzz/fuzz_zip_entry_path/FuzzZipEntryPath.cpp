// The input is 4 bytes of external attributes, 1 byte whose low bit asks for the full path, and the
// entry's name (up to a NUL). The target formed below the folder is either refused or, resolved as
// the file layer resolves it, strictly inside the folder's native path.
#include "patcher/common/ZipEntryPath.h"

#include <kv/fs/Path.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char* kFuzzInstallFolder = "Z:\\Game\\Install\\";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    uint32_t uAttr = 0;
    std::memcpy(&uAttr, data, 4);
    const bool bFullPath = (data[4] & 1) != 0;
    const std::string name(reinterpret_cast<const char*>(data + 5), size - 5);
    std::string target = "stale";
    if (!FormZipExtractTarget(kFuzzInstallFolder, name.c_str(), bFullPath, uAttr, target)) {
        if (!target.empty()) __builtin_trap();  // a refusal leaves no target behind
        return 0;
    }
    if (!platform::fs::IsInside(kFuzzInstallFolder, target.c_str())) __builtin_trap();
    std::string native;
    if (platform::fs::ToNative(target, native)) {  // a path the layer refuses is written nowhere
        const std::string folder = "/Game/Install/";
        if (native.size() <= folder.size() || native.compare(0, folder.size(), folder) != 0) __builtin_trap();
    }
    return 0;
}
