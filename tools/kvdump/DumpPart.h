#pragma once
// "kvdump pkf FILE" and "kvdump prf FILE": part meshes and prefabs as their readers hold them.
#include <cstdio>

namespace kvdump {

// The loaded part mesh: its name, bones with parents, drawable nodes (skinned or on their bone,
// counts, levels of detail and the seat groups the name joins), shadow nodes, the animation with
// its play mode, length, animated bones and event times, and the segment-test tree's triangle
// count. FILE is a Windows path relative to the current folder or a native absolute path. 0, or 1
// with a line on stderr when the file cannot be opened or is refused.
int DumpPkf(const char* szPath, FILE* pOut);
// The loaded prefab: nodes (skinned or on their bone, counts, material), bones with parents and
// the keys of their controllers, the bounding sphere and the clock. 0, or 1 as above.
int DumpPrf(const char* szPath, FILE* pOut);

}  // namespace kvdump
