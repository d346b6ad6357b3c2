// kvdump COMMAND FILE [ARG...]: prints a content file as the readers see it.
//   kvdump phy FILE             part set and info block of a physics file
//   kvdump afl FILE ANGLE...    airfoil table rows looked up at angles in degrees
//   kvdump ase FILE             objects, materials and sampled key tracks of a ".ase" export
//   kvdump node FILE            the mesh nodes built from a ".ase" export, or one stored node
//   kvdump chf FILE             bones, nodes, motions, links, morph slots and hit boxes of a character
//   kvdump cvf FILE             the entries of a hit-volume file
//   kvdump bmp FILE             a density bitmap's header and whether the reader accepts it
//   kvdump fnt FILE             an interface font's glyph table, or why the reader refuses it
//   kvdump smf FILE             a standard mesh: levels of detail, hulls, box, helpers, adjacency, ids
//   kvdump tmf FILE             a tree mesh: solid and pass-through nodes and the same tail
//   kvdump pkf FILE             bones, nodes with levels and seat groups, shadow nodes, animation, tree
//   kvdump prf FILE             nodes, bones with their key counts, sphere and clock of a prefab
//   kvdump zip FILE --extract DIR  the archive unpacked below DIR, with the extraction's messages
//   kvdump drive ROOT UNIT SCRIPT  a demo unit driven by a script on the test ground of an installation
//   kvdump zip FILE             a patch archive's entries, each read and checked by the zip reader
//   kvdump version FILE         the six numbers of a patch version file
//   kvdump fetch URL OUT        one file from a patch server by the patch downloader, then its version record
//   kvdump patch DIR            the updater's patch procedure on the installation in DIR (KV_PATCH_URL)
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/kvdump/DriveDump.h"
#include "tools/kvdump/DumpAse.h"
#include "tools/kvdump/DumpBmp.h"
#include "tools/kvdump/DumpChar.h"
#include "tools/kvdump/DumpNode.h"
#include "tools/kvdump/DumpPatch.h"
#include "tools/kvdump/DumpPart.h"
#include "tools/kvdump/DumpFont.h"
#include "tools/kvdump/DumpStatic.h"
#include "tools/kvdump/DumpZip.h"
#include "tools/kvdump/PatchRun.h"
#include "tools/kvdump/ExtractZip.h"
#include "tools/kvdump/KvDump.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kvdump phy FILE\n"
                 "       kvdump afl FILE ANGLE...\n"
                 "       kvdump ase FILE\n"
                 "       kvdump node FILE\n"
                 "       kvdump chf FILE\n"
                 "       kvdump cvf FILE\n"
                 "       kvdump bmp FILE\n"
                 "       kvdump fnt FILE\n"
                 "       kvdump smf FILE\n"
                 "       kvdump tmf FILE\n"
                 "       kvdump pkf FILE\n"
                 "       kvdump prf FILE\n"
                 "       kvdump zip FILE --extract DIR\n"
                 "       kvdump drive ROOT UNIT SCRIPT\n"
                 "       kvdump zip FILE\n"
                 "       kvdump version FILE\n"
                 "       kvdump fetch URL OUT\n"
                 "       kvdump patch DIR\n");
    return 2;
}

int RunAirfoil(int argc, char** argv) {
    std::vector<float> angles;
    for (int i = 3; i < argc; ++i) {
        float f = 0.0f;
        const char* pEnd = argv[i] + std::strlen(argv[i]);
        const auto [pStop, ec] = std::from_chars(argv[i], pEnd, f);
        if (ec != std::errc() || pStop != pEnd) {
            std::fprintf(stderr, "kvdump: not an angle: %s\n", argv[i]);
            return 2;
        }
        angles.push_back(f);
    }
    return kvdump::DumpAirfoil(argv[2], angles, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    if (std::strcmp(argv[1], "phy") == 0 && argc == 3) return kvdump::DumpPhy(argv[2], stdout);
    if (std::strcmp(argv[1], "afl") == 0) return RunAirfoil(argc, argv);
    if (std::strcmp(argv[1], "ase") == 0 && argc == 3) return kvdump::DumpAse(argv[2], stdout);
    if (std::strcmp(argv[1], "node") == 0 && argc == 3) return kvdump::DumpNode(argv[2], stdout);
    if (std::strcmp(argv[1], "chf") == 0 && argc == 3) return kvdump::DumpChf(argv[2], stdout);
    if (std::strcmp(argv[1], "cvf") == 0 && argc == 3) return kvdump::DumpCvf(argv[2], stdout);
    if (std::strcmp(argv[1], "bmp") == 0 && argc == 3) return kvdump::DumpBmp(argv[2], stdout);
    if (std::strcmp(argv[1], "fnt") == 0 && argc == 3) return kvdump::DumpFnt(argv[2], stdout);
    if (std::strcmp(argv[1], "smf") == 0 && argc == 3) return kvdump::DumpSmf(argv[2], stdout);
    if (std::strcmp(argv[1], "tmf") == 0 && argc == 3) return kvdump::DumpTmf(argv[2], stdout);
    if (std::strcmp(argv[1], "pkf") == 0 && argc == 3) return kvdump::DumpPkf(argv[2], stdout);
    if (std::strcmp(argv[1], "zip") == 0 && argc == 5 && std::strcmp(argv[3], "--extract") == 0)
        return kvdump::ExtractZip(argv[2], argv[4], stdout);
    if (std::strcmp(argv[1], "prf") == 0 && argc == 3) return kvdump::DumpPrf(argv[2], stdout);
    if (std::strcmp(argv[1], "zip") == 0 && argc == 3) return kvdump::DumpZip(argv[2], stdout);
    if (std::strcmp(argv[1], "version") == 0 && argc == 3) return kvdump::DumpVersion(argv[2], stdout);
    if (std::strcmp(argv[1], "fetch") == 0 && argc == 4) return kvdump::FetchPatchFile(argv[2], argv[3], stdout);
    if (std::strcmp(argv[1], "patch") == 0 && argc == 3) return kvdump::RunUpdaterPatch(argv[2], stdout);
    if (std::strcmp(argv[1], "drive") == 0 && argc == 5)
        return kvdump::DriveUnit(argv[2], argv[3], argv[4], stdout);
    return Usage();
}
