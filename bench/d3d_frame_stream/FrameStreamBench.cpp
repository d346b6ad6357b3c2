// A frame as the demo and a map issue it: 320 indexed draws of 24 triangles each over four
// managed vertex buffers and one index buffer, eight managed textures, and between draws a world
// matrix, a texture, and every few draws blending, alpha test and depth writes switched. Drawn
// through the device (fixed-function programs, state shadow, lazy uploads already done) and as
// the same stream in raw GL (one GLSL program, the same buffers and textures, the same switches).
// The "ratio" counter is the device's time over raw GL's; the goal is at most 1.2. Each frame ends
// with glFinish, so both include the rendering. Runs on llvmpipe under the offscreen video driver.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include "bench/d3d_texture_upload/BenchDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kDraws = 320;
constexpr int kTextures = 8;
constexpr int kBuffers = 4;
constexpr UINT kGrid = 5;  // 5 x 5 vertices: 4 x 4 quads, 32 triangles a patch
constexpr UINT kVertices = kGrid * kGrid;
// Three of the patch's four rows of quads are drawn: 3 x 4 quads x 2 triangles = 24 of the 32, or
// the first 72 of the 96 indices.
constexpr UINT kTriangles = 24;
constexpr UINT kTexSide = 32;

// Position at byte 0, colour at 12, texture coordinates at 16, 24 bytes in all. The order must
// match kFvf, and RawFrame repeats the offsets 12 and 16 by hand, so a changed field has to be
// changed in all three places.
struct CVertex {  // XYZ | DIFFUSE | TEX1
    float x, y, z;
    DWORD c;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A square from -0.2 to 0.2 in x and y, with b setting its depth (0.50 to 0.53) and its blue. The
// colour parts are shifted into place without masking, so each must stay below 256: i and j reach
// 4 x 50 = 200, and b reaches 3 x 60 = 180. More grid columns or buffers would need smaller
// factors.
std::vector<CVertex> Patch(int b) {
    std::vector<CVertex> v;
    for (UINT j = 0; j < kGrid; ++j)
        for (UINT i = 0; i < kGrid; ++i)
            v.push_back({i * 0.1f - 0.2f, j * 0.1f - 0.2f, 0.5f + 0.01f * static_cast<float>(b),
                         0xFF000000u | (i * 50u) << 16 | (j * 50u) << 8 | static_cast<DWORD>(b * 60),
                         i / 4.0f, j / 4.0f});
    return v;
}

// Two triangles a quad, both wound the same way. The quad at i = 0, j = 0 has the corners a = 0, b
// = 1, c = 5, d = 6 and gives 0,1,5 and 1,6,5. The highest index is 24, the patch's last vertex.
std::vector<uint16_t> PatchIndices() {
    std::vector<uint16_t> idx;
    for (UINT j = 0; j + 1 < kGrid; ++j)
        for (UINT i = 0; i + 1 < kGrid; ++i) {
            const auto a = static_cast<uint16_t>(j * kGrid + i);
            const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + kGrid),
                       d = static_cast<uint16_t>(a + kGrid + 1);
            idx.insert(idx.end(), {a, b, c, b, d, c});
        }
    return idx;
}

