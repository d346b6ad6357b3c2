#pragma once
// "kvdump smf FILE" and "kvdump tmf FILE": standard and tree meshes as the static mesh classes
// hold them.
#include <cstdio>

namespace kvdump {

// Per mesh: name, kind (and fileValue), every node as "kvdump node" prints it (the levels of
// detail, or the solid and pass-through lists), the hulls with their kinds and plane counts, the
// box, the helpers, the adjacency face count, and the ids of the triangles the segment-test tree
// holds when built with flags 0 (the "r" and "f" faces left out). FILE is a Windows path
// relative to the current folder or a native absolute path. Returns 0, or 1 with a line on
// stderr when the file cannot be opened or the mesh refuses it.
int DumpSmf(const char* szPath, FILE* pOut);
int DumpTmf(const char* szPath, FILE* pOut);

}  // namespace kvdump
