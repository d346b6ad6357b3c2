#pragma once
// "kvdump ase FILE": what the export reader makes of a ".ase" file.
#include <cstdio>

namespace kvdump {

// The scene length, the materials with their bitmaps, AB/AT flags and sub-materials, the objects
// (name, parent, vertex, face and group counts, material reference, alpha flag) and per node the
// key counts and the values sampled at 0, half and full length. FILE is a Windows path relative
// to the current folder (a data-folder name works) or a native absolute path. Returns 0, or 1
// with a line on stderr when the file cannot be read or is refused.
int DumpAse(const char* szPath, FILE* pOut);

}  // namespace kvdump
