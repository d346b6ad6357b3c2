// Writes the seed corpus of fuzz_zip_entry_path: the entry names of the extraction tests with a
// file's and a folder's attributes, each with and without the full path, and plain names at the
// edge of the longest path.
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(
        argc, argv, "fuzz_zip_entry_path_seeds", [](std::vector<platform::testing::CSeedFile>& seeds) {
            const std::string names[] = {"a\\b\\c.txt", "a/b/c.txt", "\\x\\y.dat", "C:\\x\\y.dat",
                                         "..\\..\\evil", "a\\..\\..\\evil", "..", ".", "\\..\\x", "C:..\\x",
                                         "\\\\\\", "dir\\", "dir\\..\\", "Data\\new.dat",
                                         std::string(2000, 'n'),
                                         // Plain names at the edge of the longest path below the
                                         // fuzz target's folder: the last that fits, the first that
                                         // does not.
                                         std::string(243, 'n'), std::string(244, 'n')};
            int nRow = 0;
            for (const std::string& name : names) {
                for (const char cFlags : {'\x01', '\x00'}) {
                    const std::string attributes =
                        nRow % 2 ? std::string("\x10\0\0\0", 4) : std::string("\x20\0\0\0", 4);
                    seeds.push_back({"name-" + std::to_string(nRow++) + ".bin", attributes + cFlags + name});
                }
            }
            return true;
        });
}
