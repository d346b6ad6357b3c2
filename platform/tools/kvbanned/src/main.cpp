// kvbanned ROOT: reports raw file, random-number and socket calls outside platform/.
#include <kv/tools/BannedCalls.h>

#include <cstdio>
#include <filesystem>

// Exit codes: 0 when nothing was found, 1 when there are findings, 2 when the arguments are wrong.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvbanned <source tree>\n");
        return 2;
    }
    std::error_code ec;
    // A wrong path could otherwise scan no files, find nothing and look like a pass. With ec, a
    // missing path gives false instead of an exception.
    if (!std::filesystem::is_regular_file(std::filesystem::path(argv[1]) / "CMakeLists.txt", ec)) {
        std::fprintf(stderr, "kvbanned: %s is not the project's source tree\n", argv[1]);
        return 2;
    }
    std::size_t nFiles = 0;
    const auto calls = platform::tools::ScanTree(argv[1], &nFiles);
    for (const auto& c : calls)
        std::printf("%s:%d: %s (%s)\n", c.file.c_str(), c.nLine, platform::tools::DescribeRule(c.rule),
                    c.what.c_str());
    std::printf("kvbanned: %zu sources checked, %zu banned calls\n", nFiles, calls.size());
    return calls.empty() ? 0 : 1;
}
