// The OpenGL backend: an SDL_GL 2.1 context on the focus window, the back buffer as our own FBO,
// lazy texture and buffer uploads, generated fixed-function programs, draws, clears and Present.
// Every GL call happens here, on the device thread.
#define GL_GLEXT_PROTOTYPES 1
#include "core/Backends.h"
#include "core/CubeTexture.h"
#include "core/DeviceFront.h"
#include "core/Fvf.h"
#include "ff/StateKey.h"
#include "gl/GlBuffers.h"
#include "gl/GlFixedProgram.h"
#include "gl/GlFixedState.h"
#include "gl/GlTargets.h"
#include "shader/ShaderGlsl.h"

#include <kv/d3d8/Formats.h>
#include <kv/sdl/SdlBridge.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace platform::d3d {
namespace {

constexpr size_t kDefaultFlushBudget = 4u << 20;  // bytes uploaded ahead of first use per BeginScene

void GLAPIENTRY OnGlDebug(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                          const void*) {
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH) {
        char text[512];
        std::snprintf(text, sizeof text, "GL error: %s", message);
        (void)Invalid(text);
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST:
            return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        default:
            return GL_TRIANGLE_FAN;
    }
}

float Channel(D3DCOLOR c, int shift) {
    return static_cast<float>((c >> shift) & 0xFF) / 255.0f;
}

class CGlDevice final : public CDeviceFront {
public:
    CGlDevice(UINT adapter, HWND hFocus, DWORD behaviour, const D3DPRESENT_PARAMETERS& pp,
              const D3DDISPLAYMODE& desktop, SDL_Window* pWindow, SDL_GLContext context)
        : CDeviceFront(adapter, hFocus, behaviour, pp, desktop), m_pWindow(pWindow), m_context(context) {
        if (m_shared->m_bValidate && SDL_GL_ExtensionSupported("GL_KHR_debug")) {
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(&OnGlDebug, nullptr);
        }
        m_buffers.Create();
        CreateBackBuffer();
        ApplyFixedState();
    }

    ~CGlDevice() override {
        SDL_GL_MakeCurrent(m_pWindow, m_context);
        ReleaseBindings();
        // Resources that outlive the device keep their CPU copies; their GL names die here.
        {
            std::lock_guard<std::mutex> lock(m_shared->m_mutex);
            for (CResourceBase* p : m_shared->m_live) {
                DeleteGpu(p->GpuKind(), p->m_nGpuName);
                p->m_nGpuName = 0;
                p->m_nGpuVersion = 0;
            }
        }
        DeletePending();
        m_programs.Clear();
        m_buffers.Destroy();
        DestroyBackBuffer();
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext(m_context);
    }

    bool BackendReadBackBuffer(std::vector<uint32_t>& argb, UINT& w, UINT& h) override {
        if (!OnDeviceThread("ReadSurfacePixels")) return false;
        w = m_pp.BackBufferWidth;
        h = m_pp.BackBufferHeight;
        m_targets.Read(m_targets.BackColor(), w, h, argb);
        return true;
    }

    bool BackendReadTarget(CTexture8& t, std::vector<uint32_t>& argb, UINT& w, UINT& h) override {
        if (!OnDeviceThread("ReadSurfacePixels")) return false;
        m_targets.EnsureColor(t);
        w = t.Levels()[0].nWidth;
        h = t.Levels()[0].nHeight;
        m_targets.Read(t.m_nGpuName, w, h, argb);
        return true;
    }

    size_t BackendProgramCount() const override { return m_programs.Size(); }

