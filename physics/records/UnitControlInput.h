#pragma once
// What the keyboard and mouse hand a unit in one frame: 20 bytes, passed by value to the unit's
// control operation as five 32-bit words (keys W, S, A, D; space; mouse x; mouse y; buttons).
#include <cstddef>
#include <cstdint>

struct UnitControlInput {
    std::uint8_t forward = 0;  // 1 while W is down
    std::uint8_t back = 0;     // S
    std::uint8_t left = 0;     // A
    std::uint8_t right = 0;    // D
    std::uint8_t jump = 0;     // space
    std::uint8_t pad1[3] = {};
    std::int32_t mouseX = 0;  // raw horizontal mouse delta of the frame
    std::int32_t mouseY = 0;  // raw vertical delta, negated with the vehicle invert option
    std::uint8_t fire1 = 0;   // left button held
    std::uint8_t fire2 = 0;   // right button held
    std::uint8_t pad2[2] = {};
};

static_assert(sizeof(UnitControlInput) == 20, "the control record is five 32-bit words");
static_assert(offsetof(UnitControlInput, jump) == 4 && offsetof(UnitControlInput, mouseX) == 8 &&
                  offsetof(UnitControlInput, mouseY) == 12 && offsetof(UnitControlInput, fire1) == 16 &&
                  offsetof(UnitControlInput, fire2) == 17,
              "field offsets of the control record");
