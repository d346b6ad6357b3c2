#pragma once
// What every fuzz seed writer does with its output folder: make it, then write one file per seed.
#include <string>

namespace platform::testing {

// Creates the absolute native folder and every missing parent. False when one cannot be made.
[[nodiscard]] bool MakeSeedFolder(const std::string& native);
// Writes bytes as folder/szName (native folder). False when the file cannot be written whole.
[[nodiscard]] bool WriteSeedFile(const std::string& native, const char* szName, const std::string& bytes);

}  // namespace platform::testing
