#pragma once
// What the map list builder asks of the training screen above it: the screen keeps its own copy
// of every map name, in the map list's order, so that its index is an index of g_MapList. The
// screen defines it; the builder's tests link a recording fake. Main thread only.

namespace LobbyScreens {

// The training screen's list of map names gains a copy of the name (cut at 127 bytes); the map
// list builder calls it once per map. Nothing before the screen exists.
void AddTrainingMapName(const char* szName);

}  // namespace LobbyScreens
