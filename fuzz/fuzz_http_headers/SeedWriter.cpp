// Writes the seeds of fuzz_http_headers: the header blocks of the collector's tests.
#include <kv/testing/HttpHeaderBlocks.h>
#include <kv/testing/SeedFiles.h>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_http_headers_seeds", [](auto& seeds) {
        for (const auto& block : platform::testing::HttpHeaderBlocks())
            seeds.push_back({block.szName, block.text});
        return true;
    });
}
