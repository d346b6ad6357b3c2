// Compiling, linking and feeding the generated fixed-function programs.
#define GL_GLEXT_PROTOTYPES 1
#include "gl/GlFixedProgram.h"

#include "core/Resources.h"
#include "shader/ShaderGlsl.h"

#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform::d3d {
namespace {

// Returns the shader object whether or not it compiled, so the caller still has something to
// attach and must delete it. A failure prints the log and the whole source to stderr; GetShader
// takes the result through pbOk, while Get passes nothing and relies on the link status.
GLuint Compile(GLenum type, const std::string& src, bool* pbOk = nullptr) {
    const GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    // The null length array makes GL read src up to its terminating NUL. GL copies the text, so
    // src need not outlive the call.
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d8: generated shader failed: %s\n%s\n", log, src.c_str());
    }
    if (pbOk) *pbOk = ok != 0;
    return sh;
}

// Attribute, sampler and uniform locations of a linked program.
void FindLocations(CFfProgram& p) {
    // An attribute that the linker dropped or the source never declared gives -1, here and for the
    // arrays below.
    p.aPos = glGetAttribLocation(p.program, "a_pos");
    p.aNormal = glGetAttribLocation(p.program, "a_normal");
    p.aDiffuse = glGetAttribLocation(p.program, "a_diffuse");
    p.aSpecular = glGetAttribLocation(p.program, "a_specular");
    // glUniform1i writes to the program in use, so it has to be made current before the sampler
    // loop. Sampler values stay in the program object, which is why setting them once after
    // linking is enough.
    glUseProgram(p.program);
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        p.aTex[i] = glGetAttribLocation(p.program, ("a_tex" + n).c_str());
        const GLint s = glGetUniformLocation(p.program, ("u_tex" + n).c_str());
        if (s >= 0) glUniform1i(s, i);  // stage i samples texture unit i
    }
    for (int i = 0; i < 16; ++i)
        p.aV[i] = glGetAttribLocation(p.program, ("a_v" + std::to_string(i)).c_str());
    p.locC = glGetUniformLocation(p.program, "c[0]");
    p.locPc = glGetUniformLocation(p.program, "pc[0]");
    for (int u = 0; u < kFfUniformCount; ++u) {
        const CFfUniformInfo& info = FfUniform(u);
        std::string name = info.szName;
        // An array is looked up by its first element; Upload then sends nCount elements from that
        // location.
        if (info.nCount > 1) name += "[0]";
        p.loc[u] = glGetUniformLocation(p.program, name.c_str());
        // A uniform the generated source does not use has location -1, so Use neither compares nor
        // uploads it.
        p.abNeeded[u] = p.loc[u] >= 0;
    }
    // The zeros are not taken as the program's uniform values: bUploaded is still false, so the
    // first Use uploads each needed uniform even if it is all zero.
    std::memset(p.values, 0, sizeof p.values);
}

// Sends one table entry, nCount elements of its shape, to the current program. The caller must
// have called glUseProgram for the program that loc came from.
void Upload(const CFfUniformInfo& u, GLint loc, const float* v) {
    switch (u.shape) {
        case EFfUniformShape::Float:
            glUniform1fv(loc, u.nCount, v);
            break;
        case EFfUniformShape::Vec3:
            glUniform3fv(loc, u.nCount, v);
            break;
        case EFfUniformShape::Vec4:
            glUniform4fv(loc, u.nCount, v);
            break;
        case EFfUniformShape::Mat3:
            glUniformMatrix3fv(loc, u.nCount, GL_FALSE, v);
            break;
        default:
            // Direct3D's row-vector matrix as its 16 floats: GLSL reads them as columns, so
            // M * v in the shader is v · M in Direct3D.
            glUniformMatrix4fv(loc, u.nCount, GL_FALSE, v);
            break;
    }
}

}  // namespace

// CFfProgram has no destructor that frees its GL program, so the names are deleted here before the
// maps drop their entries. Only m_shaderPrograms can hold null entries, left by pairs that failed
// to link.
void CGlProgramCache::Clear() {
    for (auto& [key, p] : m_programs) glDeleteProgram(p->program);
    m_programs.clear();
    for (auto& [key, p] : m_shaderPrograms)
        if (p) glDeleteProgram(p->program);
    m_shaderPrograms.clear();
}

