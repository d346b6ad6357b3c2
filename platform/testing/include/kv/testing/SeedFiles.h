#pragma once
// What every fuzz seed writer does with its output folder: make it, then write one file per seed.
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

// Creates the absolute native folder and every missing parent. False when one cannot be made.
[[nodiscard]] bool MakeSeedFolder(const std::string& native);
// Writes bytes as folder/szName (native folder). False when the file cannot be written whole.
[[nodiscard]] bool WriteSeedFile(const std::string& native, const char* szName, const std::string& bytes);

struct CSeedFile {
    std::string strName;
    std::string bytes;
};

// The whole of a seed writer's main: the one argument must be an absolute folder (otherwise it
// prints "usage: <program> <absolute folder>" and returns 2); the folder is made, makeSeeds fills
// the list and every seed is written. Returns 1, saying what failed, when the folder cannot be
// made, makeSeeds returns false or a file cannot be written whole; 0 when all are written.
[[nodiscard]] int RunSeedWriter(int argc, char** argv, const char* szProgram,
                                const std::function<bool(std::vector<CSeedFile>&)>& makeSeeds);

}  // namespace platform::testing
