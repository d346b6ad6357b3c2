// Runs a fuzz target's entry point over its seed corpus, so the corpus is an ordinary test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "corpus: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty vector's data() may be null; libFuzzer never passes null, so neither do we.
    static const uint8_t kEmpty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kEmpty : bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t nFiles = 0;
    bool bOk = true;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            // A generated seed folder is a link another test run may switch meanwhile: it is
            // followed once, so every file comes from the one folder it named then.
            if (std::filesystem::path real = std::filesystem::canonical(arg, ec); !ec) arg = std::move(real);
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                bOk = RunFile(f) && bOk;
                ++nFiles;
            }
        } else {
            bOk = RunFile(arg) && bOk;
            ++nFiles;
        }
    }
    if (nFiles == 0) {
        std::fprintf(stderr, "corpus: no seed files given\n");
        return 1;
    }
    std::printf("corpus: %zu seed files ran\n", nFiles);
    return bOk ? 0 : 1;
}
