// Writes the seeds of fuzz_patch_line (plain and keyed files of the line reader's tests) into the
// folder given on the command line. Byte 0 of each seed is the key.
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(
        argc, argv, "fuzz_patch_line_seeds", [](std::vector<platform::testing::CSeedFile>& seeds) {
            const std::string plain(1, '\0');
            const auto keyed = [](const std::string& text, uint8_t byKey) {
                return std::string(1, static_cast<char>(byKey)) + formats::EncipherKeyedText(text, byKey);
            };
            seeds = {
                {"blank_runs", plain + "a \t\v\f\r b\n\t\tFormat\t=\t1\r\n"},
                {"comments", plain + "*note\n\t*indented\nvalue\n*last"},
                {"empty_lines", plain + "a\n\n \t\r\nb"},
                {"line_4095", plain + std::string(4095, 'L') + "\nx\n"},
                {"line_4096", plain + std::string(4096, 'L') + "\n"},
                {"fields", plain + std::string(600, 'x') + "=v\n" + std::string(51, '=') + "\n"},
                {"keyed", keyed("*c\na\t\tb\r\nlast", 0x6B)},
                {"keyed_broken", keyed("ab", 0x6B) + "zz4"},
            };
            return true;
        });
}
