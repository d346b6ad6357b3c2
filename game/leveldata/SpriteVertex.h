#pragma once
// One vertex of the lights' glow sprites: position, colour (0xAARRGGBB) and texture coordinates.
#include <cstdint>

struct SpriteVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t color = 0;
    float u = 0.0f, v = 0.0f;
};
