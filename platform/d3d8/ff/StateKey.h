#pragma once
// The part of the device state that changes generated code. Values (matrices, colours, the alpha
// reference, light and material parameters, fog distances, clip planes) are uniforms and stay out
// of the key, so one program serves every value. Every field is a byte and the key is zeroed before
// it is filled, so two keys compare and hash by their bytes.
#include <kv/d3d8/CallLog.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::d3d {

constexpr int kFfStages = 8;
constexpr int kFfLights = 8;
constexpr int kFfClipPlanes = 6;

// Where a lit colour takes each material colour from.
enum EFfColorSource : uint8_t { kFromMaterial = 0, kFromDiffuse = 1, kFromSpecular = 2 };

// How the fog factor is found.
enum EFfFog : uint8_t {
    kFogNone = 0,
    kFogVertex = 1,    // per vertex from the camera-space depth (or distance), interpolated
    kFogTable = 2,     // per pixel from the interpolated depth
    kFogSpecular = 3,  // the vertex's own specular alpha (pre-transformed vertices)
};

struct CStageKey {
    uint8_t colorOp, colorArg0, colorArg1, colorArg2;
    uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint8_t resultTemp;      // RESULTARG TEMP
    uint8_t hasTexture;      // a texture is bound and sampled; without one an operation reading it passes the current value
    uint8_t texCoordSet;     // vertex set read when texGen is 0
    uint8_t texGen;          // TEXCOORDINDEX high word: 0 set, 1 normal, 2 position, 3 reflection
    uint8_t transformCount;  // D3DTTFF_COUNTn, 0..4
    uint8_t matrix;          // the stage's texture matrix applies (COUNTn on untransformed vertices)
    uint8_t projected;       // D3DTTFF_PROJECTED: divided by component COUNTn
    uint8_t cube;            // the bound texture is a cube: sampled along the first three coordinates
};

struct CStateKey {
    uint8_t rhw;  // pre-transformed vertices
    uint8_t hasNormal, hasDiffuse, hasSpecular;
    uint8_t texCount;    // vertex texture sets
    uint8_t texSize[8];  // components of each set, 1..4
    uint8_t lighting;    // LIGHTING on for untransformed vertices
    uint8_t lightCount;  // enabled lights, in index order
    uint8_t lightTypes[kFfLights];
    uint8_t diffuseSrc, ambientSrc, specularSrc, emissiveSrc;  // EFfColorSource
    uint8_t normalizeNormals;
    uint8_t specularEnable;  // SPECULARENABLE: lit specular computed and added after the stages
    uint8_t localViewer;
    uint8_t fog;         // EFfFog
    uint8_t fogMode;     // D3DFOG_LINEAR, EXP or EXP2 for kFogVertex and kFogTable
    uint8_t fogRange;    // vertex fog by distance rather than by the absolute eye depth
    uint8_t fogUsesZ;    // table fog on device z: the projection is not W-friendly
    uint8_t clipMask;    // CLIPPLANEENABLE bits 0-5
    uint8_t alphaFunc;   // 0 when the alpha test is off, else D3DCMP_*
    uint8_t stageCount;  // stages evaluated: before the first COLOROP DISABLE or texture-less skip
    uint8_t flatShade;   // SHADEMODE FLAT: each primitive takes its first vertex's colours
    uint8_t pad[1];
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

// GLSL 1.20 sources for a key. Attributes: a_pos, a_normal, a_diffuse and a_specular (BGRA bytes,
// normalised), a_tex0..7. Uniform names and layouts are those of ff/FfUniforms.h; samplers are
// u_tex0..7 on texture units 0..7.
[[nodiscard]] std::string GenerateVertexShader(const CStateKey& key);
[[nodiscard]] std::string GenerateFragmentShader(const CStateKey& key);

// Pieces the shader translators share with the fixed function, so both sides meet on the same
// varyings and uniforms: a uniform's declaration, the clip-plane discards, the fragment uniforms
// of fog and the alpha test, and the end of a fragment program (fog, alpha test and the write of
// `cur`).
[[nodiscard]] std::string FfUniformDeclaration(int u);
[[nodiscard]] std::string FfClipDiscards(const CStateKey& key);
[[nodiscard]] std::string FfFragmentUniforms(const CStateKey& key);
[[nodiscard]] std::string FfFragmentEpilogue(const CStateKey& key);
// The fixed-function vertex key under a pixel shader: stage operations drop out; the stages in
// nCoordMask (bit i: stage i) keep their coordinate index, generation and transform.
[[nodiscard]] CStateKey BuildPixelShaderVertexKey(const CDeviceState& s, unsigned nCoordMask);

}  // namespace platform::d3d
