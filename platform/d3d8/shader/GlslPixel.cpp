// ps.1.4 and ps.1.1-1.3 as GLSL. Each instruction computes a vec4, scales and clamps it (to 0..1
// with _sat, else to the register range -8..8) and writes the masked components; a co-issued pair
// computes both results before either is written, so each reads the old values. Constants read
// clamped to -1..1; `def` registers are literals. The colour r0 then meets fog and the alpha test.
#include "ff/FfUniforms.h"
#include "shader/ShaderGlsl.h"

namespace platform::d3d {
namespace {

std::string N(int i) {
    return std::to_string(i);
}

const char kXyzw[] = "xyzw";

// Letters come out in x, y, z, w order whatever the source text used, so a mask of 5 gives "xz".
std::string Mask(uint8_t mask) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) s += kXyzw[i];
    return s;
}

// The pointer leads into ir.defs and lasts as long as that list is unchanged; null means that the
// shader does not define the register.
const float* DefOf(const CShaderIr& ir, int index) {
    for (const CShaderDef& d : ir.defs)
        if (d.index == index) return d.value;
    return nullptr;
}

// The instructions whose results GenerateShaderPixelGlsl writes without the scale and the register
// clamp.
bool IsTexOp(EShaderOp op) {
    return op == EShaderOp::Texld || op == EShaderOp::Texcrd || op == EShaderOp::Tex ||
           op == EShaderOp::Texcoord || op == EShaderOp::Texkill || op == EShaderOp::Texdepth;
}

bool UsesBem(const CShaderIr& ir) {
    for (const CShaderInstr& in : ir.instrs)
        if (in.op == EShaderOp::Bem) return true;
    return false;
}

std::string Register(const CShaderIr& ir, const CSrcReg& s) {
    switch (s.type) {
        case ERegType::Temp:
            return "r" + N(s.index);
        case ERegType::Input:
            return s.index == 0 ? "v_diffuse" : "v_specular";
        case ERegType::Texture:
            return "t" + N(s.index);
        case ERegType::Const:
            // A def in the shader wins over the uniform of the same number, and its value becomes
            // a literal in the text.
            if (const float* d = DefOf(ir, s.index))
                return "vec4(" + GlslFloat(d[0]) + ", " + GlslFloat(d[1]) + ", " + GlslFloat(d[2]) + ", " +
                       GlslFloat(d[3]) + ")";
            return "clamp(pc[" + N(s.index) + "], -1.0, 1.0)";
        default:
            return "vec4(0.0)";
    }
}

// Builds the operand from the inside out: register, then swizzle, then modifier. Modified forms
// come back in parentheses, so they can be dropped into a larger expression without changing its
// precedence.
std::string Source(const CShaderIr& ir, const CSrcReg& s) {
    std::string e = Register(ir, s);
    // 0xE4 is the identity order x, y, z, w, for which no suffix is needed.
    if (s.swizzle != 0xE4) {
        e += ".";
        for (int i = 0; i < 4; ++i) e += kXyzw[s.Component(i)];
    }
    switch (s.mod) {
        case ESrcMod::Neg:
            return "(-" + e + ")";
        case ESrcMod::Bias:
            return "(" + e + " - vec4(0.5))";
        case ESrcMod::BiasNeg:
            return "(vec4(0.5) - " + e + ")";
        case ESrcMod::Bx2:
            return "(2.0 * (" + e + " - vec4(0.5)))";
        case ESrcMod::Bx2Neg:
            return "(-2.0 * (" + e + " - vec4(0.5)))";
        case ESrcMod::Comp:
            return "(vec4(1.0) - " + e + ")";
        case ESrcMod::X2:
            return "(2.0 * " + e + ")";
        case ESrcMod::X2Neg:
            return "(-2.0 * " + e + ")";
        default:
            return e;
    }
}

// The coordinates texld and texcrd read: a texture register is its interpolated set, an r register
// its value; _dz and _dw divide x and y by z or w; .xyw takes w in place of z.
std::string Coordinates(const CSrcReg& s) {
    const std::string base = s.type == ERegType::Texture ? "v_tex" + N(s.index) : "r" + N(s.index);
    if (s.mod == ESrcMod::Dz) return "vec4(" + base + ".xy / " + base + ".z, 1.0, 1.0)";
    if (s.mod == ESrcMod::Dw) return "vec4(" + base + ".xy / " + base + ".w, 1.0, 1.0)";
    if (s.swizzle == 0xF4) return "vec4(" + base + ".xyw, 1.0)";
    return "vec4(" + base + ".xyz, 1.0)";
}

