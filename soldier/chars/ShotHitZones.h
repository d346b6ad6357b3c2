#pragma once
// The two bone tables of a soldier hit: the hit zone a struck bone gives the soldier's flinch and
// the damage class the hit's report carries. Pure look-ups; any thread.
struct ItemData;
struct ShotEvent;

// The zone (0..12) of a bone name, compared exactly (case matters): 0 head and neck, 1 the trunk
// and every name the table does not list, 2 the upper spine, 3..8 the arms left and right, 9..12
// the legs.
[[nodiscard]] int GetBoneHitZone(const char* szBone);
// The damage class (0 head, 1 trunk, 2 limbs, 3 a close-combat blow on the upper body or left
// arm) of a bone name, compared without regard to case. Hand weapons (shot kind 1) of code "DG01"
// give 3 on the upper spine, the clavicles and the left arm; every other weapon gives 1 there on
// the trunk bones and 2 on the arm bones. A null name counts as an unlisted one (2).
[[nodiscard]] int GetHitDamageClass(const char* szBone, const ShotEvent& shot, const ItemData* pWeapon);
