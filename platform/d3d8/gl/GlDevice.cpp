// The OpenGL backend: an SDL_GL 2.1 context on the focus window, the back buffer as our own FBO,
// lazy texture and buffer uploads, generated fixed-function programs, draws, clears and Present.
// Every GL call happens here, on the device thread.
#define GL_GLEXT_PROTOTYPES 1
#include "core/Backends.h"
#include "core/CubeTexture.h"
#include "core/DeviceFront.h"
#include "core/Fvf.h"
#include "ff/StateKey.h"

#include <kv/d3d8/Formats.h>
#include <kv/sdl/SdlBridge.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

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

D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

float Channel(D3DCOLOR c, int shift) {
    return static_cast<float>((c >> shift) & 0xFF) / 255.0f;
}

struct CProgram {
    GLuint program = 0;
    GLint uWvp = -1, uViewport = -1, uLitColor = -1, uTFactor = -1, uAlphaRef = -1;
    GLint aPos = -1, aDiffuse = -1, aTex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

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
        m_enabledAttribs.reserve(16);
        glGenBuffers(1, &m_streamVbo);
        glGenBuffers(1, &m_streamIbo);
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
                const bool bTexture = dynamic_cast<CTexture8*>(p) || dynamic_cast<CCubeTexture8*>(p);
                DeleteGpu(bTexture ? EGpuKind::Texture : EGpuKind::Buffer, p->m_nGpuName);
                p->m_nGpuName = 0;
                p->m_nGpuVersion = 0;
            }
        }
        DeletePending();
        for (auto& [key, prog] : m_programs) glDeleteProgram(prog.program);
        glDeleteBuffers(1, &m_streamVbo);
        glDeleteBuffers(1, &m_streamIbo);
        DestroyBackBuffer();
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext(m_context);
    }

    bool BackendReadBackBuffer(std::vector<uint32_t>& argb, UINT& w, UINT& h) override {
        if (!OnDeviceThread("ReadSurfacePixels")) return false;
        w = m_pp.BackBufferWidth;
        h = m_pp.BackBufferHeight;
        argb.resize(static_cast<size_t>(w) * h);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Row 0 of the FBO is the top row of the D3D target, so the rows come out in order.
        glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
        return true;
    }

    size_t BackendFlushUploads(size_t nBudget) override {
        if (!OnDeviceThread("FlushUploads")) return 0;
        DeletePending();
        size_t nDone = 0;
        std::lock_guard<std::mutex> lock(m_shared->m_mutex);
        for (CResourceBase* p : m_shared->m_live) {
            if (nDone >= nBudget) break;
            if (p->m_nGpuVersion == p->Version()) continue;
            if (auto* t = dynamic_cast<CTexture8*>(p))
                nDone += UploadTexture(*t);
            else if (auto* c = dynamic_cast<CCubeTexture8*>(p))
                nDone += UploadCubeTexture(*c);
            else if (auto* b = dynamic_cast<CBufferBase*>(p))
                nDone += UploadBuffer(*b);
        }
        return nDone;
    }

