#pragma once
// What the post-processing operations share inside the library: the device checks, the failure
// boxes, the clip-space quad of the shader passes and their common frame. Main thread.
#include <kv/d3d8/D3D8.h>

#include <cstdint>

#include "render/postprocess/PostProcess.h"

class CRenderer;
class CSurface;
class CTexture;

namespace post_shader {

// Vertex shaders 1.1 and pixel shaders 1.4 or later, compared as version numbers (the tokens'
// low 16 bits: major, minor).
[[nodiscard]] bool DeviceHasShaders();
// The master switch is on and the game renderer exists.
[[nodiscard]] bool IsChainOn();
// The failure's box and log line the first time, a count always.
void ReportFailure(PostProcess::Failure failure);

// The target's level-0 surface set as render target with pDepth (null: none); false (the failure
// reported, nothing changed) when the texture is no target or the device refuses.
[[nodiscard]] bool SetTextureTarget(CRenderer& r, CTexture* pTexture, CSurface* pDepth = nullptr);

// One vertex of the shader passes' quad: clip-space position and one texture coordinate pair.
struct CClipVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(CClipVertex) == 20);

// The four corners of the clip-space quad for an output of nWidth x nHeight texels, moved half a
// texel left and up so that each pixel samples its texel's centre: x by 1/width, y by 1/height;
// texture coordinates 0 to (fU, fV).
void MakeClipQuad(std::uint32_t nWidth, std::uint32_t nHeight, CClipVertex (&quad)[4], float fU = 1.0f,
                  float fV = 1.0f);
// That quad drawn as a triangle strip with the shaders and target the caller set.
void DrawClipQuad(CRenderer& r, std::uint32_t nWidth, std::uint32_t nHeight, float fU = 1.0f, float fV = 1.0f);
// A pre-transformed strip (XYZRHW | DIFFUSE | TEX1) from -0.5 to fRight - 0.5 across and -0.5 to
// fBottom - 0.5 down in the ARGB colour, texture coordinates 0 to 1; sets its vertex format.
void DrawScreenQuad(CRenderer& r, float fRight, float fBottom, std::uint32_t dwColour);

// Binds pTexture on stages 0 to nStages - 1 with clamped addressing; Unbind puts wrap back and
// unbinds them.
void BindSampling(CRenderer& r, CTexture* pTexture, DWORD nStages);
void UnbindSampling(CRenderer& r, DWORD nStages);

// One shader pass: Begin sets the output's surface as render target (no depth), depth test and fog
// off and the two shaders; Draw draws the quad over the output; End sets pixel shader none and
// depth test and fog on again and lets the surface go. Begin returns 0 (nothing changed) when a
// shader is not loaded, -1 (the failure reported) when the device refuses the target, else 1.
class CShaderPass {
public:
    explicit CShaderPass(CRenderer& r) : m_r(r) {}
    CShaderPass(const CShaderPass&) = delete;
    CShaderPass& operator=(const CShaderPass&) = delete;
    ~CShaderPass() { End(); }

    [[nodiscard]] std::int16_t Begin(CTexture* pOutput, std::uint32_t nWidth, std::uint32_t nHeight,
                                     DWORD dwVertexShader, DWORD dwPixelShader);
    void VertexConstant(DWORD dwRegister, float x, float y, float z, float w);
    void PixelConstant(DWORD dwRegister, float x, float y, float z, float w);
    void Draw();
    void End();

private:
    CRenderer& m_r;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    bool m_bOpen = false;
};

// A quarter target by index (0 to 7), or null outside.
[[nodiscard]] CTexture* Quarter(int nIndex);
[[nodiscard]] std::uint32_t QuarterWidth();
[[nodiscard]] std::uint32_t QuarterHeight();

// The composites' common frame: depth test and fog off, the source on stage 0 (stage 1 unbound),
// stage 0 the quad's colour times the texture, its texture the second argument.
void BeginComposite(CRenderer& r, CTexture* pSource);
// Depth test and fog on again, stage 0 unbound.
void EndComposite(CRenderer& r);

}  // namespace post_shader
