#pragma once
// The four ratings the shop screens show for a weapon: the first four weapon values of
// "weapondata.bin", in its column order, each meant to lie within 0..100.
#include "game/tables/ItemData.h"

constexpr int kItemRatings = 4;
constexpr int kItemMaxRating = 100;

// Rating n (0 to kItemRatings - 1) of the item held to 0..100, so a bad row never draws a bar past
// its frame; 0 for any other n.
[[nodiscard]] inline int ItemRating(const ItemData& item, int n) {
    if (n < 0 || n >= kItemRatings) return 0;
    const int nValue = item.WeaponStats[n];
    return nValue < 0 ? 0 : (nValue > kItemMaxRating ? kItemMaxRating : nValue);
}
