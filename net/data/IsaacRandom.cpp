/*
 * Deals out the 32-bit words of one shared ISAAC generator, made in blocks of 256. IsaacRandom
 * seeds it on first use and calls for a new block when the last one is used up; RandomRange folds
 * one word into a range.
 */
#include "net/data/IsaacRandom.h"

#include <kv/win32/Time.h>

namespace {

constexpr int kWords = 256;

struct IsaacContext {
    uint32_t nCount = 0;
    uint32_t results[kWords] = {};
    uint32_t memory[kWords] = {};
    uint32_t a = 0, b = 0, c = 0;
    bool bSeeded = false;
};

// The generator every caller shares; main thread only.
IsaacContext s_isaac;

void Generate(IsaacContext& ctx) {
    ctx.c += 1;
    ctx.b += ctx.c;
    for (int i = 0; i < kWords; ++i) {
        // Kept aside because memory[i] is overwritten below, while the new b still needs the old
        // word.
        const uint32_t x = ctx.memory[i];
        switch (i & 3) {
            case 0:
                ctx.a ^= ctx.a << 13;
                break;
            case 1:
                ctx.a ^= ctx.a >> 6;
                break;
            case 2:
                ctx.a ^= ctx.a << 2;
                break;
            case 3:
                ctx.a ^= ctx.a >> 16;
                break;
        }
        // The partner word lies half the table away and wraps round: for i = 200 it is word 72.
        ctx.a = ctx.memory[(i + 128) & 255] + ctx.a;
        const uint32_t y = ctx.memory[(x >> 2) & 255] + ctx.a + ctx.b;
        ctx.memory[i] = y;
        ctx.b = ctx.memory[(y >> 10) & 255] + x;
        ctx.results[i] = ctx.b;
    }
}

void Mix(uint32_t (&v)[8]) {
    uint32_t& a = v[0];
    uint32_t& b = v[1];
    uint32_t& c = v[2];
    uint32_t& d = v[3];
    uint32_t& e = v[4];
    uint32_t& f = v[5];
    uint32_t& g = v[6];
    uint32_t& h = v[7];
    a ^= b << 11;
    d += a;
    b += c;
    b ^= c >> 2;
    e += b;
    c += d;
    c ^= d << 8;
    f += c;
    d += e;
    d ^= e >> 16;
    g += d;
    e += f;
    e ^= f << 10;
    h += e;
    f += g;
    f ^= g >> 4;
    a += f;
    g += h;
    g ^= h << 8;
    b += g;
    h += a;
    h ^= a >> 9;
    c += h;
    a += b;
}

// The standard start: golden-ratio words mixed four times, two passes over the seed (the
// result array), then one block of results.
void Seed(IsaacContext& ctx) {
    ctx.a = ctx.b = ctx.c = 0;
    uint32_t v[8];
    for (uint32_t& w : v) w = 0x9e3779b9u;
    for (int i = 0; i < 4; ++i) Mix(v);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass runs over the memory just filled, so that late seed words also affect
        // the early ones.
        const uint32_t* src = pass == 0 ? ctx.results : ctx.memory;
        for (int i = 0; i < kWords; i += 8) {
            for (int k = 0; k < 8; ++k) v[k] += src[i + k];
            Mix(v);
            for (int k = 0; k < 8; ++k) ctx.memory[i + k] = v[k];
        }
    }
    Generate(ctx);
    ctx.nCount = kWords;
}

}  // namespace

uint32_t IsaacRandom() {
    IsaacContext& ctx = s_isaac;
    if (!ctx.bSeeded) {
        const uint32_t nNow = timeGetTime();
        // One clock value fills the whole seed, so it alone fixes the sequence.
        for (uint32_t& w : ctx.results) w = nNow;
        Seed(ctx);
        ctx.bSeeded = true;
    }
    if (ctx.nCount == 0) {
        Generate(ctx);
        ctx.nCount = kWords;
    }
    // Words leave from index 255 down to 0.
    return ctx.results[--ctx.nCount];
}

// Both ends are included, and they may come in either order.
int RandomRange(int nLo, int nHi) {
    if (nLo > nHi) {
        const int t = nLo;
        nLo = nHi;
        nHi = t;
    }
    // Unsigned arithmetic avoids signed overflow: -5 to 5 gives 11, and the full int range wraps
    // to 0, which must not reach the modulo.
    const uint32_t nSpan = static_cast<uint32_t>(nHi) - static_cast<uint32_t>(nLo) + 1u;
    if (nSpan == 0) return static_cast<int>(IsaacRandom());  // the whole range: any value fits
    return static_cast<int>(static_cast<uint32_t>(nLo) + IsaacRandom() % nSpan);
}

void ResetIsaacRandomForTests() {
    s_isaac = IsaacContext{};
}
