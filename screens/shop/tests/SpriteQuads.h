#pragma once
// The quads a screen drew on the recording device, read back from the call log: each one's
// top-left corner and size on screen (the half-pixel shift taken off), its atlas corner in texels
// of a 512 x 512 atlas, and its colour.
#include <kv/d3d8/CallLog.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace shop_test {

struct CQuad {
    float x, y, w, h, u, v;
    DWORD argb;
};

// The four-vertex pre-transformed draws logged from draw nFirst on.
inline std::vector<CQuad> QuadsSince(const platform::d3d::CCallLog& log, std::size_t nFirst) {
    std::vector<CQuad> out;
    for (std::size_t k = nFirst; k < log.DrawCount(); ++k) {
        const platform::d3d::CDrawRecord& d = log.Draw(k);
        if (d.nVertices != 4 || d.nStride < 28 || d.upVertices.size() < 4 * d.nStride) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f;
        DWORD argb = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            float c[2], t[2];
            std::memcpy(c, d.upVertices.data() + i * d.nStride, 8);
            std::memcpy(&argb, d.upVertices.data() + i * d.nStride + 16, 4);
            std::memcpy(t, d.upVertices.data() + i * d.nStride + 20, 8);
            x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]), x1 = std::max(x1, c[0]), y1 = std::max(y1, c[1]);
            u0 = std::min(u0, t[0]), v0 = std::min(v0, t[1]);
        }
        out.push_back({x0 + 0.5f, y0 + 0.5f, x1 - x0, y1 - y0, u0 * 512.0f, v0 * 512.0f, argb});
    }
    return out;
}

// The first quad at exactly this place and size, or null.
inline const CQuad* FindQuad(const std::vector<CQuad>& quads, float x, float y, float w, float h) {
    for (const CQuad& q : quads)
        if (q.x == x && q.y == y && q.w == w && q.h == h) return &q;
    return nullptr;
}

}  // namespace shop_test