// Either side may be null, and the fixed-function generator then supplies that side from key.ff. A
// pair is compiled once, and its result, good or bad, is stored under the key.
CFfProgram* CGlProgramCache::GetShader(const CProgramKey& key, const CShaderObject* pVs,
                                       const CShaderObject* pPs) {
    // A hit never looks at pVs or pPs, so the key's handles must identify the shaders passed in. A
    // stored null comes back as null without another compile.
    if (auto it = m_shaderPrograms.find(key); it != m_shaderPrograms.end()) return it->second.get();
    const std::string vs =
        pVs ? GenerateShaderVertexGlsl(pVs->ir, pVs->decl, key.ff) : GenerateVertexShader(key.ff);
    const std::string fs =
        pPs ? GenerateShaderPixelGlsl(pPs->ir, key.samplers, key.ff) : GenerateFragmentShader(key.ff);
    bool bVsOk = false, bFsOk = false;
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, &bVsOk);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, &bFsOk);
    auto prog = std::make_unique<CFfProgram>();
    CFfProgram& p = *prog;
    p.program = glCreateProgram();
    glAttachShader(p.program, v);
    glAttachShader(p.program, f);
    // GL 2.1 draws only with attribute 0 enabled: give it the first declared input.
    if (pVs && pVs->decl.nElements > 0)
        glBindAttribLocation(p.program, 0, ("a_v" + std::to_string(pVs->decl.elements[0].reg)).c_str());
    else
        glBindAttribLocation(p.program, 0, "a_pos");
    glLinkProgram(p.program);
    // Attached shaders are only marked for deletion and go away with the program, so one
    // glDeleteProgram later frees everything.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok || !bVsOk || !bFsOk) {
        char log[1024] = {};
        glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d8: shader program failed to link: %s\n--- vertex\n%s--- fragment\n%s\n", log,
                     vs.c_str(), fs.c_str());
        glDeleteProgram(p.program);
        (void)Invalid("a translated shader program failed to compile or link");
        m_shaderPrograms.emplace(key, nullptr);  // once: the pair's draws are refused from now on
        return nullptr;
    }
    FindLocations(p);
    // The map owns the program through a unique_ptr, so the returned pointer survives rehashing.
    // It is valid until ForgetShader or Clear removes the entry.
    return m_shaderPrograms.emplace(key, std::move(prog)).first->second.get();
}

// Use comes first because it makes the program current for the glUniform4fv calls below. The
// vertex and pixel constants are compared as whole blocks: one changed register resends its entire
// block, and a block the program does not read is skipped.
void CGlProgramCache::UseShader(CFfProgram& p, const CDeviceState& s, const CStateKey& key) {
    Use(p, s, key);
    if (p.locC >= 0 && (!p.bConstantsUploaded || std::memcmp(p.c, s.vsConstants, sizeof p.c) != 0)) {
        glUniform4fv(p.locC, kD3DVertexShaderConstants, &s.vsConstants[0][0]);
        std::memcpy(p.c, s.vsConstants, sizeof p.c);
    }
    if (p.locPc >= 0 && (!p.bConstantsUploaded || std::memcmp(p.pc, s.psConstants, sizeof p.pc) != 0)) {
        glUniform4fv(p.locPc, kD3DPixelShaderConstants, &s.psConstants[0][0]);
        std::memcpy(p.pc, s.psConstants, sizeof p.pc);
    }
    // Set after both blocks, since they share this flag: on the first call each block is sent even
    // when it equals the zeros in p.c or p.pc.
    p.bConstantsUploaded = true;
}

// Drops each pair whose chosen side has this handle, including remembered failures, so a later
// shader given the same handle value cannot hit an old entry. The handle must be nonzero, because
// 0 in a key marks a fixed-function side.
void CGlProgramCache::ForgetShader(DWORD handle, bool bPixel) {
    for (auto it = m_shaderPrograms.begin(); it != m_shaderPrograms.end();) {
        if ((bPixel ? it->first.ps : it->first.vs) == handle) {
            if (it->second) glDeleteProgram(it->second->program);
            it = m_shaderPrograms.erase(it);
        } else {
            ++it;
        }
    }
}

// Looks up or builds the program for a purely fixed-function key. The pointer stays owned by
// m_programs and lasts until Clear.
CFfProgram* CGlProgramCache::Get(const CStateKey& key) {
    if (auto it = m_programs.find(key); it != m_programs.end()) return it->second.get();
    auto prog = std::make_unique<CFfProgram>();
    CFfProgram& p = *prog;
    p.program = glCreateProgram();
    const GLuint v = Compile(GL_VERTEX_SHADER, GenerateVertexShader(key));
    const GLuint f = Compile(GL_FRAGMENT_SHADER, GenerateFragmentShader(key));
    glAttachShader(p.program, v);
    glAttachShader(p.program, f);
    glBindAttribLocation(p.program, 0, "a_pos");  // attribute 0 must be the position in GL 2.1
    glLinkProgram(p.program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p.program);
        (void)Invalid("generated fixed-function program failed to link");
        return nullptr;
    }
    FindLocations(p);
    return m_programs.emplace(key, std::move(prog)).first->second.get();
}

// Computes this draw's uniforms into m_values, then compares each needed one with the copy the
// program last received. The key should be the one p was generated from, since it steers the
// computation.
void CGlProgramCache::Use(CFfProgram& p, const CDeviceState& s, const CStateKey& key) {
    glUseProgram(p.program);
    ComputeFfUniforms(s, key, p.abNeeded, m_values);
    for (int u = 0; u < kFfUniformCount; ++u) {
        if (!p.abNeeded[u]) continue;
        const CFfUniformInfo& info = FfUniform(u);
        // Size of the whole array, not of one element: a Vec4 uniform with nCount 8 is 4 * 8 = 32
        // floats, or 128 bytes.
        const size_t nBytes = static_cast<size_t>(FfShapeFloats(info.shape) * info.nCount) * sizeof(float);
        float* pOld = p.values + info.nOffset;
        const float* pNew = m_values + info.nOffset;
        // Each program has its own copy in p.values because GL keeps uniform values per program;
        // m_values is scratch shared by all of them.
        if (p.bUploaded && std::memcmp(pOld, pNew, nBytes) == 0) continue;
        Upload(info, p.loc[u], pNew);
        std::memcpy(pOld, pNew, nBytes);
    }
    p.bUploaded = true;
}

}  // namespace platform::d3d
