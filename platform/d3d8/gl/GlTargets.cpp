// Creates the GL storage behind Direct3D colour and depth targets and binds it through framebuffer
// objects cached by colour and depth name. Bind turns each surface into a GL name, creating and
// clearing the storage on first use, and then asks FramebufferFor for the pair; Read goes through
// the same cache with colour alone. CreateBackBuffer has to run before the back buffer or the
// implicit depth surface is bound. Forget and DestroyBackBuffer remove cached framebuffers along
// with the storage they name. Several steps change GL bindings, masks and clear values without
// restoring them, and m_bUnitsTouched and m_bStateTouched record that.
#define GL_GLEXT_PROTOTYPES 1
#include "gl/GlTargets.h"

#include <GL/glext.h>

#include "core/Caps.h"

#include <algorithm>

namespace platform::d3d {
namespace {

// The storage may hold more than the format asks for: D15S1 gets 24 depth and 8 stencil bits.
// Formats not listed get 24-bit depth without stencil.
GLenum DepthStorage(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_D16:
            return GL_DEPTH_COMPONENT16;
        case D3DFMT_D32:
            return GL_DEPTH_COMPONENT32;
        case D3DFMT_D24S8:
        case D3DFMT_D15S1:
        case D3DFMT_D24X4S4:
            return GL_DEPTH24_STENCIL8;  // GL's one depth-and-stencil storage
        default:
            return GL_DEPTH_COMPONENT24;
    }
}

// A new target holds what Direct3D promises rather than what GL memory held: depth 1.0, stencil
// 0 and colour 0 (transparent black). The bound framebuffer is left bound.
void ClearNew(GLbitfield mask) {
    // glClear obeys the write masks and the scissor box, so a mask left by an earlier draw would
    // leave part of the new target uncleared. Nothing set here is put back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(mask);
}

}  // namespace

void CGlTargets::CreateBackBuffer(UINT w, UINT h, D3DFORMAT depthFormat) {
    glGenTextures(1, &m_backColor);
    glBindTexture(GL_TEXTURE_2D, m_backColor);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, which would make the
    // texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_bUnitsTouched = true;
    glGenRenderbuffers(1, &m_backDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_backDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(depthFormat), static_cast<GLsizei>(w),
                          static_cast<GLsizei>(h));
    // Kept because FramebufferFor receives only GL names and cannot ask the back depth buffer for
    // its format.
    m_bBackStencil = HasStencil(depthFormat);
    ClearDepthStorage(m_backDepth, depthFormat);
    // This colour-only framebuffer stays in the cache, and Read of the back buffer finds it again.
    if (const GLuint fbo = FramebufferFor(m_backColor, 0, false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        ClearNew(GL_COLOR_BUFFER_BIT);
    }
}

// Deletes all cached framebuffers, including those of texture targets; FramebufferFor rebuilds
// them when they are next asked for.
void CGlTargets::DestroyBackBuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const CEntry& e : m_fbos) glDeleteFramebuffers(1, &e.fbo);
    m_fbos.clear();
    glDeleteRenderbuffers(1, &m_backDepth);
    glDeleteTextures(1, &m_backColor);
    m_backColor = m_backDepth = 0;
}

