#pragma once
// One vertex of the sprites: the lights' glow quads and every particle effect's geometry in the
// sprite pack. Position, colour (0xAARRGGBB) and texture coordinates, 24 bytes, drawn with the
// vertex format XYZ|DIFFUSE|TEX1 (0x142). A default vertex is opaque white at the origin.
#include <cstdint>

#include "engine/math/Vector3.h"

struct SpriteVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;

    // Fills every field; returns this vertex.
    SpriteVertex& Set(const CVector3& vPosition, std::uint32_t dwColor, float fU, float fV) {
        x = vPosition.x;
        y = vPosition.y;
        z = vPosition.z;
        color = dwColor;
        u = fU;
        v = fV;
        return *this;
    }
};
static_assert(sizeof(SpriteVertex) == 24, "the sprite vertex format has a stride of 24 bytes");
