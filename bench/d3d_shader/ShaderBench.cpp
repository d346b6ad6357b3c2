// Two costs of the shader path, as ratios against the raw library doing the same work:
// - the 13 pairs of the project's shaders assembled, created, translated and linked by a first
//   draw, against compiling and linking the same GLSL directly;
// - 1,000 small draws alternating two shader pairs (every draw a cache hit), against the same draws
//   alternating two fixed-function states.
// Runs on llvmpipe under the offscreen video driver.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include "bench/d3d_texture_upload/BenchDevice.h"
#include "shader/ShaderGlsl.h"
#include "tools/kvcontent/ContentShaders.h"

#include <kv/d3d8/AsmParser.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform::d3d;

// Each row is a vertex shader and a pixel shader, named exactly as the file list names them,
// because the names are the keys into m_texts. Order matters for the first two rows: MakeDrawPairs
// takes them for the alternating draws. They share one vertex shader, so those draws differ in
// pixel shader.
const char* const kPairs[][2] = {
    {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Glare.psh"},
    {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Bloom.psh"},
    {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Star.psh"},
    {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\AfterImage.psh"},
    {"Shader\\Blur\\Blur.vsh", "Shader\\Blur\\Blur.psh"},
    {"Shader\\Blur\\Blur_.vsh", "Shader\\Blur\\Blur_.psh"},
    {"Shader\\CameraImage\\CameraImage.vsh", "Shader\\CameraImage\\CameraImage.psh"},
    {"Shader\\Sampler.vsh", "Shader\\Sampler.psh"},
    {"Shader\\GausianFilter\\GausianFilter.vsh", "Shader\\GausianFilter\\GausianFilter_s.psh"},
    {"Shader\\GausianFilter\\GausianFilter.vsh", "Shader\\GausianFilter\\GausianFilter_r.psh"},
    {"Shader\\Dof_r.vsh", "Shader\\Dof_r.psh"},
    {"Shader\\Water.vsh", "Shader\\Water.psh"},
    {"Shader\\Water.vsh", "Shader\\InWater.psh"},
};
// One declaration serves both sides: the device gets it with CreateVertexShader, and the
// constructor parses it for the directly compiled GLSL.
const DWORD kDecl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                       D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_END()};

struct CVertex {
    float x, y, z, u, v, w;
};
// Corners in strip order, top left, top right, bottom left, bottom right, so four vertices make
// the two triangles each draw asks for.
const CVertex kQuad[4] = {
    {-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 1, 0, 0}, {-1, -1, 0.5f, 0, 1, 0}, {1, -1, 0.5f, 1, 1, 0}};

// Shared by both sides: the device path serializes the result into shader tokens, the direct path
// generates GLSL from it.
CShaderIr Assemble(const std::string& text) {
    AsmParser parser("bench", text.data(), text.size());
    CShaderIr ir;
    (void)parser.Parse(ir);
    return ir;
}

// Holds the inputs and both halves of each ratio. The constructor never touches the device, so an
// owner can build one first and then ask Ok() before calling anything that draws.
class CShaderBench {
public:
    CShaderBench() {
        // The texts must be loaded before the loop over kPairs below looks them up by name.
        for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles()) m_texts[f.szName] = f.Text();
        CStateKey key;
        // Clears every byte of the key, padding included, so the GLSL is generated for an all-zero
        // state.
        std::memset(&key, 0, sizeof key);
        CVertexDecl decl;
        (void)ParseDeclaration(kDecl, decl);
        // The first five samplers are declared 2D and the last three are left at 0, the same for
        // every pair.
        const uint8_t samplers[8] = {kSampler2D, kSampler2D, kSampler2D, kSampler2D, kSampler2D, 0, 0, 0};
        for (const auto& pair : kPairs)
            m_glsl.emplace_back(GenerateShaderVertexGlsl(Assemble(m_texts[pair[0]]), decl, key),
                                GenerateShaderPixelGlsl(Assemble(m_texts[pair[1]]), samplers, key));
    }
    [[nodiscard]] bool Ok() const { return m_pDev != nullptr; }

    // Text to a linked program through the device: assemble, create, draw once, delete.
    void DevicePairs() {
        for (const auto& pair : kPairs) {
            // Assembling and serializing are repeated on every pass and count towards the device's
            // time, whereas RawPairs starts from GLSL generated once in the constructor.
            const std::vector<DWORD> vs = SerializeShaderIr(Assemble(m_texts[pair[0]]));
            const std::vector<DWORD> ps = SerializeShaderIr(Assemble(m_texts[pair[1]]));
            // New handles for each pair. Both are unbound again after the draw, the vertex shader
            // by selecting a plain vertex format, so neither is current when it is deleted.
            DWORD hVs = 0, hPs = 0;
            (void)m_pDev->CreateVertexShader(kDecl, vs.data(), &hVs, 0);
            (void)m_pDev->CreatePixelShader(ps.data(), &hPs);
            (void)m_pDev->SetVertexShader(hVs);
            (void)m_pDev->SetPixelShader(hPs);
            (void)m_pDev->BeginScene();
            (void)m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(CVertex));
            (void)m_pDev->EndScene();
            (void)m_pDev->SetPixelShader(0);
            (void)m_pDev->SetVertexShader(D3DFVF_XYZ);
            (void)m_pDev->DeleteVertexShader(hVs);
            (void)m_pDev->DeletePixelShader(hPs);
        }
        (void)FlushUploads(m_pDev, 0);  // frees the deleted pairs' programs
        // Waits for the queued work, so that it is charged to this half of the ratio and not to
        // the baseline timed next.
        glFinish();
    }

    // The same GLSL compiled and linked directly.
    void RawPairs() {
        // One pass builds 13 programs from 26 shader objects and keeps none of them, so the next
        // pass compiles everything again.
        for (const auto& [vs, fs] : m_glsl) {
            const GLuint p = glCreateProgram();
            for (const auto& [type, src] : {std::pair<GLenum, const std::string*>{GL_VERTEX_SHADER, &vs},
                                            std::pair<GLenum, const std::string*>{GL_FRAGMENT_SHADER, &fs}}) {
                const GLuint s = glCreateShader(type);
                const char* pSrc = src->c_str();
                // With no length array, gl reads the source up to its terminating zero, which
                // c_str() supplies.
                glShaderSource(s, 1, &pSrc, nullptr);
                glCompileShader(s);
                glAttachShader(p, s);
                // An attached shader is only marked for deletion here; it goes when
                // glDeleteProgram below releases the program.
                glDeleteShader(s);
            }
            glLinkProgram(p);
            // Drivers finish compiling at the first draw with a program, as the device's path does.
            glUseProgram(p);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            // A program still in use would only be marked for deletion, so it is unbound first.
            glUseProgram(0);
            glDeleteProgram(p);
        }
        glFinish();
    }

    // Must run once before ShaderDraws, which otherwise would bind the zero handles. It is kept
    // apart so that assembling and creating stay out of the timed draws.
    void MakeDrawPairs() {
        for (int i = 0; i < 2; ++i) {
            const std::vector<DWORD> vs = SerializeShaderIr(Assemble(m_texts[kPairs[i][0]]));
            const std::vector<DWORD> ps = SerializeShaderIr(Assemble(m_texts[kPairs[i][1]]));
            (void)m_pDev->CreateVertexShader(kDecl, vs.data(), &m_drawVs[i], 0);
            (void)m_pDev->CreatePixelShader(ps.data(), &m_drawPs[i]);
        }
    }
    void ShaderDraws() {
        (void)m_pDev->BeginScene();
        // Even draws use pair 0 and odd draws pair 1, so each of the 1,000 draws switches: draw
        // 999 leaves pair 1 bound and the next call starts with pair 0.
        for (int i = 0; i < 1000; ++i) {
            (void)m_pDev->SetVertexShader(m_drawVs[i & 1]);
            (void)m_pDev->SetPixelShader(m_drawPs[i & 1]);
            (void)m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(CVertex));
        }
        (void)m_pDev->EndScene();
        glFinish();
    }
    // Runs right after ShaderDraws in each iteration, so it first drops the shader pair left bound
    // there. The stride stays sizeof(CVertex), which steps over the w that this vertex format
    // doesn't read.
    void FixedDraws() {
        (void)m_pDev->SetPixelShader(0);
        (void)m_pDev->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
        (void)m_pDev->BeginScene();
        // Only the colour operation of stage 0 changes, MODULATE on even draws and SELECTARG2 on
        // odd ones.
        for (int i = 0; i < 1000; ++i) {
            (void)m_pDev->SetTextureStageState(0, D3DTSS_COLOROP,
                                               (i & 1) ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
            (void)m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(CVertex));
        }
        (void)m_pDev->EndScene();
        glFinish();
    }

private:
    d3dbench::CBenchWindowDevice m_window{"KvShaderBench"};  // first, so that it is released last
    // Borrowed from m_window, which releases it; it must be declared after m_window because it is
    // initialized from it. Null when the device could not be made.
    IDirect3DDevice8* m_pDev = m_window.Dev();
    std::map<std::string, std::string> m_texts;
    // Vertex and pixel GLSL of each pair, in the order of kPairs.
    std::vector<std::pair<std::string, std::string>> m_glsl;
    DWORD m_drawVs[2] = {}, m_drawPs[2] = {};
};

void BM_ShaderPairsFromText(benchmark::State& state) {
    CShaderBench bench;
    if (!bench.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    // The bench is built before the timed loop, so loading texts and generating GLSL are in
    // neither time.
    d3dbench::RunRatio(
        state, [&] { bench.DevicePairs(); }, [&] { bench.RawPairs(); });
}
BENCHMARK(BM_ShaderPairsFromText)->Unit(benchmark::kMillisecond);

void BM_ShaderDrawCacheHits(benchmark::State& state) {
    CShaderBench bench;
    if (!bench.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    bench.MakeDrawPairs();
    d3dbench::RunRatio(
        state, [&] { bench.ShaderDraws(); }, [&] { bench.FixedDraws(); });
}
BENCHMARK(BM_ShaderDrawCacheHits)->Unit(benchmark::kMillisecond);

}  // namespace
