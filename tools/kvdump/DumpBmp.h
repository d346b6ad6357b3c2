#pragma once
// "kvdump bmp FILE": a density bitmap as the decoration reader takes it.
#include <cstdio>

namespace kvdump {

// Prints the header fields the reader takes (magic, pixel offset, header size, width, height,
// bits a pixel, compression, image size, file size), then "accepted" with the image's size and
// bit depth or "refused: <reason>". FILE is a Windows path relative to the current folder or a
// native absolute path. Returns 0 when accepted, 1 when refused or unreadable.
int DumpBmp(const char* szPath, FILE* pOut);

}  // namespace kvdump
