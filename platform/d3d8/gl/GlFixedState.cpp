// Render states and samplers applied to GL, only where they changed since the last draw.
#define GL_GLEXT_PROTOTYPES 1
#include "gl/GlFixedState.h"

#include <GL/glext.h>
#include <SDL.h>

#include "core/Caps.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d {
namespace {

GLenum BlendFactor(DWORD b, bool bSource) {
    switch (b) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        // BOTHSRCALPHA: source SRCALPHA and destination INVSRCALPHA; BOTHINVSRCALPHA the reverse.
        case D3DBLEND_BOTHSRCALPHA:
            return bSource ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_BOTHINVSRCALPHA:
            return bSource ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        default:
            return bSource ? GL_ONE : GL_ZERO;
    }
}

// The factor for a target without alpha, whose destination alpha reads as 1: DESTALPHA is ONE,
// INVDESTALPHA is ZERO, and SRCALPHASAT's min(As, 1 - Ad) is 0 for colour (its alpha factor stays 1).
// GL would read the alpha its storage keeps (the back buffer always has some), so the factor is
// resolved here. Other factors are unchanged.
GLenum OpaqueTargetFactor(DWORD b, bool bSource, bool bAlphaChannel) {
    switch (b) {
        case D3DBLEND_DESTALPHA:
            return GL_ONE;
        case D3DBLEND_INVDESTALPHA:
            return GL_ZERO;
        case D3DBLEND_SRCALPHASAT:
            return bAlphaChannel ? GL_ONE : GL_ZERO;
        default:
            return BlendFactor(b, bSource);
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD f) {
    static const GLenum kFunc[] = {GL_LEQUAL,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return kFunc[f <= 8 ? f : 0];
}

GLint AddressMode(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE:  // mirrored once then clamped: the repeating mirror is the close fit
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

float AsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, sizeof f);
    return f;
}

void Toggle(GLenum cap, bool bOn) {
    if (bOn)
        glEnable(cap);
    else
        glDisable(cap);
}

}  // namespace

