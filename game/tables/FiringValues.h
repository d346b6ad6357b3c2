#pragma once
// The values the firing code reads of a hand weapon's item row, each with the line of the row's
// weapon block (block 4) it is written on, so that the client's reader and the content generator
// name every value in one place. The type letter, the sub-type and the pellet count come from the
// item code. Any thread.
struct ItemData;
struct ItemWeaponData;

enum class EFiringValue {
    SpreadGrowth,  // int16: how fast the crosshair opens while moving, x 0.1 (crosshair pass)
    Range,         // int16: divided by the speed gives a shot's life in seconds
    Gravity,       // int16: x 0.001 gives a shot's gravity factor
    Recoil,        // float: spread growth, view kick and camera shake of a shot
    Accuracy,      // float: per cent; 100 gives the smallest spread
    KickRecovery,  // float: degrees per second at which the view kick returns
    Speed,         // int16: units per second of a shot
    SpinUpLimit,   // float: the spin-up level a rotary gun needs before it fires
};
inline constexpr int kFiringValueCount = 8;

// The line of the weapon block that holds the value.
[[nodiscard]] constexpr int FiringValueLine(EFiringValue value) {
    switch (value) {
        case EFiringValue::SpreadGrowth:
            return 0;
        case EFiringValue::Range:
            return 5;
        case EFiringValue::Gravity:
            return 6;
        case EFiringValue::Recoil:
            return 7;
        case EFiringValue::Accuracy:
            return 8;
        case EFiringValue::KickRecovery:
            return 9;
        case EFiringValue::Speed:
            return 10;
        case EFiringValue::SpinUpLimit:
            return 16;
    }
    return -1;
}
// The value as read into the weapon part (whole numbers converted exactly).
[[nodiscard]] float GetFiringValue(const ItemWeaponData& weapon, EFiringValue value);

[[nodiscard]] inline float WeaponRange(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::Range);
}
[[nodiscard]] inline float WeaponGravity(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::Gravity);
}
[[nodiscard]] inline float WeaponRecoil(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::Recoil);
}
[[nodiscard]] inline float WeaponAccuracy(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::Accuracy);
}
[[nodiscard]] inline float WeaponKickRecovery(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::KickRecovery);
}
[[nodiscard]] inline float WeaponSpeed(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::Speed);
}
[[nodiscard]] inline float WeaponSpinUpLimit(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::SpinUpLimit);
}
[[nodiscard]] inline float WeaponSpreadGrowth(const ItemWeaponData& w) {
    return GetFiringValue(w, EFiringValue::SpreadGrowth);
}

// The weapon-type letter: the code's second character ('\0' for a shorter code).
[[nodiscard]] char WeaponTypeLetter(const ItemData& item);
// The sub-type: the decimal digits from the code's third character on, read as a number (0 when
// there are none; at most four digits are read).
[[nodiscard]] int WeaponSubType(const ItemData& item);
// Shots one trigger pull makes: 7 for a shotgun (letter I), 1 for every other weapon.
[[nodiscard]] int WeaponPelletCount(const ItemData& item);