    size_t BackendFlushUploads(size_t nBudget) override {
        if (!OnDeviceThread("FlushUploads")) return 0;
        DeletePending();
        ForgetDeletedShaders();
        // Read before the walk: a change made during it moves the count past this value, so the
        // next flush walks again.
        const uint64_t nChanges = m_shared->m_nChanges.load(std::memory_order_acquire);
        if (m_bAllCurrent && nChanges == m_nCurrentAt) return 0;
        size_t nDone = 0;
        bool bAllCurrent = true;
        std::lock_guard<std::mutex> lock(m_shared->m_mutex);
        for (CResourceBase* p : m_shared->m_live) {
            if (p->m_nGpuVersion == p->Version()) continue;
            if (nDone >= nBudget) {
                bAllCurrent = false;
                break;
            }
            if (auto* t = dynamic_cast<CTexture8*>(p))
                nDone += UploadTexture(*t);
            else if (auto* c = dynamic_cast<CCubeTexture8*>(p))
                nDone += UploadCubeTexture(*c);
            else if (auto* b = dynamic_cast<CBufferBase*>(p))
                nDone += m_buffers.Upload(*b);
            // One locked meanwhile, or one no upload here serves, has the next flush walk again.
            if (p->m_nGpuVersion != p->Version()) bAllCurrent = false;
        }
        m_bAllCurrent = bAllCurrent;
        m_nCurrentAt = nChanges;
        return nDone;
    }

protected:
    void BackendBeginScene() override { (void)BackendFlushUploads(kDefaultFlushBudget); }

    void BackendClear(const RECT& r, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        if (!m_targets.Bind(*m_pRenderTarget, m_pDepth)) return;
        (void)m_targets.TakeStateTouched();  // the clear below forgets the fixed state anyway
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_STENCIL) {
            glStencilMask(0xFF);
            glClearStencil(static_cast<GLint>(stencil & 0xFF));
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
        m_fixed.Invalidate();  // masks were forced on for the clear
    }

    void BackendDraw(const CDrawCall& d) override {
        bool abTexture[kD3DMaxStages] = {};
        for (DWORD i = 0; i < kD3DMaxStages; ++i)  // uploads first: they use texture unit 0
            if (CTexture8* t = AsTexture(m_apTextures[i]))
                UploadTexture(*t);
            else if (CCubeTexture8* c = AsCubeTexture(m_apTextures[i]))
                UploadCubeTexture(*c);
        // The target after the uploads: a target texture made for sampling binds its own
        // framebuffer to clear it.
        if (!m_targets.Bind(*m_pRenderTarget, m_pDepth)) return;
        if (m_targets.TakeStateTouched()) m_fixed.Invalidate();                 // a new target was cleared
        if (m_targets.TakeTextureUnitsTouched()) m_fixed.InvalidateSamplers();  // a target texture was made
        for (DWORD i = 0; i < kD3DMaxStages; ++i) abTexture[i] = BindTexture(i);
        ForgetDeletedShaders();
        if (d.pVertexShader || d.pPixelShader) {
            DrawWithShaders(d, abTexture);
            return;
        }
        CStateKey key = BuildStateKey(m_state, abTexture);
        for (int i = 0; i < key.stageCount; ++i)
            key.stages[i].cube = abTexture[i] && AsCubeTexture(m_apTextures[i]) != nullptr;
        CFfProgram* prog = m_programs.Get(key);
        if (!prog) return;
        m_programs.Use(*prog, m_state, key);
        m_fixed.ApplyRenderState(m_state, HasAlpha(TargetFormat()), key.rhw != 0);
        ApplyViewport();

        CFvfLayout layout;
        if (!DecodeFvf(m_state.fvf, layout)) return;
        DrawVertices(*prog, &layout, nullptr, d);
    }

    void BackendPresent() override {
        const GLint w = static_cast<GLint>(m_pp.BackBufferWidth),
                    h = static_cast<GLint>(m_pp.BackBufferHeight);
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(m_pWindow, &ww, &wh);
        (void)m_targets.Bind(*m_pBackBuffer, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Every target holds the top row first; the window's row 0 is its bottom. At the same size
        // each window pixel's centre falls on one back-buffer texel's centre, where the nearest
        // texel is what a linear filter gives, at a quarter of the reads.
        const GLenum filter = ww == w && wh == h ? GL_NEAREST : GL_LINEAR;
        glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, filter);
        SDL_GL_SwapWindow(m_pWindow);
    }

