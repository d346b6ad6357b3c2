#pragma once
// The pre-transformed vertex of everything drawn straight onto the screen (overlays, name tags,
// the damage feedback, the post-processing quads): screen position in pixels, depth, reciprocal
// w, colour (0xAARRGGBB) and texture coordinates, drawn with the vertex format
// XYZRHW|DIFFUSE|TEX1 (0x144), 28 bytes.
#include <cstdint>

inline constexpr std::uint32_t kScreenVertexFvf = 0x144;
inline constexpr int kScreenVertexStride = 28;

struct ScreenVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float rhw = 1.0f;
    std::uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;

    // Fills every field; returns this vertex.
    ScreenVertex& Set(float fX, float fY, float fZ, float fRhw, std::uint32_t dwColor, float fU, float fV);
    // Takes every field of source; returns this vertex.
    ScreenVertex& Copy(const ScreenVertex& source);
};
static_assert(sizeof(ScreenVertex) == kScreenVertexStride, "the screen vertex format has a stride of 28 bytes");
