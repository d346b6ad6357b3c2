#pragma once
// Pseudo-random numbers from the ISAAC generator, seeded once from the millisecond clock.
// One global generator; main thread only.
#include <cstdint>

// The next result. The first call seeds every word of the seed with timeGetTime().
[[nodiscard]] uint32_t IsaacRandom();
// A value from nLo to nHi inclusive (swapped when nLo > nHi). Over the whole 32-bit range, where
// the span does not fit in 32 bits, the result of IsaacRandom is returned as it is.
[[nodiscard]] int RandomRange(int nLo, int nHi);
// Makes the next IsaacRandom call seed the generator again.
void ResetIsaacRandomForTests();
