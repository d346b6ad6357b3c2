#pragma once
// A recording stand-in of the firing call the per-soldier update makes (soldier/chars/CharUpdate.h,
// defined alone in FireWeapon.cpp): the update tests see which events fire without the firing
// code's effects. Linked as objects, so that it takes the real call's place. Main thread only.
#include <string>
#include <vector>

namespace char_calls_fake {

struct State {
    // "FireWeapon <slot> <variant> <event> <remote>", in call order.
    std::vector<std::string> calls;
};

State& Get();
void Reset();

}  // namespace char_calls_fake
