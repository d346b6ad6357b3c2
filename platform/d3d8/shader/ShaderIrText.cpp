// The IR as text again, one instruction a line, for kvshader and for people reading a program.
#include "shader/ShaderOps.h"

#include "shader/ShaderGlsl.h"

namespace platform::d3d {
namespace {

// The index matters only where the name carries a number: the address register is "a0" whatever it
// holds, and a rasteriser output is oPos for 0, oFog for 1 and oPts for anything else. An unlisted
// type prints "?" so that a dump still comes out.
std::string RegisterText(ERegType t, int index) {
    switch (t) {
        case ERegType::Temp:
            return "r" + std::to_string(index);
        case ERegType::Input:
            return "v" + std::to_string(index);
        case ERegType::Const:
            return "c" + std::to_string(index);
        case ERegType::Addr:
            return "a0";
        case ERegType::Texture:
            return "t" + std::to_string(index);
        case ERegType::RastOut:
            return index == 0 ? "oPos" : index == 1 ? "oFog" : "oPts";
        case ERegType::AttrOut:
            return "oD" + std::to_string(index);
        case ERegType::TexCrdOut:
            return "oT" + std::to_string(index);
        default:
            return "?";
    }
}

}  // namespace

std::string FormatShaderIr(const CShaderIr& ir) {
    // Indexed by the numeric value of ESrcMod, so the order here must follow that enum.
    static const char* const kMods[] = {"",     "neg", "bias", "-bias", "bx2", "-bx2",
                                        "comp", "x2",  "-x2",  "dz",    "dw"};
    std::string s = "version 0x";
    static const char kHex[] = "0123456789ABCDEF";
    // Takes the highest four bits first and keeps leading zeros, so the version always has eight
    // digits: 0xFFFF0104 prints as FFFF0104.
    for (int i = 28; i >= 0; i -= 4) s += kHex[(ir.version >> i) & 0xF];
    s += ir.phaseMarker ? " (two phases)\n" : "\n";
    for (const CShaderDef& d : ir.defs)
        s += "def c" + std::to_string(d.index) + " = (" + GlslFloat(d.value[0]) + ", " +
             GlslFloat(d.value[1]) + ", " + GlslFloat(d.value[2]) + ", " + GlslFloat(d.value[3]) + ")\n";
    for (const CShaderInstr& in : ir.instrs) {
        s += "line " + std::to_string(in.line) +
             (in.phase ? " phase " + std::to_string(in.phase) : std::string()) + ": " +
             (in.coissue ? "+" : "") + OpName(in.op);
        if (in.dst.shift) s += " shift " + std::to_string(in.dst.shift);
        if (in.dst.saturate) s += " sat";
        // A nop has no operands to print, so it must end its own line before moving on.
        if (in.op == EShaderOp::Nop) {
            s += "\n";
            continue;
        }
        s += " " + RegisterText(in.dst.type, in.dst.index) + ".";
        // Bit 0 is x and bit 3 is w: mask 9 prints "xw".
        for (int i = 0; i < 4; ++i)
            if (in.dst.mask & (1u << i)) s += "xyzw"[i];
        for (int k = 0; k < in.nSrc; ++k) {
            const CSrcReg& r = in.src[k];
            s += k ? ", " : " <- ";
            if (r.mod != ESrcMod::None) s += std::string(kMods[static_cast<int>(r.mod)]) + " ";
            // A relative source skips RegisterText: index 5 prints c[a0.x + 5].
            s += r.relative ? "c[a0.x + " + std::to_string(r.index) + "]" : RegisterText(r.type, r.index);
            s += ".";
            // All four components are spelled out, so a replicated x reads ".xxxx".
            for (int i = 0; i < 4; ++i) s += "xyzw"[r.Component(i)];
        }
        s += "\n";
    }
    return s;
}

}  // namespace platform::d3d
