// vs.1.1 as GLSL: one block per instruction computing a vec4 and writing the masked components.
// The scalar instructions follow the reference's code rather than its prose: rcp and rsq of 0 give
// the largest finite float (so a later multiplication by 0 gives 0, not NaN), of exactly 1 give 1.
#include "ff/FfUniforms.h"
#include "shader/ShaderGlsl.h"

#include <charconv>

namespace platform::d3d {

// std::to_chars gives the shortest decimal form that reads back to the same float and takes no
// decimal comma from the locale. Whole numbers come out bare, so 1.0f is "1" and becomes "1.0";
// without the suffix GLSL would read an int. A form such as "1e+20" is already a float literal.
// The input must be finite, which CheckShaderIr enforces for def values.
std::string GlslFloat(float f) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

namespace {

std::string N(int i) {
    return std::to_string(i);
}

const char kXyzw[] = "xyzw";

// Two bits per component, x in the lowest pair. 0x1B holds 3, 2, 1, 0 from the bottom up and gives
// ".wzyx"; 0xE4 is the identity and needs no suffix.
std::string Swizzle(uint8_t sw) {
    if (sw == 0xE4) return {};
    std::string s = ".";
    for (int i = 0; i < 4; ++i) s += kXyzw[(sw >> (2 * i)) & 3];
    return s;
}

// Bit 0 is x and bit 3 is w, so 0x5 gives "xz". A mask of 0 gives an empty string, which cannot
// follow the dot in an assignment; CheckDest rules that mask out.
std::string Mask(uint8_t mask) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) s += kXyzw[i];
    return s;
}

// The result points into ir.defs and lives only as long as that vector is unchanged. Null means
// the constant comes from the uniform array.
const float* DefOf(const CShaderIr& ir, int index) {
    for (const CShaderDef& d : ir.defs)
        if (d.index == index) return d.value;
    return nullptr;
}

std::string Vec4(const float* v) {
    return "vec4(" + GlslFloat(v[0]) + ", " + GlslFloat(v[1]) + ", " + GlslFloat(v[2]) + ", " +
           GlslFloat(v[3]) + ")";
}

// The register a source names, nRow registers further on (the rows of the matrix macros).
std::string Register(const CShaderIr& ir, const CSrcReg& s, int nRow) {
    const int index = s.index + nRow;
    switch (s.type) {
        case ERegType::Temp:
            return "r" + N(index);
        case ERegType::Input:
            return "v" + N(index);
        case ERegType::Const:
            // The index is known only when the shader runs, so no literal can be chosen here; kv_c
            // makes that choice in GLSL.
            if (s.relative) return "kv_c(a0x + " + N(index) + ")";
            if (const float* d = DefOf(ir, index)) return Vec4(d);
            return "c[" + N(index) + "]";
        default:
            return "vec4(0.0)";
    }
}

// The swizzle applies first and the negation to its result. The parentheses let Rows append ".xyz"
// to the whole expression, as in "(-c[4]).xyz".
std::string Source(const CShaderIr& ir, const CSrcReg& s, int nRow = 0) {
    std::string e = Register(ir, s, nRow) + Swizzle(s.swizzle);
    if (s.mod == ESrcMod::Neg) e = "(-" + e + ")";
    return e;
}

// Each component is the dot product of s0 with one row, and rows beyond nRows give 0.0. For m3x2
// that is two dots followed by two zeros. Source repeats the swizzle and negation of src1 on each
// row, and a row set by def becomes a literal on its own.
std::string Rows(const CShaderIr& ir, const CShaderInstr& in, int nRows, bool bDp4) {
    std::string e = "vec4(";
    for (int i = 0; i < 4; ++i) {
        if (i) e += ", ";
        if (i >= nRows)
            e += "0.0";
        else if (bDp4)
            e += "dot(s0, " + Source(ir, in.src[1], i) + ")";
        else
            e += "dot(s0.xyz, " + Source(ir, in.src[1], i) + ".xyz)";
    }
    return e + ")";
}