    void BackendReset() override {
        DestroyBackBuffer();
        CreateBackBuffer();
        // Default-pool contents are gone; managed resources upload again at first use.
        std::lock_guard<std::mutex> lock(m_shared->m_mutex);
        for (CResourceBase* p : m_shared->m_live) p->m_nGpuVersion = 0;
        m_bAllCurrent = false;
        m_fixed.Invalidate();
    }

private:
    void CreateBackBuffer() {
        m_targets.CreateBackBuffer(m_pp.BackBufferWidth, m_pp.BackBufferHeight,
                                   m_pp.EnableAutoDepthStencil ? m_pp.AutoDepthStencilFormat : D3DFMT_D24X8);
        m_boundTex.fill(0);
    }

    void DestroyBackBuffer() { m_targets.DestroyBackBuffer(); }

    // The format of the bound colour target: the back buffer's follows the present parameters
    // (Reset may change it), a target texture's is its own.
    [[nodiscard]] D3DFORMAT TargetFormat() const {
        if (const CTexture8* t = m_pRenderTarget->Texture()) return t->Format();
        return m_pp.BackBufferFormat;
    }

    void ApplyFixedState() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        m_fixed.Invalidate();
    }

    void DeleteGpu(EGpuKind kind, uint32_t name) {
        if (name == 0) return;
        m_targets.Forget(kind, name);
        if (kind == EGpuKind::Renderbuffer) {
            glDeleteRenderbuffers(1, &name);
        } else if (kind == EGpuKind::Texture) {
            glDeleteTextures(1, &name);
            m_fixed.InvalidateSamplers();  // the name may come back for another texture
            for (GLuint& b : m_boundTex)
                if (b == name) b = 0;
        } else {
            glDeleteBuffers(1, &name);
        }
    }

    void DeletePending() {
        std::vector<std::pair<EGpuKind, uint32_t>> pending;
        {
            std::lock_guard<std::mutex> lock(m_shared->m_mutex);
            pending.swap(m_shared->m_pendingDeletes);
        }
        for (const auto& [kind, name] : pending) DeleteGpu(kind, name);
    }

    // Uploads every level when the CPU copy changed and nothing holds a lock; returns the bytes.
    size_t UploadTexture(CTexture8& t) {
        if (t.IsRenderTarget()) {  // drawn on the GPU, never uploaded
            m_targets.EnsureColor(t);
            return 0;
        }
        std::lock_guard<std::mutex> lock(t.m_dataMutex);
        const uint64_t v = t.Version();
        if (t.m_nGpuName != 0 && t.m_nGpuVersion == v) return 0;
        if (t.OutstandingLocks() > 0)
            return 0;  // being written on another thread: its bytes are not ours to read yet
        if (t.m_nGpuName == 0) glGenTextures(1, &t.m_nGpuName);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.m_nGpuName);
        m_boundTex[0] = t.m_nGpuName;
        const auto& levels = t.Levels();
        size_t nBytes = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const CTextureLevel& l = levels[i];
            m_scratch.resize(static_cast<size_t>(l.nWidth) * l.nHeight);
            if (!DecodeToArgb(t.Format(), l.data.data(), l.nPitch, l.nWidth, l.nHeight, m_scratch.data()))
                return 0;
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(l.nWidth),
                         static_cast<GLsizei>(l.nHeight), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         m_scratch.data());
            nBytes += l.data.size();
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
        m_fixed.InvalidateSamplers();  // unit 0 and this texture's levels changed under the sampler cache
        t.m_nGpuVersion = v;
        return nBytes;
    }

    // The six faces in GL's face order, which is D3D's; each face top row first, as D3D and GL
    // pick the face and its texel for a direction the same way on that layout.
    size_t UploadCubeTexture(CCubeTexture8& t) {
        std::lock_guard<std::mutex> lock(t.m_dataMutex);
        const uint64_t v = t.Version();
        if (t.m_nGpuName != 0 && t.m_nGpuVersion == v) return 0;
        if (t.OutstandingLocks() > 0) return 0;  // being written on another thread
        if (t.m_nGpuName == 0) glGenTextures(1, &t.m_nGpuName);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, t.m_nGpuName);
        size_t nBytes = 0;
        for (UINT f = 0; f < kCubeFaces; ++f)
            for (UINT i = 0; i < t.Levels(); ++i) {
                const CTextureLevel& l = t.Level(f, i);
                m_scratch.resize(static_cast<size_t>(l.nWidth) * l.nHeight);
                if (!DecodeToArgb(t.Format(), l.data.data(), l.nPitch, l.nWidth, l.nHeight, m_scratch.data()))
                    return 0;
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, static_cast<GLint>(i), GL_RGBA8,
                             static_cast<GLsizei>(l.nWidth), static_cast<GLsizei>(l.nHeight), 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, m_scratch.data());
                nBytes += l.data.size();
            }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.Levels() - 1));
        m_fixed.InvalidateSamplers();  // unit 0 and this texture's levels changed under the sampler cache
        t.m_nGpuVersion = v;
        return nBytes;
    }

    // Binds stage i's texture with its sampler state; false when the stage has none.
    bool BindTexture(DWORD i) {
        if (i >= static_cast<DWORD>(kFfStages)) return false;
        if (CCubeTexture8* c = AsCubeTexture(m_apTextures[i])) {
            if (c->m_nGpuName == 0) return false;
            // A direction never leaves the cube: face edges clamp whatever the stage's address modes.
            DWORD tss[kD3DStageStateCount];
            std::memcpy(tss, m_state.tss[i], sizeof tss);
            tss[D3DTSS_ADDRESSU] = tss[D3DTSS_ADDRESSV] = tss[D3DTSS_ADDRESSW] = D3DTADDRESS_CLAMP;
            m_fixed.BindSampled(i, GL_TEXTURE_CUBE_MAP, c->m_nGpuName, c->Levels(), tss);
            m_boundTex[i] = c->m_nGpuName;
            return true;
        }
        CTexture8* t = AsTexture(m_apTextures[i]);
        if (!t || t->m_nGpuName == 0) return false;
        m_fixed.BindSampled(i, GL_TEXTURE_2D, t->m_nGpuName, static_cast<UINT>(t->Levels().size()),
                            m_state.tss[i]);
        m_boundTex[i] = t->m_nGpuName;
        return true;
    }

    // Programs made with shaders deleted since the last draw go; their handles never come back.
    void ForgetDeletedShaders() {
        for (const auto& [handle, bPixel] : m_shaders.TakeRemoved()) m_programs.ForgetShader(handle, bPixel);
    }

    // A draw with a shader on either side. The key keeps only what the fixed-function side still
    // decides, so states a shader replaces add no program.
    void DrawWithShaders(const CDrawCall& d, const bool abTexture[kD3DMaxStages]) {
        CProgramKey key;
        std::memset(&key, 0, sizeof key);
        if (d.pPixelShader) {
            key.ff = BuildPixelShaderVertexKey(m_state, PixelShaderCoordMask(d.pPixelShader->ir));
            const unsigned nSampled = PixelShaderSamplerMask(d.pPixelShader->ir);
            for (DWORD i = 0; i < 8; ++i)
                if ((nSampled & (1u << i)) && abTexture[i])
                    key.samplers[i] = AsCubeTexture(m_apTextures[i]) ? kSamplerCube : kSampler2D;
            key.ps = d.pPixelShader->handle;
        } else {
            key.ff = BuildStateKey(m_state, abTexture);
            for (int i = 0; i < key.ff.stageCount; ++i)
                key.ff.stages[i].cube = abTexture[i] && AsCubeTexture(m_apTextures[i]) != nullptr;
        }
        // Shader pairs pass colours in our own varyings, so flat shading (GL's colour varyings)
        // does not reach them: they shade smoothly.
        key.ff.flatShade = 0;
        if (d.pVertexShader) {
            CStateKey& k = key.ff;
            const CStateKey fresh{};
            k.rhw = k.hasNormal = k.hasDiffuse = k.hasSpecular = k.texCount = 0;
            std::memcpy(k.texSize, fresh.texSize, sizeof k.texSize);
            k.lighting = k.lightCount = 0;
            std::memcpy(k.lightTypes, fresh.lightTypes, sizeof k.lightTypes);
            k.diffuseSrc = k.ambientSrc = k.specularSrc = k.emissiveSrc = 0;
            k.normalizeNormals = k.specularEnable = k.localViewer = k.fogRange = 0;
            for (CStageKey& st : k.stages)
                st.texCoordSet = st.texGen = st.transformCount = st.matrix = st.projected = 0;
            // The fog factor is the shader's oFog unless table fog works from the depth.
            const DWORD* rs = m_state.rs;
            if (!rs[D3DRS_FOGENABLE]) {
                k.fog = kFogNone;
                k.fogMode = 0;
            } else if (rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE) {
                k.fog = kFogVertex;
                k.fogMode = 0;
            }
            k.clipMask = static_cast<uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
            key.vs = d.pVertexShader->handle;
        }
        CFfProgram* prog = m_programs.GetShader(key, d.pVertexShader.get(), d.pPixelShader.get());
        if (!prog) return;
        m_programs.UseShader(*prog, m_state, key.ff);
        m_fixed.ApplyRenderState(m_state, HasAlpha(TargetFormat()), key.ff.rhw != 0);
        ApplyViewport();
        if (d.pVertexShader) {
            DrawVertices(*prog, nullptr, &d.pVertexShader->decl, d);
        } else {
            CFvfLayout layout;
            if (DecodeFvf(m_state.fvf, layout)) DrawVertices(*prog, &layout, nullptr, d);
        }
    }

    void ApplyViewport() {
        const D3DVIEWPORT8& vp = m_state.viewport;
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
    }

    // Vertex and index data of a draw: user-pointer bytes through the streaming rings, buffers
    // brought up to date first. The base vertex of SetIndices moves the attribute pointers, so no
    // base-vertex draw call is needed.
    void DrawVertices(const CFfProgram& prog, const CFvfLayout* pLayout, const CVertexDecl* pDecl,
                      const CDrawCall& d) {
        const GLenum mode = PrimitiveMode(d.type);
        const bool bIndexed = d.pIndices || d.pIndexBuffer;
        const GLenum indexType = d.indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        const size_t nIndexSize = d.indexFormat == D3DFMT_INDEX16 ? 2 : 4;
        size_t nVertexBase = 0, nIndexOffset = 0;
        if (d.pVertices) {
            // Indexed: vertices 0 .. the largest index, as the caller's indices count from there.
            const size_t nCount = bIndexed ? static_cast<size_t>(d.nMaxIndex) + 1 : d.nVertices;
            const size_t nBytes = nCount * d.nStride;
            if (d.nReadSize > d.nStride) {
                // A declaration wider than the stride reads past the caller's last vertex: exactly
                // the caller's bytes are copied, and the rest reads zeros.
                m_padded.assign(d.pVertices, d.pVertices + nBytes);
                m_padded.resize(nBytes + (d.nReadSize - d.nStride), 0);
                nVertexBase = m_buffers.StreamVertices(m_padded.data(), m_padded.size());
            } else {
                nVertexBase = m_buffers.StreamVertices(d.pVertices, nBytes);
            }
        } else {
            (void)m_buffers.Upload(*d.pVertexBuffer);
            if (d.pVertexBuffer->m_nGpuName == 0) return;  // locked meanwhile: nothing to read from
            glBindBuffer(GL_ARRAY_BUFFER, d.pVertexBuffer->m_nGpuName);
            nVertexBase = static_cast<size_t>(d.nStartVertex) * d.nStride;
        }
        if (d.pIndices) {
            nIndexOffset = m_buffers.StreamIndices(d.pIndices, d.nIndices * nIndexSize);
        } else if (d.pIndexBuffer) {
            (void)m_buffers.Upload(*d.pIndexBuffer);
            if (d.pIndexBuffer->m_nGpuName == 0) return;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.pIndexBuffer->m_nGpuName);
            nIndexOffset = static_cast<size_t>(d.nStartIndex) * nIndexSize;
        }
        if (d.pIndexBuffer)
            glBindBuffer(GL_ARRAY_BUFFER, d.pVertexBuffer->m_nGpuName);  // the upload rebound it
        CVertexInputs inputs;
        inputs.pos = prog.aPos;
        inputs.normal = prog.aNormal;
        inputs.diffuse = prog.aDiffuse;
        inputs.specular = prog.aSpecular;
        std::copy(std::begin(prog.aTex), std::end(prog.aTex), std::begin(inputs.tex));
        if (pDecl)
            m_buffers.BindDeclaration(prog.aV, *pDecl, d.nStride, nVertexBase);
        else
            m_buffers.BindAttributes(inputs, *pLayout, d.nStride, nVertexBase);
        if (bIndexed)
            glDrawRangeElements(mode, d.nMinIndex, d.nMaxIndex, static_cast<GLsizei>(d.nIndices), indexType,
                                reinterpret_cast<const void*>(nIndexOffset));
        else
            glDrawArrays(mode, 0, static_cast<GLsizei>(d.nVertices));
        m_buffers.DisableAttributes();
    }

    SDL_Window* m_pWindow;
    SDL_GLContext m_context;
    CGlTargets m_targets;
    CGlBuffers m_buffers;
    std::array<GLuint, kD3DMaxStages> m_boundTex{};
    CGlProgramCache m_programs;
    CGlFixedState m_fixed;
    // Whether the last flush left every GPU copy current, and the device's change count it read.
    bool m_bAllCurrent = false;
    uint64_t m_nCurrentAt = 0;
    std::vector<uint32_t> m_scratch;  // upload conversion buffer, reused
    std::vector<BYTE> m_padded;       // user vertices padded for a declaration wider than the stride
};

}  // namespace

