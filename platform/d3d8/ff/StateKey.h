#pragma once
// The part of the device state that changes generated code. Values (matrices, colours, the alpha
// reference) are uniforms and stay out of the key, so one program serves every value.
#include "core/DeviceFront.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::d3d {

constexpr int kFfStages = 8;

struct CStageKey {
    uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    uint8_t texCoordIndex;  // vertex set read by this stage
    uint8_t hasTexture;
    uint8_t cube;  // the bound texture is a cube: sampled with the stage's first three coordinates
};

struct CStateKey {
    uint8_t rhw;  // pre-transformed vertices
    uint8_t hasDiffuse;
    uint8_t texCount;    // vertex texture sets
    uint8_t lit;         // LIGHTING on for untransformed vertices
    uint8_t alphaFunc;   // 0 when the alpha test is off, else D3DCMP_*
    uint8_t stageCount;  // stages before the first COLOROP DISABLE
    uint8_t pad[2];
    CStageKey stages[kFfStages];

    bool operator==(const CStateKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct CStateKeyHash {
    size_t operator()(const CStateKey& k) const noexcept {
        const auto* p = reinterpret_cast<const unsigned char*>(&k);
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// Builds the key of a draw; abTexture says which stages have a texture bound.
[[nodiscard]] CStateKey BuildStateKey(const CDeviceState& s, const bool abTexture[kD3DMaxStages]);

// GLSL 1.20 sources for a key. Attributes: a_pos, a_diffuse (BGRA bytes, normalised), a_tex0..7.
// Uniforms: u_wvp (row-vector WORLD×VIEW×PROJECTION, uploaded untransposed), u_viewport
// (x, y, width, height of the viewport in pixels), u_litColor (emissive + ambient of unlit-normal
// lighting), u_tfactor, u_alphaRef (0..255), u_tex0..7.
[[nodiscard]] std::string GenerateVertexShader(const CStateKey& key);
[[nodiscard]] std::string GenerateFragmentShader(const CStateKey& key);

}  // namespace platform::d3d
