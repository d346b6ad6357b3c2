// The motion-id tables. Weapons 0, 2, 7, 23 and 33 carry the reference rows of the motion files
// as they are; every other weapon takes the row of the weapon family it animates like (the family
// table below), and the rows without a reference value (backward, left and right, the second and
// third fire variants, most prone rows) are ours, chosen from the same motion numbering as the
// demo character files: each family's first-person motions run still, idle fidget, crouched move,
// move, sprint, fire, reload, weapon change from its still motion on.
#include "soldier/chars/WeaponMotionTable.h"

namespace {

using WeaponMotion::MotionId;

constexpr int kFamilies = 5;  // animated like weapon 0, 2, 7, 23, 33

// Weapon number -> family. Weapon 4 of the game's item table is the built-in knife every branch
// carries: it strikes as the knife does, not as the pistols around it.
constexpr int kBuiltInKnife = 4;
constexpr int FamilyOf(int nWeapon) {
    if (nWeapon == 0 || nWeapon == kBuiltInKnife) return 0;
    if (nWeapon < 7) return 1;
    if (nWeapon < 23) return 2;
    if (nWeapon < 33) return 3;
    return 4;
}

// The first-person still motion of each family; the family's other first-person motions follow it.
constexpr int kFirstStill[kFamilies] = {99, 148, 2, 292, 213};
// Offsets from the still motion.
constexpr int kFpIdle = 1, kFpCrouchMove = 2, kFpMove = 3, kFpSprint = 4, kFpFire = 5, kFpReload = 6,
              kFpChange = 7;

struct FamilyRow {
    int third[kFamilies];  // third-person part per family
    int fpOffset;          // first-person part: the family's still motion + this, or none when negative
};

// [row][stance]; the row order is WeaponMotion::Row.
constexpr FamilyRow kRowTable[WeaponMotion::kRows][WeaponMotion::kStances] = {
    // still
    {{{230, 249, 238, 250, 255}, 0}, {{230, 249, 238, 250, 255}, 0}, {{106, 120, 111, 121, 127}, 0}},
    // forward
    {{{276, 274, 278, 289, 291}, kFpMove},
     {{301, 299, 304, 313, 315}, kFpCrouchMove},
     {{100, 100, 100, 100, 100}, kFpCrouchMove}},
    // backward
    {{{276, 274, 278, 289, 291}, kFpMove},
     {{301, 299, 304, 313, 315}, kFpCrouchMove},
     {{96, 96, 96, 96, 96}, kFpCrouchMove}},
    // left
    {{{276, 274, 278, 289, 291}, kFpMove},
     {{301, 299, 304, 313, 315}, kFpCrouchMove},
     {{102, 102, 102, 102, 102}, kFpCrouchMove}},
    // right
    {{{276, 274, 278, 289, 291}, kFpMove},
     {{301, 299, 304, 313, 315}, kFpCrouchMove},
     {{105, 105, 105, 105, 105}, kFpCrouchMove}},
    // idle fidget: first person only
    {{{0, 0, 0, 0, 0}, kFpIdle}, {{0, 0, 0, 0, 0}, kFpIdle}, {{0, 0, 0, 0, 0}, kFpIdle}},
    // fire variant 0
    {{{23, 48, 34, 52, 59}, kFpFire}, {{23, 48, 34, 52, 59}, kFpFire}, {{106, 120, 111, 121, 127}, kFpFire}},
    // fire variant 1
    {{{24, 49, 35, 53, 59}, kFpFire}, {{24, 49, 35, 53, 59}, kFpFire}, {{106, 120, 111, 121, 127}, kFpFire}},
    // fire variant 2
    {{{25, 50, 36, 54, 59}, kFpFire}, {{25, 50, 36, 54, 59}, kFpFire}, {{106, 120, 111, 121, 127}, kFpFire}},
    // weapon change
    {{{62, 61, 60, 60, 60}, kFpChange}, {{62, 61, 60, 60, 60}, kFpChange}, {{62, 61, 60, 60, 60}, kFpChange}},
    // reload: weapon 0's family does not reload
    {{{0, 256, 256, 256, 258}, kFpReload},
     {{0, 256, 256, 256, 258}, kFpReload},
     {{0, 131, 131, 131, 132}, kFpReload}},
};

constexpr int kSprintThird[kFamilies] = {137, 139, 141, 151, 153};

// Weapon 0 has its own first-person numbering beyond the fire motion: variants 1 and 2 follow it,
// the weapon change comes after them, and it has no reload.
constexpr int FirstPersonPart(int nFamily, int nOffset, WeaponMotion::Row row) {
    if (nFamily == 0) {
        if (row == WeaponMotion::Row::Reload) return 0;
        if (row == WeaponMotion::Row::Fire1) return 105;
        if (row == WeaponMotion::Row::Fire2) return 106;
        if (row == WeaponMotion::Row::WeaponChange) return 107;
    }
    return kFirstStill[nFamily] + nOffset;
}

constexpr int kGestureThird[WeaponMotion::kGestures] = {167, 168, 169, 170, 171, 172, 173, 174, 175, 166};
constexpr int kGestureUpperFirst[WeaponMotion::kGestures] = {44, 45, 45, 45, 44, 43, 44, 44, 44, 44};
constexpr int kGestureLowerFirst = 46;

// [situation][stance]; the order is WeaponMotion::Lower.
constexpr int kLowerTable[7][WeaponMotion::kStances] = {
    {320, 294, 64}, {322, 319, 101}, {323, 316, 128}, {270, 296, 100},
    {269, 295, 96}, {292, 317, 102}, {293, 318, 105},
};

constexpr bool ValidWeapon(int nWeapon) {
    return nWeapon >= 0 && nWeapon < WeaponMotion::kWeapons;
}

}  // namespace

namespace WeaponMotion {

std::int32_t Get(Row row, int nStance, int nWeapon) {
    if (!ValidWeapon(nWeapon) || nStance < 0 || nStance >= kStances) return 0;
    const int nFamily = FamilyOf(nWeapon);
    const FamilyRow& entry = kRowTable[static_cast<int>(row)][nStance];
    return MotionId(entry.third[nFamily], FirstPersonPart(nFamily, entry.fpOffset, row));
}

std::int32_t GetSprint(int nWeapon) {
    if (!ValidWeapon(nWeapon)) return 0;
    const int nFamily = FamilyOf(nWeapon);
    return MotionId(kSprintThird[nFamily], kFirstStill[nFamily] + kFpSprint);
}

std::int32_t GestureUpper(int nIndex) {
    if (nIndex < 0 || nIndex >= kGestures) return 0;
    return MotionId(kGestureThird[nIndex], kGestureUpperFirst[nIndex]);
}

std::int32_t GestureLower(int nIndex) {
    if (nIndex < 0 || nIndex >= kGestures) return 0;
    return MotionId(kGestureThird[nIndex], kGestureLowerFirst);
}

std::int32_t GetLower(Lower situation, int nStance) {
    if (nStance < 0 || nStance >= kStances) return 0;
    return kLowerTable[static_cast<int>(situation)][nStance];
}

}  // namespace WeaponMotion
