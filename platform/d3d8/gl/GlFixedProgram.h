#pragma once
// The program cache of the fixed function: one linked GL program per state key, compiled from the
// generated GLSL at the first draw that needs it, with its attribute and uniform locations and the
// uniform values it last received (so a draw uploads only what changed).
#include "core/ShaderTable.h"
#include "ff/FfUniforms.h"
#include "ff/StateKey.h"

#include <GL/gl.h>

#include <cstring>
#include <memory>
#include <unordered_map>

namespace platform::d3d {

struct CFfProgram {
    GLuint program = 0;
    GLint aPos = -1, aNormal = -1, aDiffuse = -1, aSpecular = -1;
    GLint aTex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    GLint loc[kFfUniformCount];
    bool abNeeded[kFfUniformCount];
    bool bUploaded = false;
    float values[kFfUniformBlockFloats];  // as last uploaded
    // Shader programs: the declared inputs, and the constants as last uploaded.
    GLint aV[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    GLint locC = -1, locPc = -1;
    bool bConstantsUploaded = false;
    float c[kD3DVertexShaderConstants][4] = {};
    float pc[kD3DPixelShaderConstants][4] = {};
};

// A program with a shader on either side: the side a shader replaces is zeroed in ff (stage
// operations under a pixel shader, texture-coordinate generation and transforms under a vertex
// shader), so states a pass leaves behind add no program. Made by MakeProgramKey, which zeroes
// every byte first, so keys compare and hash by their bytes.
struct CProgramKey {
    CStateKey ff;
    uint8_t samplers[8];  // ESamplerKind of each stage the pixel shader samples
    DWORD vs;             // 0: ff's fixed-function vertex side
    DWORD ps;             // 0: ff's texture stages
    bool operator==(const CProgramKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct CProgramKeyHash {
    size_t operator()(const CProgramKey& k) const noexcept {
        const auto* p = reinterpret_cast<const unsigned char*>(&k);
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

class CGlProgramCache {
public:
    CGlProgramCache() = default;
    ~CGlProgramCache() { Clear(); }
    void Clear();  // deletes every program: on the device thread with the context current
    CGlProgramCache(const CGlProgramCache&) = delete;
    CGlProgramCache& operator=(const CGlProgramCache&) = delete;

    // The program for a key, made on a miss; null (and one log line) when it does not link.
    [[nodiscard]] CFfProgram* Get(const CStateKey& key);
    // glUseProgram and the uniforms of this draw that differ from what the program holds.
    void Use(CFfProgram& p, const CDeviceState& s, const CStateKey& key);
    // Linked programs (a pair that failed to link is remembered, but holds none).
    [[nodiscard]] size_t Size() const {
        size_t n = m_programs.size();
        for (const auto& [key, p] : m_shaderPrograms) n += p ? 1 : 0;
        return n;
    }

    // The program of a pair with at least one shader, linked on a miss; null when it does not
    // compile or link (logged once with its GLSL, and the draw refused).
    [[nodiscard]] CFfProgram* GetShader(const CProgramKey& key, const CShaderObject* pVs,
                                        const CShaderObject* pPs);
    // Use, then the constants that changed since the program last drew.
    void UseShader(CFfProgram& p, const CDeviceState& s, const CStateKey& key);
    // Frees every program made with a deleted shader.
    void ForgetShader(DWORD handle, bool bPixel);

private:
    std::unordered_map<CStateKey, std::unique_ptr<CFfProgram>, CStateKeyHash> m_programs;
    std::unordered_map<CProgramKey, std::unique_ptr<CFfProgram>, CProgramKeyHash> m_shaderPrograms;
    float m_values[kFfUniformBlockFloats] = {};
};

}  // namespace platform::d3d
