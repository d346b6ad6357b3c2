#pragma once
// Writes ".fpk" packs: the header, each file's blocks through CPackFile::saveFileBody, the
// directory and its size. kvpack, the content generator, tests and fuzz seeds all write packs here.
#include "engine/file/Error.h"

#include <string>
#include <vector>

namespace formats {

struct PackSource {
    std::string sourcePath;  // Windows path of the file to pack (relative to the thread's directory)
    std::string entryName;   // name stored in the directory, with backslashes: "Shader\Water.vsh"
};

// Block size of new packs. Every reader allows a block's zlib stream its raw length + 12 bytes.
// zlib (level 9) keeps up to 16383 input bytes in one deflate block, so incompressible data
// grows by at most 11 bytes; at 16384 the last byte spills into a second block and some data
// grows by 13, which the writer could not store.
constexpr int kDefaultPackBlockSize = 8192;
constexpr int kMaxPackBlockSize = 16383;

// Writes the files in the order given to szPackPath (a Windows path), replacing it. Refuses a
// block size outside 1..kMaxPackBlockSize, an empty entry name or one of more than 253 characters
// (or holding a line feed), and a source path of more than 254. On failure the partial pack is
// deleted and the result names the reason.
[[nodiscard]] CError WritePack(const char* szPackPath, const std::vector<PackSource>& files,
                               int nBlockSize = kDefaultPackBlockSize);

}  // namespace formats
