#pragma once
// kvpack: makes ".fpk" packs from a folder and lists them.
//   kvpack [--block-size N] <folder> <out.fpk>   packs every file under folder, sorted by name
//   kvpack --list <pack>                         prints the block size and the directory
//   kvpack --help                                prints the usage
// Symbolic links in the folder are skipped with a warning: a pack holds only what lies inside it.
// Paths are native (this is a developer's tool); entry names are stored relative to the folder,
// with backslashes.
#include <string>
#include <vector>

namespace kvpack {

// Runs kvpack on its arguments (the program name excluded). Normal output is appended to out,
// messages to err. Returns the exit status: 0 done, 1 failed, 2 bad command line.
int Run(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace kvpack
