#pragma once
// "kvdump fnt FILE": an interface font file as the font reader takes it.
#include <cstdio>

namespace kvdump {

// Prints the glyph count, the coverage size and, when the reader accepts the file, the maximum
// height and each glyph's code, width and height, then "accepted"; or "refused: <reason>". FILE
// is a Windows path relative to the current folder or a native absolute path. Returns 0 when
// accepted, 1 when refused or unreadable.
int DumpFnt(const char* szPath, FILE* pOut);

}  // namespace kvdump
