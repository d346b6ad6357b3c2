#pragma once
// The project's only random source: a 15-bit linear congruential generator whose sequence is fixed
// for a seed, so effects and tests repeat exactly. Each thread has its own state, seeded with 1
// until it calls kv_srand; one thread's draws never change another's sequence.

constexpr int KV_RAND_MAX = 32767;

// Next value in 0 ... KV_RAND_MAX. Seed 1 gives 41, 18467, 6334, 26500, 19169.
int kv_rand();
// Restarts the calling thread's sequence.
void kv_srand(unsigned int seed);
