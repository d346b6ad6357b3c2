#include <kv/crt/Rand.h>

#include <cstdint>

namespace {
thread_local uint32_t t_nState = 1;  // each thread starts as if seeded with 1
}

int kv_rand() {
    t_nState = t_nState * 214013u + 2531011u;
    return static_cast<int>((t_nState >> 16) & 0x7FFFu);
}

void kv_srand(unsigned int seed) {
    t_nState = seed;
}
