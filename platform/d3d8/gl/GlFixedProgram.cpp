// Compiling, linking and feeding the generated fixed-function programs.
#define GL_GLEXT_PROTOTYPES 1
#include "gl/GlFixedProgram.h"

#include "core/Resources.h"

#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform::d3d {
namespace {

GLuint Compile(GLenum type, const std::string& src) {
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
}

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

void CGlProgramCache::Clear() {
    for (auto& [key, p] : m_programs) glDeleteProgram(p->program);
    m_programs.clear();
}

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
    p.aPos = glGetAttribLocation(p.program, "a_pos");
    p.aNormal = glGetAttribLocation(p.program, "a_normal");
    p.aDiffuse = glGetAttribLocation(p.program, "a_diffuse");
    p.aSpecular = glGetAttribLocation(p.program, "a_specular");
    glUseProgram(p.program);
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        p.aTex[i] = glGetAttribLocation(p.program, ("a_tex" + n).c_str());
        const GLint s = glGetUniformLocation(p.program, ("u_tex" + n).c_str());
        if (s >= 0) glUniform1i(s, i);  // stage i samples texture unit i
    }
    for (int u = 0; u < kFfUniformCount; ++u) {
        const CFfUniformInfo& info = FfUniform(u);
        std::string name = info.szName;
        if (info.nCount > 1) name += "[0]";
        p.loc[u] = glGetUniformLocation(p.program, name.c_str());
        p.abNeeded[u] = p.loc[u] >= 0;
    }
    std::memset(p.values, 0, sizeof p.values);
    return m_programs.emplace(key, std::move(prog)).first->second.get();
}

void CGlProgramCache::Use(CFfProgram& p, const CDeviceState& s, const CStateKey& key) {
    glUseProgram(p.program);
    ComputeFfUniforms(s, key, p.abNeeded, m_values);
    for (int u = 0; u < kFfUniformCount; ++u) {
        if (!p.abNeeded[u]) continue;
        const CFfUniformInfo& info = FfUniform(u);
        const size_t nBytes = static_cast<size_t>(FfShapeFloats(info.shape) * info.nCount) * sizeof(float);
        float* pOld = p.values + info.nOffset;
        const float* pNew = m_values + info.nOffset;
        if (p.bUploaded && std::memcmp(pOld, pNew, nBytes) == 0) continue;
        Upload(info, p.loc[u], pNew);
        std::memcpy(pOld, pNew, nBytes);
    }
    p.bUploaded = true;
}

}  // namespace platform::d3d