// The kind of texture bound to the stage is written into the text, so a shader generated for a 2D
// texture does not fit a cube map on that stage. The coordinate is wrapped in parentheses so that
// the suffix applies to the whole expression.
std::string Sample(const uint8_t samplers[8], int stage, const std::string& coord) {
    switch (samplers[stage]) {
        case kSampler2D:
            return "texture2D(u_tex" + N(stage) + ", (" + coord + ").xy)";
        case kSamplerCube:
            return "textureCube(u_tex" + N(stage) + ", (" + coord + ").xyz)";
        default:
            return "vec4(0.0, 0.0, 0.0, 1.0)";  // an unbound stage
    }
}

// Returns the bare expression of one instruction; the caller adds the parentheses, scale and
// clamp. Co-issue is the caller's concern too, as nothing is assigned here.
std::string Result(const CShaderIr& ir, const CShaderInstr& in, const uint8_t samplers[8]) {
    auto src = [&](int k) { return Source(ir, in.src[k]); };
    switch (in.op) {
        case EShaderOp::Mov:
            return src(0);
        case EShaderOp::Add:
            return src(0) + " + " + src(1);
        case EShaderOp::Sub:
            return src(0) + " - " + src(1);
        case EShaderOp::Mul:
            return src(0) + " * " + src(1);
        case EShaderOp::Mad:
            return src(0) + " * " + src(1) + " + " + src(2);
        case EShaderOp::Lrp:
            // GLSL's mix(x, y, a) is x * (1 - a) + y * a, so src2 comes first: with src0 at 0.25
            // the result is a quarter of src1 and three quarters of src2.
            return "mix(" + src(2) + ", " + src(1) + ", " + src(0) + ")";
        case EShaderOp::Cnd:
            // Per component; before ps.1.4 src0 is r0.a replicated, so the same rule tests r0.a.
            return "mix(" + src(2) + ", " + src(1) + ", vec4(greaterThan(" + src(0) + ", vec4(0.5))))";
        // The comparison gives 1.0 where src0 is at least 0, which picks src1; zero itself
        // therefore picks src1, whereas cnd at exactly 0.5 picks src2.
        case EShaderOp::Cmp:
            return "mix(" + src(2) + ", " + src(1) + ", vec4(greaterThanEqual(" + src(0) + ", vec4(0.0))))";
        // The vec4 constructor copies the scalar into all four components, so the write mask can
        // select any of them.
        case EShaderOp::Dp3:
            return "vec4(dot((" + src(0) + ").xyz, (" + src(1) + ").xyz))";
        case EShaderOp::Dp4:
            return "vec4(dot(" + src(0) + ", " + src(1) + "))";
        case EShaderOp::Bem: {
            // The stage of the destination's number: (00, 01, 10, 11) of its bump matrix.
            const std::string m = "u_bumpEnvMat[" + N(in.dst.index) + "]";
            const std::string a = "(" + src(0) + ")", b = "(" + src(1) + ")";
            return "vec4(" + a + ".x + " + m + ".x * " + b + ".x + " + m + ".z * " + b + ".y, " + a +
                   ".y + " + m + ".y * " + b + ".x + " + m + ".w * " + b + ".y, 0.0, 0.0)";
        }
        case EShaderOp::Texld:
            return Sample(samplers, in.dst.index, Coordinates(in.src[0]));
        case EShaderOp::Texcrd:
            return Coordinates(in.src[0]);
        // The older form has no source operand: the destination number picks both the coordinate
        // set and the sampler.
        case EShaderOp::Tex:
            return Sample(samplers, in.dst.index, "v_tex" + N(in.dst.index));
        case EShaderOp::Texcoord:
            return "vec4(clamp(v_tex" + N(in.dst.index) + ".xyz, 0.0, 1.0), 1.0)";
        default:
            return "vec4(0.0)";
    }
}

std::string Destination(const CDstReg& d) {
    return (d.type == ERegType::Texture ? "t" : "r") + N(d.index);
}

}  // namespace

// Bit i stands for v_tex i, and the set must cover each one the body names, or the GLSL would use
// an undeclared varying. "texld r0, t1" sets bit 1, from its source; "tex t1" sets the same bit
// from its destination. A texld that reads an r register needs none.
unsigned PixelShaderCoordMask(const CShaderIr& ir) {
    unsigned m = 0;
    for (const CShaderInstr& in : ir.instrs) {
        if (in.op == EShaderOp::Tex || in.op == EShaderOp::Texcoord ||
            (in.op == EShaderOp::Texkill && in.dst.type == ERegType::Texture))
            m |= 1u << in.dst.index;
        if ((in.op == EShaderOp::Texld || in.op == EShaderOp::Texcrd) && in.src[0].type == ERegType::Texture)
            m |= 1u << in.src[0].index;
    }
    return m;
}

// The stage is the destination's number, as in Result, so "texld r2, t0" sets bit 2.
unsigned PixelShaderSamplerMask(const CShaderIr& ir) {
    unsigned m = 0;
    for (const CShaderInstr& in : ir.instrs)
        if (in.op == EShaderOp::Texld || in.op == EShaderOp::Tex) m |= 1u << in.dst.index;
    return m;
}

