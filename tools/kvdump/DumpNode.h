#pragma once
// "kvdump node FILE": mesh nodes as the mesh classes hold them.
#include <cstdio>

class CMeshNode;

namespace kvdump {

// A ".ase" export gives one node per object, built as the loaders build them (welded, channels
// split, strips made; the object's material with flags 0); any other file is read as one stored
// node from its start. Per node: name and parent, counts, channels and draw vertices, a skin
// summary, each material group with the material it is drawn with and its primitive groups, the
// material tree with its nine states and options, and the level-of-detail list. FILE is a Windows
// path relative to the current folder or a native absolute path. Returns 0, or 1 with a line on
// stderr when the file cannot be read or a node cannot be made from it.
int DumpNode(const char* szPath, FILE* pOut);
// One node as "kvdump node" prints it, for the dumps of files that hold nodes.
void DumpMeshNode(const CMeshNode& node, FILE* pOut);

}  // namespace kvdump
