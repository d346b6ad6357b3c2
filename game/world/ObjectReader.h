#pragma once
// "StaticObject.dat": the map's fixed scenery. Each object names a standard mesh or a tree; a
// model is loaded once per stored name and shared. After the file: the control device of game
// mode 4, the bomb sites and the soldiers' skin letters of the channel and game mode, the light
// maps, and the one shared buffer all static geometry is lit and copied into. Loading thread,
// with the Maps folder current; returns with it current again.
#include <cstdint>

// 1 on success (also without objects: then no renderer is made); -1 when the file is missing or
// fails its check (group 5), or when a model file is missing or fails its check (group 6, a box
// names the file), leaving the objects placed so far in their containers.
[[nodiscard]] int16_t ReadObject();

// The control device, bomb sites and skin letters, the light maps and the shared geometry, as
// ReadObject does them after the file (tests run them on containers they fill themselves). 1.
int16_t PrepareStaticObjects();
