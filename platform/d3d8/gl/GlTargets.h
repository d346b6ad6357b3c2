#pragma once
// Render targets of the GL backend: the back buffer (our own colour texture and depth renderbuffer,
// presented with a flip), render-target textures and depth surfaces made at first use, and one
// framebuffer object per (colour, depth) pair. Every target keeps memory row 0 as the top row, so a
// target drawn into and sampled back, read back or saved needs no flip anywhere. Device thread only.
#include "core/DepthSurface.h"
#include "core/Resources.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace platform::d3d {

class CGlTargets {
public:
    // The back buffer starts transparent black with depth 1.0; so does every target made later.
    void CreateBackBuffer(UINT w, UINT h, D3DFORMAT depthFormat);
    void DestroyBackBuffer();  // drops every cached framebuffer too
    [[nodiscard]] GLuint BackColor() const { return m_backColor; }

    // Makes the GL texture of a render-target texture (one level, cleared to transparent black).
    void EnsureColor(CTexture8& t);
    // Whether texture unit 0 was rebound since the last call (a target texture was made), so a
    // cache of what each unit holds must forget it.
    [[nodiscard]] bool TakeTextureUnitsTouched() {
        const bool b = m_bUnitsTouched;
        m_bUnitsTouched = false;
        return b;
    }
    // Whether masks, scissor or clear values were changed since the last call (a new target was
    // cleared to its starting state), so a cache of the fixed state must forget them.
    [[nodiscard]] bool TakeStateTouched() {
        const bool b = m_bStateTouched;
        m_bStateTouched = false;
        return b;
    }
    // Binds the framebuffer that draws into pColor (the back buffer or a target texture's level 0)
    // with pDepth (nullptr: no depth). False, with an invalid-call report, when GL refuses the pair.
    bool Bind(CSurface8& color, CDepthSurface8* pDepth);
    // Reads a colour target as 0xAARRGGBB, top row first.
    void Read(GLuint color, UINT w, UINT h, std::vector<uint32_t>& argb);
    // Drops the framebuffers that use a texture or renderbuffer about to be deleted.
    void Forget(EGpuKind kind, GLuint name);

private:
    struct CEntry {
        GLuint color, depth, fbo;
    };
    [[nodiscard]] GLuint DepthName(CDepthSurface8& d);
    [[nodiscard]] GLuint FramebufferFor(GLuint color, GLuint depth, bool bStencil);
    [[nodiscard]] static GLbitfield DepthMask(D3DFORMAT f);
    void ClearDepthStorage(GLuint depth, D3DFORMAT f);

    std::vector<CEntry> m_fbos;  // a handful: the back buffer and each pass's target
    GLuint m_backColor = 0, m_backDepth = 0;
    bool m_bUnitsTouched = false;
    bool m_bBackStencil = false;
    bool m_bStateTouched = false;
};

}  // namespace platform::d3d
