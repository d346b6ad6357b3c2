#pragma once
// The mesh nodes that make up each weapon (numbers 0..64) on the first-person and on the
// third-person model. Weapon numbers without nodes have empty rows.

constexpr int kWeaponNodeRows = 65;
constexpr int kWeaponNodesMax = 13;  // the longest row, plus room for its end

struct WeaponNodeRow {
    const char* firstPerson[kWeaponNodesMax];  // null-terminated when shorter
    const char* thirdPerson[kWeaponNodesMax];
};

// The row of a weapon number; null outside 0..64.
[[nodiscard]] const WeaponNodeRow* GetWeaponNodeRow(int nWeapon);
// True when the row names at least one node on either model.
[[nodiscard]] bool HasWeaponNodes(const WeaponNodeRow& row);
