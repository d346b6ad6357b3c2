// kvfloors ROOT MANIFEST: checks that every library states its floor and that includes and links
// point down the floor table. The configure step writes MANIFEST.
#include <kv/tools/FloorCheck.h>

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvfloors <source tree> <floor manifest>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kvfloors: cannot read the manifest %s\n", argv[2]);
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::tools::FloorManifest manifest;
    std::string error;
    if (!platform::tools::ParseFloorManifest(text, manifest, error)) {
        std::fprintf(stderr, "kvfloors: %s\n", error.c_str());
        return 2;
    }
    const std::vector<std::string> faults = platform::tools::CheckFloors(argv[1], manifest);
    for (const std::string& fault : faults) std::printf("%s\n", fault.c_str());
    std::printf("kvfloors: %zu libraries checked, %zu faults\n", manifest.folders.size(), faults.size());
    return faults.empty() ? 0 : 1;
}
