#pragma once
// Recording stand-ins of the soldier operations the per-soldier update calls that the firing code,
// the soldier actions and the weapon-slot selection define (soldier/chars/CharUpdate.h). Delete
// each with its owner's landing. Main thread only.
#include <string>
#include <vector>

namespace char_calls_fake {

struct State {
    // "FireWeapon <slot> <variant> <event> <remote>", "SelectWeaponSlot <slot>", in call order.
    std::vector<std::string> calls;
    int nUsableSlot = -1;  // what FindUsableWeaponSlot answers
    int nShownSlot = -1;   // the slot IsLocalCharSlot answers true for
};

State& Get();
void Reset();

}  // namespace char_calls_fake
