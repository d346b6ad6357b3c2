#pragma once
// The floor check. Every library stands on a floor, stated by kv_floor(N) in its folder's
// CMakeLists.txt. A library's sources and headers include, and the library links, only libraries
// on lower floors, or on its own floor without a cycle. The test code of a library (its tests/
// folder and the programs registered with kv_add_module_tests there) includes and links nothing
// above its library's floor, except that tests from floor kFirstFloorUsingTools up may use the
// developer tools (the content generator and its writers).
// The patch programs stand apart: a library below patcher/ (its tests too) includes and links only
// libraries below platform/ and patcher/, and no library outside patcher/, tools/, bench/ and fuzz/
// includes or links one below patcher/, whatever the floors say.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tools {

// The floor of tools/, bench/ and fuzz/: above every library of the product.
inline constexpr int kToolsFloor = 11;
// The lowest floor whose tests may write their fixtures with the tools: the start-up tables and
// the file codes the generator writes stand on floor 3.
inline constexpr int kFirstFloorUsingTools = 3;

struct FloorFolder {
    std::string path;               // relative to the source root, '/' separators, no trailing '/'
    int nFloor = -1;                // -1: the folder's CMakeLists.txt does not call kv_floor
    std::vector<std::string> libs;  // the library targets the folder defines
};

struct FloorLink {
    std::string from;  // a library, or for a test link the folder that registered the tests
    std::string to;    // the library linked
    bool bTest = false;
};

struct FloorManifest {
    std::vector<FloorFolder> folders;
    std::vector<FloorLink> links;
};

// Reads the manifest the configure step writes, one record per line, fields separated by tabs:
//   folder <path> <floor or -> <lib;lib...>
//   link <library> <library linked>
//   testlink <folder> <library linked>
// False, with the line named in error, for a line of another shape; out is then untouched.
[[nodiscard]] bool ParseFloorManifest(std::string_view text, FloorManifest& out, std::string& error);

// Reads every source and header below each folder of the manifest (a folder nested in another is
// its own library) and returns one line per fault, naming the file and line and both libraries;
// empty when every include and link points down. Includes that name no file of the tree (system
// and third-party headers) are not checked.
[[nodiscard]] std::vector<std::string> CheckFloors(const std::filesystem::path& root,
                                                   const FloorManifest& manifest);

}  // namespace platform::tools
