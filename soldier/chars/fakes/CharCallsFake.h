#pragma once
// A recording stand-in of the firing call the per-soldier update makes (soldier/chars/CharUpdate.h),
// which the firing code defines. Delete it when that lands. Main thread only.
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