std::vector<uint32_t> TexturePixels(int t) {
    std::vector<uint32_t> px(kTexSide * kTexSide);
    // The product wraps at 32 bits, and the shift by 8 leaves 24 bits of noise, so the top byte
    // stays 0xFF and each texel is opaque. The xor with t, at most 7, changes only the low bits of
    // blue, enough to make the textures differ.
    for (UINT i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | ((i * 2654435761u >> 8) ^ static_cast<uint32_t>(t));
    return px;
}

// The world matrix of draw k: a small move, as each object of a scene has its own.
void World(int k, float (&m)[16]) {
    std::memset(m, 0, sizeof m);
    // The move stands in elements 12 and 13, which is the fourth row to Direct3D and the fourth
    // column to GL. The same array therefore serves SetTransform and glUniformMatrix4fv without a
    // transpose. The move is at most 0.5, so a patch stays within 0.7 of the centre.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = std::sin(static_cast<float>(k)) * 0.5f;
    m[13] = std::cos(static_cast<float>(k) * 0.7f) * 0.5f;
}

class CFrameStream {
public:
    // Builds each resource twice from the same data, once through the device and once in GL. Any
    // failure returns early with m_bOk still false, so callers must ask Ok() before drawing. No GL
    // context is made here: the gl calls depend on the one that comes with the device, which is
    // why a null device ends the work first.
    CFrameStream() {
        if (!m_pDev) return;
        const std::vector<uint16_t> idx = PatchIndices();
        for (int b = 0; b < kBuffers; ++b) {
            const std::vector<CVertex> v = Patch(b);
            if (FAILED(m_pDev->CreateVertexBuffer(sizeof(CVertex) * kVertices, D3DUSAGE_WRITEONLY, kFvf,
                                                  D3DPOOL_MANAGED, &m_vb[b])))
                return;
            BYTE* p = nullptr;
            if (FAILED(m_vb[b]->Lock(0, 0, &p, 0))) return;
            std::memcpy(p, v.data(), sizeof(CVertex) * kVertices);
            m_vb[b]->Unlock();
            glGenBuffers(1, &m_glVb[b]);
            glBindBuffer(GL_ARRAY_BUFFER, m_glVb[b]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(CVertex) * kVertices), v.data(),
                         GL_STATIC_DRAW);
        }
        if (FAILED(m_pDev->CreateIndexBuffer(static_cast<UINT>(idx.size() * 2), D3DUSAGE_WRITEONLY,
                                             D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_ib)))
            return;
        BYTE* p = nullptr;
        if (FAILED(m_ib->Lock(0, 0, &p, 0))) return;
        std::memcpy(p, idx.data(), idx.size() * 2);
        m_ib->Unlock();
        glGenBuffers(1, &m_glIb);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_glIb);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
                     GL_STATIC_DRAW);
        for (int t = 0; t < kTextures; ++t) {
            const std::vector<uint32_t> px = TexturePixels(t);
            if (FAILED(m_pDev->CreateTexture(kTexSide, kTexSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             &m_tex[t])))
                return;
            D3DLOCKED_RECT lr{};
            if (FAILED(m_tex[t]->LockRect(0, &lr, nullptr, 0))) return;
            // Copied row by row because the locked pitch may be larger than the 32 x 4 = 128 bytes
            // of a row.
            for (UINT y = 0; y < kTexSide; ++y)
                std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &px[y * kTexSide], kTexSide * 4);
            m_tex[t]->UnlockRect(0);
            glGenTextures(1, &m_glTex[t]);
            glBindTexture(GL_TEXTURE_2D, m_glTex[t]);
            // GL_BGRA with the reversed packed type reads each uint32_t as 0xAARRGGBB, the layout
            // of D3DFMT_A8R8G8B8, so both textures hold the same texels.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexSide, kTexSide, 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
            // Needed for more than looks: GL's default minifying filter expects mipmaps, and with
            // only level 0 given the texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        // Comes after all buffers and textures exist, since it draws a device frame that uses
        // them.
        if (!MakeRawProgram()) return;
        m_bOk = true;
        DeviceFrame();  // uploads and program compiles happen once, before timing
        RawFrame();
    }
    // Also runs after a constructor that stopped halfway: the device's objects are tested for
    // null, and GL ignores names that are still 0. m_pDev is not released here because it belongs
    // to m_window, which outlives this body.
    ~CFrameStream() {
        for (auto* p : m_vb)
            if (p) p->Release();
        for (auto* p : m_tex)
            if (p) p->Release();
        if (m_ib) m_ib->Release();
        if (m_pDev) {
            glDeleteBuffers(kBuffers, m_glVb);
            glDeleteBuffers(1, &m_glIb);
            glDeleteTextures(kTextures, m_glTex);
            if (m_program) glDeleteProgram(m_program);
        }
    }
    // The object holds plain pointers and GL names that its destructor frees, so a copy would free
    // them twice.
    CFrameStream(const CFrameStream&) = delete;
    CFrameStream& operator=(const CFrameStream&) = delete;

    [[nodiscard]] bool Ok() const { return m_bOk; }

    // One frame through the device. RawFrame must issue the same draws with the same switches, or
    // the ratio no longer compares equal work; a change here belongs there too.
    void DeviceFrame() {
        IDirect3DDevice8* d = m_pDev;
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // 0x40 is 64, the number written out in the raw fragment shader's test.
        d->SetRenderState(D3DRS_ALPHAREF, 0x40);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        // Given a vertex format code instead of a shader handle, Direct3D 8 uses its
        // fixed-function vertex processing.
        d->SetVertexShader(kFvf);
        d->SetIndices(m_ib, 0);
        for (int k = 0; k < kDraws; ++k) {
            // The state flips every 8 draws, 40 times a frame: draws 0 to 7 have alpha test and
            // depth writes, 8 to 15 blend without them, and so on. Draw 0 sets all three, so a
            // frame does not depend on the blending group (312 to 319) that ended the one before.
            if (k % 8 == 0) {
                const bool bBlend = (k / 8) % 2 != 0;
                d->SetRenderState(D3DRS_ALPHABLENDENABLE, bBlend);
                d->SetRenderState(D3DRS_ALPHATESTENABLE, !bBlend);
                d->SetRenderState(D3DRS_ZWRITEENABLE, !bBlend);
            }
            float m[16];
            World(k, m);
            d->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(m));
            // With 8 textures and 4 buffers, both change on every draw, and texture t always meets
            // buffer t % 4.
            d->SetTexture(0, m_tex[k % kTextures]);
            d->SetStreamSource(0, m_vb[k % kBuffers], sizeof(CVertex));
            d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kVertices, 0, kTriangles);
        }
        d->EndScene();
        glFinish();
    }

    // The GL twin of DeviceFrame. It sets each state it relies on itself, because the device may
    // have drawn just before and left other values.
    void RawFrame() {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);  // the device's target, as the device draws there
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_glIb);
        for (int k = 0; k < kDraws; ++k) {
            if (k % 8 == 0) {
                const bool bBlend = (k / 8) % 2 != 0;
                if (bBlend)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
                // GLSL has no alpha test state to switch, so the fragment shader does the test and
                // this uniform turns it on or off.
                glUniform1f(m_uAlphaTest, bBlend ? 0.0f : 1.0f);
                glDepthMask(bBlend ? GL_FALSE : GL_TRUE);
            }
            float m[16];
            World(k, m);
            glUniformMatrix4fv(m_uWorld, 1, GL_FALSE, m);
            glBindTexture(GL_TEXTURE_2D, m_glTex[k % kTextures]);
            glBindBuffer(GL_ARRAY_BUFFER, m_glVb[k % kBuffers]);
            // An attribute pointer remembers the buffer bound when it is set, so the three calls
            // must follow each glBindBuffer and cannot move out of the loop.
            glVertexAttribPointer(m_aPos, 3, GL_FLOAT, GL_FALSE, sizeof(CVertex), nullptr);
            // The DWORD 0xAARRGGBB lies in memory as B, G, R, A on a little-endian machine;
            // GL_BGRA swaps it back, and GL accepts that size only with normalized unsigned bytes.
            glVertexAttribPointer(m_aColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CVertex),
                                  reinterpret_cast<const void*>(12));
            glVertexAttribPointer(m_aTex, 2, GL_FLOAT, GL_FALSE, sizeof(CVertex),
                                  reinterpret_cast<const void*>(16));
            glEnableVertexAttribArray(m_aPos);
            glEnableVertexAttribArray(m_aColor);
            glEnableVertexAttribArray(m_aTex);
            // The range end is inclusive, hence kVertices - 1 = 24 where the device's call takes
            // the count 25. Likewise GL counts indices, 24 x 3 = 72, and the device triangles.
            glDrawRangeElements(GL_TRIANGLES, 0, kVertices - 1, kTriangles * 3, GL_UNSIGNED_SHORT, nullptr);
        }
        // The arrays are switched off so that they do not stay enabled for draws made after this
        // frame.
        glDisableVertexAttribArray(m_aPos);
        glDisableVertexAttribArray(m_aColor);
        glDisableVertexAttribArray(m_aTex);
        glFinish();
    }