// The text refers to s0..s2, the locals that the main loop has just emitted for the sources.
// Scalar operations read s0.w, so a replicate swizzle such as .x has already put the chosen
// component there, and vec4(...) spreads the result over all four. For slt and sge, vec4 of a
// bvec4 turns true into 1.0 and false into 0.0.
std::string Expression(const CShaderIr& ir, const CShaderInstr& in) {
    switch (in.op) {
        case EShaderOp::Mov:
            return "s0";
        case EShaderOp::Add:
            return "s0 + s1";
        case EShaderOp::Sub:
            return "s0 - s1";
        case EShaderOp::Mul:
            return "s0 * s1";
        case EShaderOp::Mad:
            return "s0 * s1 + s2";
        case EShaderOp::Dp3:
            return "vec4(dot(s0.xyz, s1.xyz))";
        case EShaderOp::Dp4:
            return "vec4(dot(s0, s1))";
        case EShaderOp::Rcp:
            return "vec4(kv_rcp(s0.w))";
        case EShaderOp::Rsq:
            return "vec4(kv_rsq(s0.w))";
        case EShaderOp::Min:
            return "min(s0, s1)";
        case EShaderOp::Max:
            return "max(s0, s1)";
        case EShaderOp::Slt:
            return "vec4(lessThan(s0, s1))";
        case EShaderOp::Sge:
            return "vec4(greaterThanEqual(s0, s1))";
        case EShaderOp::Exp:
            return "vec4(exp2(s0.w))";
        case EShaderOp::Expp:
            return "kv_expp(s0.w)";
        case EShaderOp::Log:
            return "vec4(kv_log(s0.w))";
        case EShaderOp::Logp:
            return "kv_logp(s0.w)";
        case EShaderOp::Lit:
            return "kv_lit(s0)";
        case EShaderOp::Dst:
            return "vec4(1.0, s0.y * s1.y, s0.z, s1.w)";
        case EShaderOp::Frc:
            return "s0 - floor(s0)";
        case EShaderOp::M4x4:
            return Rows(ir, in, 4, true);
        case EShaderOp::M4x3:
            return Rows(ir, in, 3, true);
        case EShaderOp::M3x4:
            return Rows(ir, in, 4, false);
        case EShaderOp::M3x3:
            return Rows(ir, in, 3, false);
        case EShaderOp::M3x2:
            return Rows(ir, in, 2, false);
        default:
            return "vec4(0.0)";
    }
}

bool IsMacro(EShaderOp op) {
    return op == EShaderOp::M4x4 || op == EShaderOp::M4x3 || op == EShaderOp::M3x4 || op == EShaderOp::M3x3 ||
           op == EShaderOp::M3x2;
}

// Types without a vertex output go to the dummy kv_none, which main declares so that the
// assignment still compiles. Addr never gets here, since the caller handles it first.
std::string Destination(const CDstReg& d) {
    switch (d.type) {
        case ERegType::Temp:
            return "r" + N(d.index);
        case ERegType::RastOut:
            return d.index == 0 ? "oPos" : d.index == 1 ? "oFog" : "oPts";
        case ERegType::AttrOut:
            return "oD" + N(d.index);
        case ERegType::TexCrdOut:
            return "oT" + N(d.index);
        default:
            return "kv_none";
    }
}

// kv_logp splits x into exponent and mantissa: 10 gives e = 3, 10 / 8 = 1.25 and log2(10).
// kv_expp(2.5) gives 4, 0.5 and exp2(2.5). kv_lit calls pow only for a positive base, because GLSL
// leaves pow undefined for a negative one.
const char kVertexHelpers[] =
    "const float KV_MAX = 3.40282347e38;\n"
    "float kv_rcp(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? KV_MAX : 1.0 / x); }\n"
    "float kv_rsq(float x) { x = abs(x); return x == 1.0 ? 1.0 : (x == 0.0 ? KV_MAX : inversesqrt(x)); }\n"
    "float kv_log(float x) { x = abs(x); return x == 0.0 ? -KV_MAX : log2(x); }\n"
    "vec4 kv_expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n"
    "vec4 kv_logp(float x) {\n"
    "    x = abs(x);\n"
    "    if (x == 0.0) return vec4(-KV_MAX, -KV_MAX, -KV_MAX, 1.0);\n"
    "    float e = floor(log2(x));\n"
    "    return vec4(e, x / exp2(e), log2(x), 1.0);\n"
    "}\n"
    "vec4 kv_lit(vec4 s) {\n"
    "    float p = clamp(s.w, -127.9961, 127.9961);\n"
    "    vec4 d = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "    if (s.x > 0.0) {\n"
    "        d.y = s.x;\n"
    "        if (s.y > 0.0) d.z = pow(s.y, p);\n"
    "    }\n"
    "    return d;\n"
    "}\n";

}  // namespace