// Gives a render-target texture its level 0 storage on first use, and returns at once when it
// already has a GL name. The new storage is cleared through a colour-only framebuffer, which
// leaves the framebuffer binding changed.
void CGlTargets::EnsureColor(CTexture8& t) {
    if (t.m_nGpuName != 0) return;
    const CTextureLevel& l = t.Levels()[0];
    // Formats without alpha sample it as 1, as Direct3D does for X8R8G8B8 and R5G6B5 targets.
    const bool bAlpha = t.Format() == D3DFMT_A8R8G8B8;
    glGenTextures(1, &t.m_nGpuName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.m_nGpuName);
    glTexImage2D(GL_TEXTURE_2D, 0, bAlpha ? GL_RGBA8 : GL_RGB8, static_cast<GLsizei>(l.nWidth),
                 static_cast<GLsizei>(l.nHeight), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits the mip chain to the one level allocated above.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    t.m_nGpuVersion = t.Version();
    m_bUnitsTouched = true;
    if (const GLuint fbo = FramebufferFor(t.m_nGpuName, 0, false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        ClearNew(GL_COLOR_BUFFER_BIT);
    }
    m_bStateTouched = true;
}

GLbitfield CGlTargets::DepthMask(D3DFORMAT f) {
    return GL_DEPTH_BUFFER_BIT | (HasStencil(f) ? GL_STENCIL_BUFFER_BIT : 0);
}

// The implicit surface shares the back buffer's depth storage; others get a renderbuffer on first
// use. Creating one ends with framebuffer 0 bound, so this must run before the target framebuffer
// is bound.
GLuint CGlTargets::DepthName(CDepthSurface8& d) {
    if (d.IsImplicit()) return m_backDepth;
    if (d.m_nGpuName == 0) {
        glGenRenderbuffers(1, &d.m_nGpuName);
        glBindRenderbuffer(GL_RENDERBUFFER, d.m_nGpuName);
        glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(d.Format()), static_cast<GLsizei>(d.Width()),
                              static_cast<GLsizei>(d.Height()));
        ClearDepthStorage(d.m_nGpuName, d.Format());
    }
    return d.m_nGpuName;
}

// A hit binds nothing, a miss leaves the new framebuffer bound, and a refused pair leaves 0 bound
// and returns 0. Callers therefore bind the result themselves. bStencil is not part of the cache
// key because it follows from the depth storage.
GLuint CGlTargets::FramebufferFor(GLuint color, GLuint depth, bool bStencil) {
    // For the back depth buffer the format given to CreateBackBuffer decides, not the caller's
    // argument.
    if (depth == m_backDepth) bStencil = m_bBackStencil;
    for (const CEntry& e : m_fbos)
        if (e.color == color && e.depth == depth) return e.fbo;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depth != 0)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  bStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    m_fbos.push_back(CEntry{color, depth, fbo});
    return fbo;
}

// A colour surface without a texture stands for the back buffer. Both names are resolved before
// the framebuffer is bound, since creating either storage changes the binding. On false,
// framebuffer 0 is bound rather than the previous target.
bool CGlTargets::Bind(CSurface8& color, CDepthSurface8* pDepth) {
    GLuint colorName = m_backColor;
    if (CTexture8* t = color.Texture()) {
        EnsureColor(*t);
        colorName = t->m_nGpuName;
    }
    const GLuint depthName = pDepth ? DepthName(*pDepth) : 0;
    const GLuint fbo = FramebufferFor(colorName, depthName, pDepth && HasStencil(pDepth->Format()));
    if (fbo == 0) {
        (void)Invalid("SetRenderTarget: GL refuses this colour and depth pair");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return true;
}

void CGlTargets::ClearDepthStorage(GLuint depth, D3DFORMAT f) {
    // A framebuffer of the depth storage alone, so the whole surface is cleared whatever target
    // it is later paired with.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              HasStencil(f) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    // With no colour attachment, the draw and read buffers must be none, or GL 2.1 class drivers
    // report the framebuffer incomplete. Both settings belong to this framebuffer and disappear
    // with it.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) ClearNew(DepthMask(f));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    m_bStateTouched = true;
}

void CGlTargets::Read(GLuint color, UINT w, UINT h, std::vector<uint32_t>& argb) {
    // The read writes every pixel, so a buffer the caller kept from its last read of this size is
    // taken as it stands: no allocation and no clearing of a whole frame before each read.
    argb.resize(static_cast<size_t>(w) * h);
    const GLuint fbo = FramebufferFor(color, 0, false);
    if (fbo == 0) {
        // Without a framebuffer the caller gets transparent black instead of the pixels of its
        // previous read.
        std::fill(argb.begin(), argb.end(), 0u);
        return;
    }
    // The source stays bound afterwards, so the caller must bind its draw target again.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Pixels are 4 bytes, so rows always meet this alignment without padding: 3 pixels take 12
    // bytes. Each one arrives as a 0xAARRGGBB integer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 0 of every target is its top row, so the rows come out in order.
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 argb.data());
}

// GL can reuse a deleted name, and a stale entry would then match a new object. Name 0 is turned
// away because colour-only entries store depth 0 and would all match it.
void CGlTargets::Forget(EGpuKind kind, GLuint name) {
    if (kind == EGpuKind::Buffer || name == 0) return;
    auto uses = [&](const CEntry& e) {
        // Textures and renderbuffers have separate name spaces, so the kind decides which field is
        // compared.
        return kind == EGpuKind::Texture ? e.color == name : e.depth == name;
    };
    // Framebuffers are deleted before the erase, because remove_if overwrites the entries it drops
    // and their fbo names would be lost.
    for (const CEntry& e : m_fbos)
        if (uses(e)) glDeleteFramebuffers(1, &e.fbo);
    m_fbos.erase(std::remove_if(m_fbos.begin(), m_fbos.end(), uses), m_fbos.end());
}

}  // namespace platform::d3d
