#define GL_GLEXT_PROTOTYPES 1
#include "gl/GlTargets.h"

#include <GL/glext.h>

#include <algorithm>

namespace platform::d3d {
namespace {

GLenum DepthStorage(D3DFORMAT f) {
    return f == D3DFMT_D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
}

}  // namespace

void CGlTargets::CreateBackBuffer(UINT w, UINT h, D3DFORMAT depthFormat) {
    glGenTextures(1, &m_backColor);
    glBindTexture(GL_TEXTURE_2D, m_backColor);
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
}

void CGlTargets::DestroyBackBuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const CEntry& e : m_fbos) glDeleteFramebuffers(1, &e.fbo);
    m_fbos.clear();
    glDeleteRenderbuffers(1, &m_backDepth);
    glDeleteTextures(1, &m_backColor);
    m_backColor = m_backDepth = 0;
}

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    t.m_nGpuVersion = t.Version();
    m_bUnitsTouched = true;
}

GLuint CGlTargets::DepthName(CDepthSurface8& d) {
    if (d.IsImplicit()) return m_backDepth;
    if (d.m_nGpuName == 0) {
        glGenRenderbuffers(1, &d.m_nGpuName);
        glBindRenderbuffer(GL_RENDERBUFFER, d.m_nGpuName);
        glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(d.Format()), static_cast<GLsizei>(d.Width()),
                              static_cast<GLsizei>(d.Height()));
    }
    return d.m_nGpuName;
}

GLuint CGlTargets::FramebufferFor(GLuint color, GLuint depth) {
    for (const CEntry& e : m_fbos)
        if (e.color == color && e.depth == depth) return e.fbo;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depth != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    m_fbos.push_back(CEntry{color, depth, fbo});
    return fbo;
}

bool CGlTargets::Bind(CSurface8& color, CDepthSurface8* pDepth) {
    GLuint colorName = m_backColor;
    if (CTexture8* t = color.Texture()) {
        EnsureColor(*t);
        colorName = t->m_nGpuName;
    }
    const GLuint fbo = FramebufferFor(colorName, pDepth ? DepthName(*pDepth) : 0);
    if (fbo == 0) {
        (void)Invalid("SetRenderTarget: GL refuses this colour and depth pair");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return true;
}

void CGlTargets::Read(GLuint color, UINT w, UINT h, std::vector<uint32_t>& argb) {
    argb.assign(static_cast<size_t>(w) * h, 0u);
    const GLuint fbo = FramebufferFor(color, 0);
    if (fbo == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 0 of every target is its top row, so the rows come out in order.
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 argb.data());
}

void CGlTargets::Forget(EGpuKind kind, GLuint name) {
    if (kind == EGpuKind::Buffer || name == 0) return;
    auto uses = [&](const CEntry& e) {
        return kind == EGpuKind::Texture ? e.color == name : e.depth == name;
    };
    for (const CEntry& e : m_fbos)
        if (uses(e)) glDeleteFramebuffers(1, &e.fbo);
    m_fbos.erase(std::remove_if(m_fbos.begin(), m_fbos.end(), uses), m_fbos.end());
}

}  // namespace platform::d3d
