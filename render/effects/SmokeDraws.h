#pragma once
// The two random draws of the smoke effects, from the calling thread's kv_rand sequence (seeded
// by the tests): R uniform in [0, 1] and S = R - 0.5. Every call is a fresh draw.
#include <kv/crt/Rand.h>

[[nodiscard]] inline float SmokeR() {
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX);
}
[[nodiscard]] inline float SmokeS() {
    return SmokeR() - 0.5f;
}
