#pragma once
// "kvdump chf FILE" and "kvdump cvf FILE": character meshes and hit-volume files as the character
// mesh holds them.
#include <cstdio>

namespace kvdump {

// The loaded mesh: channel count, bones with channel and parent, nodes (skinned or on their bone,
// counts), motions with play mode, length, speed, animated bones and event times, links with their
// bones, morph slots, the bounding sphere and each bone's default hit box. FILE is a Windows path
// relative to the current folder or a native absolute path. 0, or 1 with a line on stderr when the
// file cannot be opened or is refused.
int DumpChf(const char* szPath, FILE* pOut);
// The entries of a hit-volume file: bone name, box centre and half extents. 0, or 1 with a line on
// stderr when the file cannot be opened or is short.
int DumpCvf(const char* szPath, FILE* pOut);

}  // namespace kvdump