std::string GenerateShaderVertexGlsl(const CShaderIr& ir, const CVertexDecl& decl, const CStateKey& key) {
    // Which input registers the program reads, so only those become attributes.
    unsigned nRead = 0;
    bool bRelative = false;
    for (const CShaderInstr& in : ir.instrs)
        for (int k = 0; k < in.nSrc; ++k) {
            const CSrcReg& s = in.src[k];
            // src1 of a macro is counted as four registers whatever the macro, so m3x2 may mark
            // more than it reads. That costs unused inputs at most, while too few would leave a
            // row undeclared.
            const int nRows = IsMacro(in.op) && k == 1 ? 4 : 1;
            if (s.type == ERegType::Input)
                for (int r = 0; r < nRows && s.index + r < 16; ++r) nRead |= 1u << (s.index + r);
            bRelative = bRelative || s.relative;
        }
    std::string s = "#version 120\n";
    for (int i = 0; i < decl.nElements; ++i)
        if (nRead & (1u << decl.elements[i].reg)) s += "attribute vec4 a_v" + N(decl.elements[i].reg) + ";\n";
    s += "uniform vec4 c[96];\n" + FfUniformDeclaration(kUViewport);
    if (key.clipMask) s += FfUniformDeclaration(kUClipPlane);
    s += "varying vec4 v_diffuse;\nvarying vec4 v_specular;\nvarying float v_fog;\n";
    for (int i = 0; i < 8; ++i) s += "varying vec4 v_tex" + N(i) + ";\n";
    for (int i = 0; i < kFfClipPlanes; ++i)
        if (key.clipMask & (1 << i)) s += "varying float v_clip" + N(i) + ";\n";
    s += kVertexHelpers;
    // Emitted only when some source is relative. The def tests come before the uniform read
    // because literals are not looked up in c[].
    if (bRelative) {
        // c[a0.x + n] outside c0..c95 reads 0; a `def` register keeps its literal there too.
        s += "vec4 kv_c(int i) {\n    if (i < 0 || i > 95) return vec4(0.0);\n";
        for (const CShaderDef& d : ir.defs)
            s += "    if (i == " + N(d.index) + ") return " + Vec4(d.value) + ";\n";
        s += "    return c[i];\n}\n";
    }
    s += "void main() {\n";
    // Each input that is read becomes a local, so a register without a vertex element still has a
    // value and the instruction text need not know the difference.
    for (int r = 0; r < 16; ++r) {
        if (!(nRead & (1u << r))) continue;
        std::string v = "vec4(0.0, 0.0, 0.0, 1.0)";  // undeclared
        if (decl.regMask & (1u << r))
            for (int i = 0; i < decl.nElements; ++i)
                if (decl.elements[i].reg == r)
                    v = decl.elements[i].type == D3DVSDT_D3DCOLOR ? "a_v" + N(r) + ".bgra" : "a_v" + N(r);
        s += "    vec4 v" + N(r) + " = " + v + ";\n";
    }
    // GLSL leaves uninitialised locals undefined, so temporaries start at zero and outputs at
    // fixed defaults that hold for whatever the program does not write.
    for (int r = 0; r < 12; ++r) s += "    vec4 r" + N(r) + " = vec4(0.0);\n";
    s += "    int a0x = 0;\n    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n    vec4 oFog = vec4(1.0);\n"
         "    vec4 oPts = vec4(1.0);\n    vec4 kv_none = vec4(0.0);\n";
    for (int i = 0; i < 2; ++i) s += "    vec4 oD" + N(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    for (int i = 0; i < 8; ++i) s += "    vec4 oT" + N(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    // Each instruction has its own braces, so the names s0..s2 and d can be used again. Nop is
    // skipped because its destination is never checked.
    for (const CShaderInstr& in : ir.instrs) {
        if (in.op == EShaderOp::Nop) continue;
        s += "    {\n";
        for (int k = 0; k < in.nSrc; ++k) {
            if (IsMacro(in.op) && k == 1) continue;  // the rows are read in place
            s += "        vec4 s" + N(k) + " = " + Source(ir, in.src[k]) + ";\n";
        }
        // The full result goes into d before anything is written, so an instruction whose
        // destination is also a source, or a matrix row, still reads the old values.
        s += "        vec4 d = " + Expression(ir, in) + ";\n";
        // floor comes before int because int() truncates towards zero: -0.5 must give -1, not 0.
        if (in.dst.type == ERegType::Addr)
            s += "        a0x = int(floor(d.x));\n";
        else
            s += "        " + Destination(in.dst) + "." + Mask(in.dst.mask) + " = d." + Mask(in.dst.mask) +
                 ";\n";
        s += "    }\n";
    }
    // The distances use oPos as the program wrote it, so this must stay on Direct3D clip
    // coordinates and not on the converted gl_Position.
    for (int i = 0; i < kFfClipPlanes; ++i)
        if (key.clipMask & (1 << i)) s += "    v_clip" + N(i) + " = dot(u_clipPlane[" + N(i) + "], oPos);\n";
    // The one step from Direct3D clip coordinates to GL's, as the fixed function takes it.
    s += "    gl_Position = vec4(oPos.x + oPos.w / u_viewport.z, -oPos.y + oPos.w / u_viewport.w, "
         "2.0 * oPos.z - oPos.w, oPos.w);\n"
         "    v_diffuse = clamp(oD0, 0.0, 1.0);\n    v_specular = clamp(oD1, 0.0, 1.0);\n";
    // With table fog the varying carries a depth, z / w or w, for the fragment side to turn into a
    // factor; otherwise it carries the factor itself.
    if (key.fog == kFogTable)
        s += key.fogUsesZ ? "    v_fog = oPos.z / oPos.w;\n" : "    v_fog = oPos.w;\n";
    else
        s += "    v_fog = oFog.x;\n";
    for (int i = 0; i < 8; ++i) s += "    v_tex" + N(i) + " = oT" + N(i) + ";\n";
    s += "}\n";
    return s;
}

}  // namespace platform::d3d
