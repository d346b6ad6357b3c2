#pragma once
// Our shader IR as GLSL 1.20, beside the fixed-function generator and on the same varyings
// (v_diffuse, v_specular, v_fog, v_tex0..7, v_clip0..5) and uniforms, so either side can pair with
// the other. Constants are the uniform arrays c[96] (vertex) and pc[8] (pixel); `def` registers are
// literals. Nothing of the shader's text reaches the GLSL: it is made from the IR alone.
#include "core/Declaration.h"
#include "ff/StateKey.h"

#include <kv/d3d8/ShaderIr.h>

#include <string>

namespace platform::d3d {

enum ESamplerKind : uint8_t { kSamplerNone = 0, kSampler2D = 1, kSamplerCube = 2 };

// Vertex program: attributes a_v0..a_v15 of the declared registers (D3DCOLOR read red first),
// oPos through the clip-space fix, oD0/oD1 clamped, oFog as the fog factor (1 when unwritten),
// clip planes of key.clipMask against oPos. key gives fog and clip planes only.
[[nodiscard]] std::string GenerateShaderVertexGlsl(const CShaderIr& ir, const CVertexDecl& decl,
                                                   const CStateKey& key);

// Fragment program: r0 as the colour, then the clip discards, fog and alpha test of key.
// samplers[i] is the kind of texture bound to stage i (an unbound stage reads (0, 0, 0, 1)).
[[nodiscard]] std::string GenerateShaderPixelGlsl(const CShaderIr& ir, const uint8_t samplers[8],
                                                  const CStateKey& key);

// Bit i: the pixel shader reads texture coordinate set i (t<i>), so the vertex side must write it.
[[nodiscard]] unsigned PixelShaderCoordMask(const CShaderIr& ir);
// Bit i: the pixel shader samples stage i.
[[nodiscard]] unsigned PixelShaderSamplerMask(const CShaderIr& ir);

// The IR as readable text: version, definitions, one instruction a line with its source line.
[[nodiscard]] std::string FormatShaderIr(const CShaderIr& ir);

// A float as a GLSL literal that reads back to the same value, without the locale.
[[nodiscard]] std::string GlslFloat(float f);

}  // namespace platform::d3d