D3DDISPLAYMODE GlDesktopMode() {
    SDL_DisplayMode m{};
    if (platform::sdl::IsMainThread() && platform::sdl::EnsureStarted() &&
        SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0)
        return D3DDISPLAYMODE{static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                              static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 60), D3DFMT_X8R8G8B8};
    return D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
}

bool QueryGlStrings(char (&renderer)[512], char (&vendor)[512]) {
    if (!platform::sdl::IsMainThread() || !platform::sdl::EnsureStarted()) return false;
    SDL_Window* pWindow = SDL_CreateWindow("kv-gl-query", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!pWindow) return false;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* pPreviousWindow = SDL_GL_GetCurrentWindow();
    bool bOk = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(pWindow)) {
        const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const auto* v = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        std::snprintf(renderer, sizeof renderer, "%s", r ? r : "OpenGL device");
        std::snprintf(vendor, sizeof vendor, "%s", v ? v : "");
        bOk = r != nullptr;
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(pWindow);
    if (previous)  // a device made earlier on this thread keeps its context current
        SDL_GL_MakeCurrent(pPreviousWindow, previous);
    return bOk;
}

HRESULT CreateGlDevice(UINT adapter, HWND hFocus, DWORD behaviour, const D3DPRESENT_PARAMETERS& pp,
                       const D3DDISPLAYMODE& desktop, IDirect3DDevice8** ppDevice) {
    const uint32_t id = platform::sdl::GetWindowId(hFocus);
    SDL_Window* pWindow = id ? SDL_GetWindowFromID(id) : nullptr;
    if (!pWindow) {
        std::fprintf(stderr, "d3d8: CreateDevice needs a top-level window of this layer\n");
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GLContext context = SDL_GL_CreateContext(pWindow);
    if (!context) {
        std::fprintf(stderr, "d3d8: no GL context: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    if (SDL_GL_MakeCurrent(pWindow, context) != 0 ||
        !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) {
        std::fprintf(stderr, "d3d8: GL context without framebuffer objects\n");
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GL_SetSwapInterval(0);
    *ppDevice = new CGlDevice(adapter, hFocus, behaviour, pp, desktop, pWindow, context);
    return D3D_OK;
}

}  // namespace platform::d3d
