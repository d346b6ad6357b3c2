#include "tools/kvserver/tests/WalkSeedFiles.h"

#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>

#include <cstdio>
#include <filesystem>

namespace kvserver::testing {
namespace {

std::vector<std::filesystem::path> WalkSeedPaths(const char* szFolder) {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // A generated seed folder is a link another test run may switch meanwhile: it is followed
    // once, so every file comes from the one folder it named then.
    std::filesystem::path folder(szFolder);
    if (std::filesystem::path real = std::filesystem::canonical(folder, ec); !ec) folder = std::move(real);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().filename().string().rfind("walk_", 0) == 0)
            paths.push_back(entry.path());
    return paths;
}

}  // namespace

void RemoveWalkSeeds(const char* szFolder) {
    std::error_code ec;
    for (const std::filesystem::path& path : WalkSeedPaths(szFolder)) (void)std::filesystem::remove(path, ec);
}

bool ReadWalkSeeds(const char* szFolder, std::vector<std::string>& seeds) {
    for (const std::filesystem::path& path : WalkSeedPaths(szFolder)) {
        std::string bytes;
        if (!platform::testing::ReadBytes(platform::fs::NativeToWindows(path.string()), bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return false;
        }
        seeds.push_back(std::move(bytes));
    }
    return true;
}

}  // namespace kvserver::testing
