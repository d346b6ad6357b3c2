#pragma once
// "Deco.dat": the map's decoration kinds (grass, small plants), each a mesh repeated over the
// terrain where its density bitmap says; and their brightness from the level's light once the
// scene tree exists. Loading thread.
#include "game/world/MapFileSyntax.h"

#include <cstdint>

// Appends one CDecoration per Density line to g_Decorations (mesh "<name>.dmf" and bitmap
// "<name>.bmp" relative to the Maps folder), then loads their textures with the Texture folder
// current, which stays current. 1; 0 when the file is missing.
[[nodiscard]] int16_t ReadDecoration();
// Gives every decoration sample its brightness: lit by the level's light where a ray toward the
// light hits nothing in the scene tree, the ambient value in shadow. 0 without decorations, 1.
int16_t CalcDecorationColor();

// The most instances one density sample may carry; a larger "Decoration.Density" makes no kind.
inline constexpr int kMaxDecorationDensity = 256;
