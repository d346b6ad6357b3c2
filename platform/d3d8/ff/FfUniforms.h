#pragma once
// The uniforms of the generated fixed-function programs: one table of names and shapes that the
// generator declares and the GL side looks up, and the values of a draw computed from the device
// state in one flat float block with the table's offsets (so a program can keep the block it last
// uploaded and send only the parts that changed).
#include "ff/StateKey.h"

namespace platform::d3d {

enum class EFfUniformShape : uint8_t { Float, Vec3, Vec4, Mat3, Mat4 };

// Floats one element of a uniform of this shape holds.
constexpr int FfShapeFloats(EFfUniformShape s) {
    switch (s) {
        case EFfUniformShape::Float:
            return 1;
        case EFfUniformShape::Vec3:
            return 3;
        case EFfUniformShape::Vec4:
            return 4;
        case EFfUniformShape::Mat3:
            return 9;
        default:
            return 16;
    }
}

enum EFfUniform : int {
    kUWvp,            // mat4: row-vector WORLD × VIEW × PROJECTION, uploaded untransposed
    kUWorld,          // mat4: WORLD, for the world-space clip planes
    kUWorldView,      // mat4: WORLD × VIEW, camera space for lighting, fog and texture generation
    kUNormalMat,      // mat3: the 3 × 3 of the inverse transpose of the whole 4 × 4 WORLD × VIEW
    kUViewport,       // vec4: x, y, width, height in pixels
    kUTFactor,        // vec4: TEXTUREFACTOR
    kUAlphaRef,       // float: ALPHAREF & 0xFF
    kUFogColor,       // vec4: FOGCOLOR
    kUFog,            // vec4: end, 1 / (end − start) or 0, density, 1 for a table step at start = end
    kUMatDiffuse,     // vec4
    kUMatAmbient,     // vec4
    kUMatSpecular,    // vec4
    kUMatEmissive,    // vec4
    kUMatPower,       // float
    kUGlobalAmbient,  // vec4: AMBIENT
    kULightDiffuse,   // vec4[8], enabled lights in index order
    kULightSpecular,  // vec4[8]
    kULightAmbient,   // vec4[8]
    kULightPos,       // vec3[8]: camera space
    kULightDir,       // vec3[8]: camera space, unit length, the way the light shines
    kULightAtt,       // vec4[8]: attenuation 0, 1, 2 and range
    kULightSpot,      // vec3[8]: cos(theta / 2), cos(phi / 2), falloff
    kUClipPlane,      // vec4[6]: world space, enabled or not
    kUTexMat0,        // mat4 × 8 (kUTexMat0 + stage): D3DTS_TEXTURE0..7
    kUTexMat7 = kUTexMat0 + 7,
    kUBumpEnvMat,  // vec4[8]: per stage BUMPENVMAT00, 01, 10, 11 (read by a pixel shader's bem)
    kFfUniformCount
};

struct CFfUniformInfo {
    const char* szName;  // GLSL name (arrays without the [0])
    EFfUniformShape shape;
    int nCount;   // array length, 1 for a plain uniform
    int nOffset;  // first float in the value block
};

[[nodiscard]] const CFfUniformInfo& FfUniform(int u);
[[nodiscard]] int FfUniformFloats();        // size of the value block
constexpr int kFfUniformBlockFloats = 512;  // at least FfUniformFloats()

// The value block of a draw for the uniforms marked in abNeeded (others are left untouched).
void ComputeFfUniforms(const CDeviceState& s, const CStateKey& key, const bool abNeeded[kFfUniformCount],
                       float* pBlock);

}  // namespace platform::d3d
