#pragma once
// A static-world item whose box touches one collision shape of a unit part: the item's kind and
// its position in the scene tree's item list. The physics glue refills the lists before every
// fixed step; the world collides the shape with the listed items.
#include <cstdint>

struct NearSceneItem {
    std::int32_t kind = 0;   // 0 standard mesh, 1 tree mesh, 2 terrain cell
    std::int32_t index = 0;  // into the scene tree's item list
};
