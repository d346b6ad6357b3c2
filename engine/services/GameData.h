#pragma once
// The level's objects and their release at map unload, as far as the debug console's "/map"
// command uses them. The game defines this; tests link a recording stand-in. Main thread only.

// Releases and deletes everything the last map loaded (decorations, static objects, meshes,
// terrain and its copies, environment maps).
void ClearGameData();
