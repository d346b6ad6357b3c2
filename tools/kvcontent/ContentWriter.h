#pragma once
// kvcontent: writes the generated installation into a folder.
//   kvcontent DIR
//   kvcontent --seeds ROLE[,ROLE...] DIR
//   kvcontent --patch-set DIR   (ContentPatchSet.h)
// DIR is a native path; missing folders are created, the generator's files are replaced, and
// nothing else in DIR is touched or deleted. --seeds writes only the files of the named roles
// (ContentTree.h: "Wave", "ShaderFile", ...), each loose as its reader takes it, packed or not in
// the installation: the seeds of a fuzz target that reads that kind of file.
#include <string>
#include <vector>

#include "tools/kvcontent/ContentTree.h"

namespace kvcontent {

// Writes every row of BuildContentTree below strWinRoot (a Windows path, absolute or relative to
// the calling thread's folder) and creates every data folder. Packs are written from staged
// copies in strWinRoot\~kvcontent.tmp, which is removed again. Returns true only when the whole
// tree was written; otherwise false with strError naming the path and the system's reason (the
// files written before the failure stay, the failing one is deleted). The same tree gives the
// same bytes on every run: no clock, no random numbers, a fixed order and fixed compression.
// nFiles, when given, receives the number of files written (packs count once).
[[nodiscard]] bool WriteContentTree(const std::string& strWinRoot, std::string& strError,
                                    int* pnFiles = nullptr);

// Writes the bytes of every row of the given roles below strWinDir, as <folder>\<name> (the path
// the installation gives the file, or would give a packed entry once extracted). False with
// strError as WriteContentTree. nFiles, when given, receives the number of files written.
[[nodiscard]] bool WriteContentSeeds(const std::string& strWinDir, const std::vector<EContentRole>& roles,
                                     std::string& strError, int* pnFiles = nullptr);

// Runs kvcontent on its arguments (the program name excluded); the report goes to out, errors to
// err. Returns the exit status: 0 done, 1 failed, 2 bad command line.
int Run(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace kvcontent
