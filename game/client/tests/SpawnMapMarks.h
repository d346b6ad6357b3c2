#pragma once
// The spawn map a round opens with, as a player knows it on a 1024 x 768 frame: the level's overview
// in the panel beside the equipment's slots, its compass letters and grid lines, the panel's steel
// edge and the green SPAWN button below the map; and the places a player clicks on it.
#include "game/client/tests/FramePixels.h"

namespace client_test {

// The own side's first mark for team A (blue, south of the middle) and for team B (red, north of
// it), and the spawn button's middle.
constexpr int kSpawnMapMarkAX = 728, kSpawnMapMarkAY = 442;
constexpr int kSpawnMapMarkBX = 728, kSpawnMapMarkBY = 330;
constexpr int kSpawnMapButtonX = 480 + 444, kSpawnMapButtonY = 55 + 623;

// The overview's grass fills the map's place while the equipment's slots beside it show none (not
// the loading picture's green, nor the world's grass, which leaves no slots there).
[[nodiscard]] bool SpawnMapGrass(const CFramePixels& f);

// The spawn map by all its own marks (never the world's grass alone).
[[nodiscard]] bool SpawnMapShown(const CFramePixels& f);

}  // namespace client_test
