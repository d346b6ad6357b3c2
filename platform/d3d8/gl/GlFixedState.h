#pragma once
// The GL side of the fixed-function state that is not generated code: blending, depth, culling,
// fill mode, depth bias, colour writes, shade mode, point size and the depth clamp of
// pre-transformed vertices from the render states, and each stage's sampler
// (address modes, border colour, filters, LOD bias, MAXMIPLEVEL) from its stage states. Both keep
// what they last set and touch GL only for what changed; Invalidate forgets it after someone else
// changed GL state (a clear, a texture upload, a texture deleted).
#include <kv/d3d8/CallLog.h>

#include <GL/gl.h>

namespace platform::d3d {

class CGlFixedState {
public:
    CGlFixedState();
    void Invalidate();
    // A stage's unit forgets its texture: call when a GL texture is deleted or re-specified.
    void InvalidateSamplers();

    // bTargetAlpha: whether the bound colour target's format has an alpha channel. Without one,
    // blending reads destination alpha as 1 whatever GL keeps in its storage.
    // bPreTransformed: the draw's vertices are XYZRHW (depth clamped rather than clipped).
    void ApplyRenderState(const CDeviceState& s, bool bTargetAlpha, bool bPreTransformed);
    // Binds texture `name` of `nLevels` levels on unit `stage` with the stage's sampler states.
    void BindSampled(DWORD stage, GLenum target, GLuint name, UINT nLevels, const DWORD* tss);

private:
    struct CRender {
        DWORD blend, src, dst, dstAlpha, op, zenable, zfunc, zwrite, colorWrite, cull, fill, zbias, dither;
        DWORD flat, pointSize, depthClamp;
    };
    // The point size in pixels, as float bits.
    [[nodiscard]] DWORD PointSize(const DWORD* rs) const;
    struct CSampler {
        GLenum target;
        GLuint name;
        UINT levels;
        DWORD addrU, addrV, border, mag, min, mip, bias, maxMip, aniso;
    };
    bool m_bRenderValid = false;
    CRender m_render{};
    CSampler m_samplers[kD3DMaxStages]{};
    bool m_bAnisotropy = false;
    float m_fMaxAnisotropy = 1.0f;
    bool m_bDepthClamp = false;
    float m_fMaxPointSize = 1.0f;
};

}  // namespace platform::d3d
