/*
 * Turns a weapon record and its item code into the numbers used for firing. The field picked for
 * each value must be the one ApplyBlock4 fills from the line that FiringValueLine names, so the
 * three change together.
 */
#include "game/tables/FiringValues.h"

#include "game/tables/ItemData.h"

namespace {

constexpr int kShotgunPellets = 7;
constexpr int kMaxSubTypeDigits = 4;

}  // namespace

float GetFiringValue(const ItemWeaponData& w, EFiringValue value) {
    switch (value) {
        case EFiringValue::SpreadGrowth:
            return static_cast<float>(w.Params[0]);
        case EFiringValue::Range:
            return static_cast<float>(w.Params2[0]);
        case EFiringValue::Gravity:
            return static_cast<float>(w.Params2[1]);
        case EFiringValue::Recoil:
            return w.Factors[0];
        case EFiringValue::Accuracy:
            return w.Factors[1];
        case EFiringValue::KickRecovery:
            return w.Factors[2];
        case EFiringValue::Speed:
            return static_cast<float>(w.Params3[0]);
        case EFiringValue::SpinUpLimit:
            return w.Factors2[4];
    }
    return 0.0f;
}

char WeaponTypeLetter(const ItemData& item) {
    return item.Code[0] != '\0' ? item.Code[1] : '\0';
}

int WeaponSubType(const ItemData& item) {
    if (item.Code[0] == '\0' || item.Code[1] == '\0') return 0;
    int nValue = 0;
    // Stops at the first non-digit, the NUL included: "CA12B" gives 12, and four digits reach 9999
    // at most.
    for (int i = 2; i < 2 + kMaxSubTypeDigits && item.Code[i] >= '0' && item.Code[i] <= '9'; ++i)
        nValue = nValue * 10 + (item.Code[i] - '0');
    return nValue;
}

int WeaponPelletCount(const ItemData& item) {
    return WeaponTypeLetter(item) == 'I' ? kShotgunPellets : 1;
}
