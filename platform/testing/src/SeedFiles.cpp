/*
 * Fills a folder named on the command line with generated files. RunSeedWriter checks the
 * argument, creates the folder chain, asks the callback for the seeds and writes them in order,
 * stopping at the first failure. Its result serves as the exit code: 0 for done, 1 for a failure,
 * 2 for wrong usage.
 */
#include <kv/testing/SeedFiles.h>

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <cstdio>

namespace platform::testing {

bool MakeSeedFolder(const std::string& native) {
    // The search starts past the leading slash, so /a/b creates /a and then /a/b; the pass that
    // finds no further slash takes the whole path and ends the loop.
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string folder = slash == std::string::npos ? native : native.substr(0, slash);
        const std::string win = platform::fs::NativeToWindows(folder);
        // A failed _mkdir is accepted when the path already exists, as the upper folders mostly
        // do.
        if (_mkdir(win.c_str()) != 0 && _access(win.c_str(), 0) != 0) return false;
        if (slash == std::string::npos) return true;
    }
}

bool WriteSeedFile(const std::string& native, const char* szName, const std::string& bytes) {
    const std::string path = platform::fs::NativeToWindows(native + "/" + szName);
    FILE* f = kv_fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first, so the file is closed even after a short write, and a failed last flush
    // counts too.
    return std::fclose(f) == 0 && bOk;
}

int RunSeedWriter(int argc, char** argv, const char* szProgram,
                  const std::function<bool(std::vector<CSeedFile>&)>& makeSeeds) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: %s <absolute folder>\n", szProgram);
        return 2;
    }
    const std::string folder = argv[1];
    if (!MakeSeedFolder(folder)) {
        std::fprintf(stderr, "%s: cannot create %s\n", szProgram, folder.c_str());
        return 1;
    }
    std::vector<CSeedFile> seeds;
    if (!makeSeeds(seeds)) {
        std::fprintf(stderr, "%s: cannot make the seeds\n", szProgram);
        return 1;
    }
    for (const CSeedFile& seed : seeds) {
        if (!WriteSeedFile(folder, seed.strName.c_str(), seed.bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", szProgram, seed.strName.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace platform::testing
