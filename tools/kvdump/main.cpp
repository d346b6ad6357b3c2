// kvdump COMMAND FILE: prints a content file as the readers see it.
//   kvdump ase FILE    objects, materials and sampled key tracks of a ".ase" export
#include <cstdio>
#include <cstring>

#include "tools/kvdump/DumpAse.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: kvdump ase FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    if (std::strcmp(argv[1], "ase") == 0 && argc == 3) return kvdump::DumpAse(argv[2], stdout);
    return Usage();
}