protected:
    void BackendBeginScene() override {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        (void)BackendFlushUploads(kDefaultFlushBudget);
    }

    void BackendClear(const RECT& r, DWORD flags, D3DCOLOR color, float z) override {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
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
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
        m_bStateDirty = true;  // masks were forced on for the clear
    }

    void BackendDraw(const CDrawCall& d) override {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        bool abTexture[kD3DMaxStages] = {};
        for (DWORD i = 0; i < kD3DMaxStages; ++i)  // uploads first: they use texture unit 0
            if (CTexture8* t = AsTexture(m_apTextures[i]))
                UploadTexture(*t);
            else if (CCubeTexture8* c = AsCubeTexture(m_apTextures[i]))
                UploadCubeTexture(*c);
        for (DWORD i = 0; i < kD3DMaxStages; ++i) abTexture[i] = BindTexture(i);
        CStateKey key = BuildStateKey(m_state, abTexture);
        for (int i = 0; i < key.stageCount; ++i)
            key.stages[i].cube = abTexture[i] && AsCubeTexture(m_apTextures[i]) != nullptr;
        const CProgram* prog = ProgramFor(key);
        if (!prog) return;
        glUseProgram(prog->program);
        ApplyRenderState();
        SetUniforms(*prog);

        CFvfLayout layout;
        if (!DecodeFvf(m_state.fvf, layout)) return;
        // Vertex data: the caller's bytes go through the stream buffer; buffers upload lazily.
        const BYTE* base = nullptr;
        if (d.pVertices) {
            const UINT nFirst = d.pIndices ? d.nMinIndex : 0;
            glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(static_cast<size_t>(d.nStride) * (nFirst + d.nVertices)),
                         d.pVertices, GL_STREAM_DRAW);
        } else {
            UploadBuffer(*d.pVertexBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, d.pVertexBuffer->m_nGpuName);
            base = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(d.nStartVertex) * d.nStride);
        }
        BindAttributes(*prog, layout, d.nStride, base);
        const GLenum mode = PrimitiveMode(d.type);
        if (d.pIndices) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIbo);
            const size_t nIdxBytes =
                static_cast<size_t>(d.nIndices) * (d.indexFormat == D3DFMT_INDEX16 ? 2 : 4);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(nIdxBytes), d.pIndices,
                         GL_STREAM_DRAW);
            glDrawElements(mode, static_cast<GLsizei>(d.nIndices),
                           d.indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
        } else if (d.pIndexBuffer) {
            UploadBuffer(*d.pIndexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.pIndexBuffer->m_nGpuName);
            const size_t nIdxSize = d.indexFormat == D3DFMT_INDEX16 ? 2 : 4;
            glDrawElements(mode, static_cast<GLsizei>(d.nIndices),
                           d.indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(d.nStartIndex * nIdxSize)));
        } else {
            glDrawArrays(mode, 0, static_cast<GLsizei>(d.nVertices));
        }
        for (GLint a : m_enabledAttribs)
            if (a >= 0) glDisableVertexAttribArray(static_cast<GLuint>(a));
        m_enabledAttribs.clear();
    }

    void BackendPresent() override {
        const GLint w = static_cast<GLint>(m_pp.BackBufferWidth),
                    h = static_cast<GLint>(m_pp.BackBufferHeight);
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(m_pWindow, &ww, &wh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The FBO holds the top row first; the window's row 0 is its bottom.
        glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        SDL_GL_SwapWindow(m_pWindow);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    }

    void BackendReset() override {
        DestroyBackBuffer();
        CreateBackBuffer();
        // Default-pool contents are gone; managed resources upload again at first use.
        std::lock_guard<std::mutex> lock(m_shared->m_mutex);
        for (CResourceBase* p : m_shared->m_live) p->m_nGpuVersion = 0;
        m_bStateDirty = true;
    }

private:
    void CreateBackBuffer() {
        const GLsizei w = static_cast<GLsizei>(m_pp.BackBufferWidth),
                      h = static_cast<GLsizei>(m_pp.BackBufferHeight);
        glGenTextures(1, &m_colorTex);
        glBindTexture(GL_TEXTURE_2D, m_colorTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glGenRenderbuffers(1, &m_depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRb);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_boundTex.fill(0);
    }

    void DestroyBackBuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteRenderbuffers(1, &m_depthRb);
        glDeleteTextures(1, &m_colorTex);
        m_fbo = m_depthRb = m_colorTex = 0;
    }

    void ApplyFixedState() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDisable(GL_DITHER);
        m_bStateDirty = true;
    }

    void DeleteGpu(EGpuKind kind, uint32_t name) {
        if (name == 0) return;
        if (kind == EGpuKind::Texture) {
            glDeleteTextures(1, &name);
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
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        t.m_nGpuVersion = v;
        return nBytes;
    }

    size_t UploadBuffer(CBufferBase& b) {
        std::lock_guard<std::mutex> lock(b.m_dataMutex);
        const uint64_t v = b.Version();
        if (b.m_nGpuName != 0 && b.m_nGpuVersion == v) return 0;
        if (b.OutstandingLocks() > 0) return 0;  // being written on another thread
        if (b.m_nGpuName == 0) glGenBuffers(1, &b.m_nGpuName);
        glBindBuffer(GL_ARRAY_BUFFER, b.m_nGpuName);
        glBufferData(GL_ARRAY_BUFFER, b.Length(), b.Data(),
                     b.Pool() == D3DPOOL_MANAGED ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
        b.m_nGpuVersion = v;
        return b.Length();
    }

    // Binds stage i's texture with its sampler state; false when the stage has none.
    bool BindTexture(DWORD i) {
        CResourceBase* t = AsTextureResource(m_apTextures[i]);
        if (!t || i >= static_cast<DWORD>(kFfStages) || t->m_nGpuName == 0) return false;
        const bool bCube = AsCubeTexture(m_apTextures[i]) != nullptr;
        const GLenum target = bCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(target, t->m_nGpuName);
        m_boundTex[i] = t->m_nGpuName;
        const DWORD* s = m_state.tss[i];
        auto wrap = [](DWORD a) {
            return a == D3DTADDRESS_CLAMP    ? GL_CLAMP_TO_EDGE
                   : a == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT
                                             : GL_REPEAT;
        };
        const bool bMag = s[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR, bMin = s[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        GLint minFilter = bMin ? GL_LINEAR : GL_NEAREST;
        if (s[D3DTSS_MIPFILTER] == D3DTEXF_POINT)
            minFilter = bMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (s[D3DTSS_MIPFILTER] >= D3DTEXF_LINEAR)
            minFilter = bMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        // A cube's face coordinates never leave their face; its edges clamp.
        glTexParameteri(target, GL_TEXTURE_WRAP_S, bCube ? GL_CLAMP_TO_EDGE : wrap(s[D3DTSS_ADDRESSU]));
        glTexParameteri(target, GL_TEXTURE_WRAP_T, bCube ? GL_CLAMP_TO_EDGE : wrap(s[D3DTSS_ADDRESSV]));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, bMag ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        return true;
    }

    const CProgram* ProgramFor(const CStateKey& key) {
        if (auto it = m_programs.find(key); it != m_programs.end()) return &it->second;
        const std::string vs = GenerateVertexShader(key), fs = GenerateFragmentShader(key);
        auto compile = [](GLenum type, const std::string& src) {
            const GLuint sh = glCreateShader(type);
            const char* p = src.c_str();
            glShaderSource(sh, 1, &p, nullptr);
            glCompileShader(sh);
            GLint ok = 0;
            glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                char log[1024] = {};
                glGetShaderInfoLog(sh, sizeof log, nullptr, log);
                std::fprintf(stderr, "d3d8: generated shader failed: %s\n%s\n", log, src.c_str());
            }
            return sh;
        };
        CProgram prog;
        prog.program = glCreateProgram();
        const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(prog.program, v);
        glAttachShader(prog.program, f);
        glBindAttribLocation(prog.program, 0, "a_pos");
        glLinkProgram(prog.program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(prog.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(prog.program);
            (void)Invalid("generated fixed-function program failed to link");
            return nullptr;
        }
        prog.uWvp = glGetUniformLocation(prog.program, "u_wvp");
        prog.uViewport = glGetUniformLocation(prog.program, "u_viewport");
        prog.uLitColor = glGetUniformLocation(prog.program, "u_litColor");
        prog.uTFactor = glGetUniformLocation(prog.program, "u_tfactor");
        prog.uAlphaRef = glGetUniformLocation(prog.program, "u_alphaRef");
        prog.aPos = glGetAttribLocation(prog.program, "a_pos");
        prog.aDiffuse = glGetAttribLocation(prog.program, "a_diffuse");
        glUseProgram(prog.program);
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(i);
            prog.aTex[i] = glGetAttribLocation(prog.program, ("a_tex" + n).c_str());
            const GLint s = glGetUniformLocation(prog.program, ("u_tex" + n).c_str());
            if (s >= 0) glUniform1i(s, i);
        }
        return &m_programs.emplace(key, prog).first->second;
    }

    void SetUniforms(const CProgram& p) {
        const D3DVIEWPORT8& vp = m_state.viewport;
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        if (p.uViewport >= 0)
            glUniform4f(p.uViewport, static_cast<float>(vp.X), static_cast<float>(vp.Y),
                        static_cast<float>(vp.Width), static_cast<float>(vp.Height));
        if (p.uWvp >= 0) {
            const D3DMATRIX m = Mul(Mul(m_state.world, m_state.view), m_state.projection);
            glUniformMatrix4fv(p.uWvp, 1, GL_FALSE, &m.m[0][0]);
        }
        const DWORD tf = m_state.rs[D3DRS_TEXTUREFACTOR];
        if (p.uTFactor >= 0)
            glUniform4f(p.uTFactor, Channel(tf, 16), Channel(tf, 8), Channel(tf, 0), Channel(tf, 24));
        if (p.uAlphaRef >= 0) glUniform1f(p.uAlphaRef, static_cast<float>(m_state.rs[D3DRS_ALPHAREF] & 0xFF));
        if (p.uLitColor >= 0) {
            const D3DMATERIAL8& mt = m_state.material;
            const DWORD amb = m_state.rs[D3DRS_AMBIENT];
            glUniform3f(p.uLitColor, mt.Emissive.r + mt.Ambient.r * Channel(amb, 16),
                        mt.Emissive.g + mt.Ambient.g * Channel(amb, 8),
                        mt.Emissive.b + mt.Ambient.b * Channel(amb, 0));
        }
    }

    void ApplyRenderState() {
        const DWORD* rs = m_state.rs;
        if (rs[D3DRS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
            if (src == D3DBLEND_BOTHSRCALPHA || src == D3DBLEND_BOTHINVSRCALPHA)
                dst = src;  // the BOTH factors set the destination too
            glBlendFunc(BlendFactor(src, true), BlendFactor(dst, false));
        } else {
            glDisable(GL_BLEND);
        }
        if (rs[D3DRS_ZENABLE]) {
            glEnable(GL_DEPTH_TEST);
            static const GLenum kFunc[] = {GL_LEQUAL,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
            glDepthFunc(kFunc[rs[D3DRS_ZFUNC] <= 8 ? rs[D3DRS_ZFUNC] : 0]);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
        glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
        // The y flip turns a face that is clockwise on the D3D screen counter-clockwise for GL.
        if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
        }
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                         : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                 : GL_FILL);
        m_bStateDirty = false;
    }

    void BindAttributes(const CProgram& p, const CFvfLayout& l, UINT nStride, const BYTE* base) {
        auto enable = [&](GLint loc, GLint n, GLenum type, GLboolean norm, size_t offset) {
            if (loc < 0) return;
            glEnableVertexAttribArray(static_cast<GLuint>(loc));
            glVertexAttribPointer(static_cast<GLuint>(loc), n, type, norm, static_cast<GLsizei>(nStride),
                                  base + offset);
            m_enabledAttribs.push_back(loc);
        };
        enable(p.aPos, l.bRhw ? 4 : 3, GL_FLOAT, GL_FALSE, 0);
        if (l.nDiffuse >= 0)
            enable(p.aDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<size_t>(l.nDiffuse));
        for (UINT i = 0; i < l.nTexCount; ++i)
            enable(p.aTex[i], l.anTexSize[i], GL_FLOAT, GL_FALSE, static_cast<size_t>(l.anTexOffset[i]));
    }

    SDL_Window* m_pWindow;
    SDL_GLContext m_context;
    GLuint m_fbo = 0, m_colorTex = 0, m_depthRb = 0, m_streamVbo = 0, m_streamIbo = 0;
    std::array<GLuint, kD3DMaxStages> m_boundTex{};
    std::unordered_map<CStateKey, CProgram, CStateKeyHash> m_programs;
    std::vector<GLint> m_enabledAttribs;  // reserved once; never grows past 10
    std::vector<uint32_t> m_scratch;      // upload conversion buffer, reused
    bool m_bStateDirty = true;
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
