// The water shaders' constants that hold for every cell of a frame.
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "game/options/GameOption.h"
#include "render/water/Water.h"

namespace {

constexpr float kUnderWaterFogEnd = 750.0f;
constexpr float kWaterPi = 3.14159265f;

// The lowest world detail halves the fog distance and the next takes three quarters of it: a
// g_fFogFar of 1000 ends at 500, 750 or 1000.
float WaterFogEnd() {
    const float fDetail = g_Option.m_nWorldDetail == 0 ? 0.5f : g_Option.m_nWorldDetail == 1 ? 0.75f : 1.0f;
    return g_fFogFar * fDetail;
}

}  // namespace

void SetWaterShaderConstants(CRenderer* pRenderer, float fTime) {
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    // 0.4 radians per second, so the sine sent in c16 repeats about every 15.7 s.
    const float fAngle = 0.4f * fTime;
    // Registers 0 to 3 in one upload. The third row holds the series coefficients of sin x, the
    // fourth those of 1 - cos x (1/2!, -1/4!, 1/6!, -1/8!).
    const float vertex[][4] = {
        {0.0f, 0.5f, 1.0f, 2.0f},
        {4.0f, kWaterPi / 2.0f, kWaterPi, 2.0f * kWaterPi},
        {1.0f, -1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f},
        {0.5f, -1.0f / 24.0f, 1.0f / 720.0f, -1.0f / 40320.0f},
    };
    (void)r.SetVertexShaderConstant(0, vertex, 4);
    const float c10[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const float c11[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    const float c16[4] = {fAngle, std::sin(fAngle), 0.0f, 0.0f};
    const float c17[4] = {0.08f, 0.1f, -0.07f, 0.05f};
    // Fog start, fog end and 1 / (end - start). Under water the start is 0, so the slope is simply
    // 1 / 750. Above it, a near value of 100 and an end of 750 give 1 / 650.
    float c18[4] = {0.0f, kUnderWaterFogEnd, 1.0f / kUnderWaterFogEnd, 0.0f};
    if (g_bUnderWater == 0) {
        const float fEnd = WaterFogEnd();
        const float fRange = fEnd - g_fFogNear;
        c18[0] = g_fFogNear;
        c18[1] = fEnd;
        c18[2] = fRange != 0.0f ? 1.0f / fRange : 0.0f;  // a map with no fog range gets no fog slope
    }
    const float c19[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    (void)r.SetVertexShaderConstant(10, c10, 1);
    (void)r.SetVertexShaderConstant(11, c11, 1);
    (void)r.SetVertexShaderConstant(16, c16, 1);
    (void)r.SetVertexShaderConstant(17, c17, 1);
    (void)r.SetVertexShaderConstant(18, c18, 1);
    (void)r.SetVertexShaderConstant(19, c19, 1);

    // Pixel shaders 1.x clamp their constants to -1..1; the values here all lie inside that range.
    // Only register 2 depends on which side of the water the eye is.
    const float p1[4] = {0.25f, -0.25f, 0.0f, 0.0f};
    const float p2Under[4] = {-0.35f, 0.35f, 0.0f, 0.0f};
    const float p2Above[4] = {-0.05f, 0.05f, 0.0f, 0.0f};
    const float p3[4] = {0.0f, 0.005f, 0.0f, 0.0f};
    const float p4[4] = {0.13f, 0.15f, 0.18f, 1.0f};
    const float p5[4] = {0.02037f, 0.97963f, 0.0f, 1.0f};
    (void)r.SetPixelShaderConstant(1, p1, 1);
    (void)r.SetPixelShaderConstant(2, g_bUnderWater != 0 ? p2Under : p2Above, 1);
    (void)r.SetPixelShaderConstant(3, p3, 1);
    (void)r.SetPixelShaderConstant(4, p4, 1);
    (void)r.SetPixelShaderConstant(5, p5, 1);
}