// Emits declarations first, then main: clip discards, zeroed registers, the instructions in order,
// and the shared epilogue. The text depends on ir, the sampler kinds and the key, so a change in
// one of them calls for new text.
std::string GenerateShaderPixelGlsl(const CShaderIr& ir, const uint8_t samplers[8], const CStateKey& key) {
    const unsigned nCoords = PixelShaderCoordMask(ir), nSamplers = PixelShaderSamplerMask(ir);
    std::string s = "#version 120\nuniform vec4 pc[8];\n" + FfFragmentUniforms(key);
    if (UsesBem(ir)) s += "uniform vec4 u_bumpEnvMat[" + N(kFfStages) + "];\n";
    s += "varying vec4 v_diffuse;\nvarying vec4 v_specular;\nvarying float v_fog;\n";
    for (int i = 0; i < 8; ++i)
        if (nCoords & (1u << i)) s += "varying vec4 v_tex" + N(i) + ";\n";
    for (int i = 0; i < kFfClipPlanes; ++i)
        if (key.clipMask & (1 << i)) s += "varying float v_clip" + N(i) + ";\n";
    // An unbound stage gets no uniform; Sample emits opaque black for it and never names the
    // sampler.
    for (int i = 0; i < 8; ++i)
        if ((nSamplers & (1u << i)) && samplers[i] != kSamplerNone)
            s += std::string(samplers[i] == kSamplerCube ? "uniform samplerCube" : "uniform sampler2D") +
                 " u_tex" + N(i) + ";\n";
    s += "void main() {\n" + FfClipDiscards(key);
    // GLSL locals start undefined, so the registers are zeroed to give a read before any write a
    // fixed value.
    for (int r = 0; r < 6; ++r) s += "    vec4 r" + N(r) + " = vec4(0.0);\n";
    for (int t = 0; t < 4; ++t) s += "    vec4 t" + N(t) + " = vec4(0.0);\n";
    const size_t n = ir.instrs.size();
    for (size_t i = 0; i < n; ++i) {
        const CShaderInstr& in = ir.instrs[i];
        if (in.op == EShaderOp::Nop) continue;
        if (in.op == EShaderOp::Texkill) {
            // For a texture register the test reads the interpolated coordinates, not the local t
            // register, which may hold a sampled colour.
            const std::string reg =
                in.dst.type == ERegType::Texture ? "v_tex" + N(in.dst.index) : "r" + N(in.dst.index);
            s += "    if (any(lessThan(" + reg + ".xyz, vec3(0.0)))) discard;\n";
            continue;
        }
        // The depth is r5.x / r5.y, limited to 0..1; a zero divisor gives 1.0, the far end, and
        // avoids the division.
        if (in.op == EShaderOp::Texdepth) {  // the depth the pixel is tested and stored with
            s += "    gl_FragDepth = r5.y == 0.0 ? 1.0 : clamp(r5.x / r5.y, 0.0, 1.0);\n";
            continue;
        }
        // The results of this instruction and of a co-issued partner, then the writes.
        const size_t nLast = (i + 1 < n && ir.instrs[i + 1].coissue) ? i + 1 : i;
        // Temporaries are named after the instruction's index, so they stay unique in main. If
        // instruction 3 has a partner, q3 and q4 are both computed before the loop below changes a
        // register.
        for (size_t j = i; j <= nLast; ++j) {
            const CShaderInstr& x = ir.instrs[j];
            std::string e = "(" + Result(ir, x, samplers) + ")";
            if (!IsTexOp(x.op)) {
                // The shift becomes a power of two: 2 emits " * 4.0" and -1 emits " / 2.0". The
                // clamp must follow the scale, because _sat limits the scaled result.
                if (x.dst.shift > 0) e = "(" + e + " * " + N(1 << x.dst.shift) + ".0)";
                if (x.dst.shift < 0) e = "(" + e + " / " + N(1 << -x.dst.shift) + ".0)";
                e = x.dst.saturate ? "clamp(" + e + ", 0.0, 1.0)" : "clamp(" + e + ", -8.0, 8.0)";
            }
            s += "    vec4 q" + N(static_cast<int>(j)) + " = " + e + ";\n";
        }
        for (size_t j = i; j <= nLast; ++j) {
            const CShaderInstr& x = ir.instrs[j];
            // The same letters stand on both sides, as in "r0.xz = q3.xz", so unmasked components
            // keep their old values.
            const std::string m = Mask(x.dst.mask);
            s += "    " + Destination(x.dst) + "." + m + " = q" + N(static_cast<int>(j)) + "." + m + ";\n";
        }
        // Steps over the partner, which has been written already.
        i = nLast;
    }
    // r0 can lie anywhere in -8..8 at this point, so it is brought into colour range before the
    // epilogue text.
    s += "    vec4 cur = clamp(r0, 0.0, 1.0);\n";
    s += FfFragmentEpilogue(key);
    return s;
}

}  // namespace platform::d3d
