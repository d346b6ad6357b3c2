#pragma once
// The effects' random draws from the calling thread's kv_rand: R uniform in [0, 1] (rnd / 32767),
// S = R - 0.5, and a scatter vector of three S. Each call is a new draw.
#include <kv/crt/Rand.h>

#include "engine/math/Vector3.h"

inline float EffectR() {
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX);
}
inline float EffectS() {
    return EffectR() - 0.5f;
}
// (S, S, S), drawn x first.
inline CVector3 EffectScatter() {
    const float x = EffectS();
    const float y = EffectS();
    return CVector3(x, y, EffectS());
}