private:
    // Builds the program RawFrame uses, looks up its inputs and finds the framebuffer to draw
    // into. Returns false when the program does not link.
    bool MakeRawProgram() {
        const char* vs =
            "#version 120\nattribute vec3 a_pos;\nattribute vec4 a_color;\nattribute vec2 a_tex;\n"
            "uniform mat4 u_world;\nvarying vec4 v_color;\nvarying vec2 v_tex;\n"
            "void main() { gl_Position = u_world * vec4(a_pos, 1.0); v_color = a_color; v_tex = a_tex; }\n";
        // The test rounds alpha to a byte before comparing, as an 8-bit reference needs: 0.25 x
        // 255 + 0.5 = 64.25 becomes 64, which is not greater than 64, so the pixel is dropped.
        const char* fs =
            "#version 120\nuniform sampler2D u_tex;\nuniform float u_alphaTest;\nvarying vec4 v_color;\n"
            "varying vec2 v_tex;\nvoid main() { vec4 c = v_color * texture2D(u_tex, v_tex);\n"
            "if (u_alphaTest > 0.5 && !(floor(c.a * 255.0 + 0.5) > 64.0)) discard;\n"
            "gl_FragColor = c; }\n";
        // The compile status is not asked for; a shader that failed to compile makes the link
        // fail, and the check below catches that.
        auto compile = [](GLenum kind, const char* src) {
            const GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            return s;
        };
        const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
        m_program = glCreateProgram();
        glAttachShader(m_program, v);
        glAttachShader(m_program, f);
        glLinkProgram(m_program);
        // Attached shaders are only marked for deletion and go away with the program.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        m_aPos = static_cast<GLuint>(glGetAttribLocation(m_program, "a_pos"));
        m_aColor = static_cast<GLuint>(glGetAttribLocation(m_program, "a_color"));
        m_aTex = static_cast<GLuint>(glGetAttribLocation(m_program, "a_tex"));
        m_uWorld = glGetUniformLocation(m_program, "u_world");
        m_uAlphaTest = glGetUniformLocation(m_program, "u_alphaTest");
        // glUniform1i acts on the program in use, so this must come first. The sampler's unit 0
        // matches glActiveTexture in RawFrame.
        glUseProgram(m_program);
        glUniform1i(glGetUniformLocation(m_program, "u_tex"), 0);
        // Draw where the device draws: the framebuffer it has bound after its own first frame.
        DeviceFrame();
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        m_fbo = static_cast<GLuint>(fbo);
        return true;
    }

    d3dbench::CBenchWindowDevice m_window{"KvFrameStreamBench"};  // first, so that it is released last
    // Borrowed from m_window, so it must be declared after it; the constructor checks it for null.
    IDirect3DDevice8* m_pDev = m_window.Dev();
    IDirect3DVertexBuffer8* m_vb[kBuffers] = {};
    IDirect3DIndexBuffer8* m_ib = nullptr;
    IDirect3DTexture8* m_tex[kTextures] = {};
    GLuint m_glVb[kBuffers] = {}, m_glIb = 0, m_glTex[kTextures] = {};
    GLuint m_program = 0, m_fbo = 0, m_aPos = 0, m_aColor = 0, m_aTex = 0;
    GLint m_uWorld = -1, m_uAlphaTest = -1;
    // Set only once everything, the raw program included, has been built.
    bool m_bOk = false;
};

void BM_DeviceFrameStream(benchmark::State& state) {
    // Set up before the timed loop, so the buffers, textures and first frames are not part of the
    // measured time.
    CFrameStream s;
    if (!s.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) s.DeviceFrame();
}
BENCHMARK(BM_DeviceFrameStream)->Unit(benchmark::kMillisecond);

void BM_RawGlFrameStream(benchmark::State& state) {
    CFrameStream s;
    if (!s.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) s.RawFrame();
}
BENCHMARK(BM_RawGlFrameStream)->Unit(benchmark::kMillisecond);

// Both streams back to back in each iteration, so the ratio compares like with like.
void BM_DeviceOverRawRatio(benchmark::State& state) {
    // One object serves both streams, so they share the device, its framebuffer and the GL
    // context.
    CFrameStream s;
    if (!s.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    d3dbench::RunRatio(
        state, [&] { s.DeviceFrame(); }, [&] { s.RawFrame(); });
}
BENCHMARK(BM_DeviceOverRawRatio)->Unit(benchmark::kMillisecond);

}  // namespace
