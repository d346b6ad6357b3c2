#pragma once
// The weapon attachment table of a soldier model: per weapon model number (0..99) the link index
// of the muzzle-flash point (word 0) and of the shell-ejection point (word 1); words 2 and 3 are
// not filled by the models. Entries without a named link stay -1.
#include <cstdint>

class CCharMesh;

constexpr int kWeaponLinkEntries = 100;
using WeaponLinkTable = std::int16_t[kWeaponLinkEntries][4];

// Sets every word of every entry to -1, then looks the named links up in the mesh (a missing link
// gives -1; without a mesh every entry stays -1). The first-person model names other links for
// weapons 3, 16, 17 and 57.
void FillWeaponLinks(const CCharMesh* pMesh, bool bFirstPerson, WeaponLinkTable& table);