DWORD CGlFixedState::PointSize(const DWORD* rs) const {
    // POINTSIZE held between POINTSIZE_MIN and POINTSIZE_MAX, and never past what the device draws.
    const float fMax = std::min(AsFloat(rs[D3DRS_POINTSIZE_MAX]), m_fMaxPointSize);
    float f = AsFloat(rs[D3DRS_POINTSIZE]);
    f = std::max(f, AsFloat(rs[D3DRS_POINTSIZE_MIN]));
    f = std::min(f, fMax);
    if (!(f >= 1.0f)) f = 1.0f;  // also a NaN: GL draws nothing below one pixel
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

CGlFixedState::CGlFixedState() {
    m_bAnisotropy = SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic") == SDL_TRUE;
    if (m_bAnisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_fMaxAnisotropy);
    m_bDepthClamp = SDL_GL_ExtensionSupported("GL_ARB_depth_clamp") == SDL_TRUE;
    // Direct3D's flat shading takes the first vertex of a primitive; GL's default is the last.
    if (SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex") ||
        SDL_GL_ExtensionSupported("GL_EXT_provoking_vertex"))
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    m_fMaxPointSize = std::min(range[1], kMaxPointSize);
    Invalidate();
}

void CGlFixedState::Invalidate() {
    m_bRenderValid = false;
    InvalidateSamplers();
}

void CGlFixedState::InvalidateSamplers() {
    for (CSampler& s : m_samplers) s = CSampler{};
}

void CGlFixedState::ApplyRenderState(const CDeviceState& s, bool bTargetAlpha, bool bPreTransformed) {
    const DWORD* rs = s.rs;
    const CRender n{rs[D3DRS_ALPHABLENDENABLE] != 0,
                    rs[D3DRS_SRCBLEND],
                    rs[D3DRS_DESTBLEND],
                    bTargetAlpha,
                    rs[D3DRS_BLENDOP],
                    rs[D3DRS_ZENABLE] != D3DZB_FALSE,
                    rs[D3DRS_ZFUNC],
                    rs[D3DRS_ZWRITEENABLE] != 0,
                    rs[D3DRS_COLORWRITEENABLE],
                    rs[D3DRS_CULLMODE],
                    rs[D3DRS_FILLMODE],
                    rs[D3DRS_ZBIAS],
                    rs[D3DRS_DITHERENABLE] != 0,
                    rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT,
                    PointSize(rs),
                    bPreTransformed && m_bDepthClamp};
    const bool bAll = !m_bRenderValid;
    CRender& o = m_render;
    if (bAll || n.blend != o.blend) Toggle(GL_BLEND, n.blend != 0);
    if (bAll || n.src != o.src || n.dst != o.dst || n.dstAlpha != o.dstAlpha) {
        DWORD src = n.src, dst = n.dst;
        if (src == D3DBLEND_BOTHSRCALPHA || src == D3DBLEND_BOTHINVSRCALPHA)
            dst = src;  // a BOTH factor sets the destination too, whatever DESTBLEND says
        if (n.dstAlpha)
            glBlendFunc(BlendFactor(src, true), BlendFactor(dst, false));
        else
            glBlendFuncSeparate(OpaqueTargetFactor(src, true, false), OpaqueTargetFactor(dst, false, false),
                                OpaqueTargetFactor(src, true, true), OpaqueTargetFactor(dst, false, true));
    }
    if (bAll || n.op != o.op) glBlendEquation(BlendEquation(n.op));
    if (bAll || n.zenable != o.zenable) Toggle(GL_DEPTH_TEST, n.zenable != 0);
    if (bAll || n.zfunc != o.zfunc) glDepthFunc(CompareFunc(n.zfunc));
    if (bAll || n.zwrite != o.zwrite) glDepthMask(n.zwrite ? GL_TRUE : GL_FALSE);
    if (bAll || n.colorWrite != o.colorWrite) {
        const DWORD cw = n.colorWrite;
        glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
    }
    if (bAll || n.cull != o.cull) {
        // The y flip of the vertex stage turns a face that is clockwise on the Direct3D screen
        // counter-clockwise for GL: CW culls GL's front (CCW) faces, CCW culls its back faces.
        // This is the only place that knows it.
        if (n.cull == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(n.cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
        }
    }
    if (bAll || n.fill != o.fill)
        glPolygonMode(GL_FRONT_AND_BACK, n.fill == D3DFILL_WIREFRAME ? GL_LINE
                                         : n.fill == D3DFILL_POINT   ? GL_POINT
                                                                     : GL_FILL);
    if (bAll || n.zbias != o.zbias) {
        // ZBIAS b pulls the surface towards the viewer by b depth units; Direct3D 8 leaves the unit
        // to the driver, GL's smallest resolvable step is the close match.
        const bool bOn = n.zbias != 0;
        Toggle(GL_POLYGON_OFFSET_FILL, bOn);
        Toggle(GL_POLYGON_OFFSET_LINE, bOn);
        Toggle(GL_POLYGON_OFFSET_POINT, bOn);
        glPolygonOffset(0.0f, -static_cast<float>(n.zbias));
    }
    if (bAll || n.dither != o.dither) Toggle(GL_DITHER, n.dither != 0);
    if (bAll || n.flat != o.flat) glShadeModel(n.flat ? GL_FLAT : GL_SMOOTH);
    if (bAll || n.pointSize != o.pointSize) glPointSize(AsFloat(n.pointSize));
    // Pre-transformed vertices are not clipped at near and far: their depth is clamped, as on
    // Direct3D 8 hardware without D3DPMISCCAPS_CLIPTLVERTS.
    if (bAll || n.depthClamp != o.depthClamp) {
        if (m_bDepthClamp) Toggle(GL_DEPTH_CLAMP, n.depthClamp != 0);
    }
    m_render = n;
    m_bRenderValid = true;
}

void CGlFixedState::BindSampled(DWORD stage, GLenum target, GLuint name, UINT nLevels, const DWORD* t) {
    if (stage >= kD3DMaxStages) return;
    glActiveTexture(GL_TEXTURE0 + stage);
    CSampler n{target,
               name,
               nLevels,
               t[D3DTSS_ADDRESSU],
               t[D3DTSS_ADDRESSV],
               t[D3DTSS_BORDERCOLOR],
               t[D3DTSS_MAGFILTER],
               t[D3DTSS_MINFILTER],
               t[D3DTSS_MIPFILTER],
               t[D3DTSS_MIPMAPLODBIAS],
               t[D3DTSS_MAXMIPLEVEL],
               t[D3DTSS_MAXANISOTROPY]};
    CSampler& o = m_samplers[stage];
    const bool bNewTexture = o.name != name || o.target != target || o.levels != nLevels;
    if (bNewTexture) {
        glBindTexture(target, name);
        // Another unit holding the same texture no longer knows its parameters.
        for (DWORD j = 0; j < kD3DMaxStages; ++j)
            if (j != stage && m_samplers[j].name == name && m_samplers[j].target == target)
                m_samplers[j] = CSampler{};
    }
    // Parameters live in the texture object: a texture new to this unit gets them all, since
    // another stage may have left different ones in it.
    const bool bAll = bNewTexture;
    if (bAll || n.addrU != o.addrU) glTexParameteri(target, GL_TEXTURE_WRAP_S, AddressMode(n.addrU));
    if (bAll || n.addrV != o.addrV) {
        glTexParameteri(target, GL_TEXTURE_WRAP_T, AddressMode(n.addrV));
        if (target != GL_TEXTURE_2D) glTexParameteri(target, GL_TEXTURE_WRAP_R, AddressMode(n.addrV));
    }
    if (bAll || n.border != o.border) {
        const DWORD c = n.border;  // default 0: transparent black
        const GLfloat rgba[4] = {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                                 static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                 static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, rgba);
    }
    if (bAll || n.mag != o.mag || n.min != o.min || n.mip != o.mip || n.aniso != o.aniso) {
        const bool bMag = n.mag >= D3DTEXF_LINEAR, bMin = n.min >= D3DTEXF_LINEAR;
        GLint minFilter = bMin ? GL_LINEAR : GL_NEAREST;
        if (n.mip == D3DTEXF_POINT)
            minFilter = bMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (n.mip >= D3DTEXF_LINEAR)
            minFilter = bMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, bMag ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        if (m_bAnisotropy) {
            const bool bAniso = n.min == D3DTEXF_ANISOTROPIC || n.mag == D3DTEXF_ANISOTROPIC;
            float f = bAniso ? static_cast<float>(n.aniso) : 1.0f;
            if (f < 1.0f) f = 1.0f;
            if (f > m_fMaxAnisotropy) f = m_fMaxAnisotropy;
            glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, f);
        }
    }
    if (bAll || n.bias != o.bias) glTexParameterf(target, GL_TEXTURE_LOD_BIAS, AsFloat(n.bias));
    if (bAll || n.maxMip != o.maxMip) {
        // MAXMIPLEVEL names the largest level used, which is GL's base level, kept inside the chain.
        const UINT nLast = nLevels > 0 ? nLevels - 1 : 0;
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL,
                        static_cast<GLint>(n.maxMip < nLast ? n.maxMip : nLast));
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(nLast));
    }
    o = n;
}

}  // namespace platform::d3d
