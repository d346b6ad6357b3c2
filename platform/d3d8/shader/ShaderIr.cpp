// The rules of vs.1.1 and ps.1.1-1.4 over our IR, and its DWORD form. The checker is shared by
// the assembler (which adds the file name to its message) and by the reader of function buffers,
// so a buffer that did not come from the assembler meets the same rules.
#include "shader/ShaderOps.h"

#include <kv/d3d8/ShaderIr.h>

#include <cmath>
#include <cstring>

namespace platform::d3d {
namespace {

struct CCheck {
    int* pnLine;
    std::string* pText;
    bool Fail(int nLine, const std::string& text) const {
        if (pnLine) *pnLine = nLine;
        if (pText) *pText = text;
        return false;
    }
};

// These operations are counted apart from arithmetic, must come before it within a phase and
// cannot be co-issued.
bool IsTextureOp(EShaderOp op) {
    return op == EShaderOp::Texld || op == EShaderOp::Texcrd || op == EShaderOp::Tex ||
           op == EShaderOp::Texcoord || op == EShaderOp::Texkill || op == EShaderOp::Texdepth;
}

// texdepth reads r5 and leaves it spent; bem's destination names its stage.
constexpr int kDepthRegister = 5;

// Components of a source an instruction reads, as a mask of the source's own x..w after the swizzle.
unsigned ComponentsRead(const CShaderInstr& in, const CSrcReg& s) {
    unsigned wanted;  // result components that read this source
    switch (in.op) {
        case EShaderOp::Dp3:
            wanted = 0x7;
            break;
        case EShaderOp::Dp4:
            wanted = 0xF;
            break;
        case EShaderOp::Texld:
        case EShaderOp::Texcrd:
            // Texture sources ignore the write mask: _dw reads x, y and w (0xB), the other forms
            // x, y and z (0x7).
            return s.mod == ESrcMod::Dw ? 0xB : 0x7;
        default:
            wanted = in.dst.mask;
            break;
    }
    unsigned m = 0;
    for (int i = 0; i < 4; ++i)
        if (wanted & (1u << i)) m |= 1u << s.Component(i);
    return m;
}

// The table is indexed by ERegType and must follow the order of that enum. CheckInstr rejects
// types at or above Count before any message is built from them.
std::string RegName(ERegType t, int index) {
    static const char* const kNames[] = {"r", "v", "c", "a", "t", "o", "oD", "oT"};
    return kNames[static_cast<int>(t)] + std::to_string(index);
}

// Assumes CheckInstr has already bounded the register type. It tests whether the register can be
// read, then its index, then the modifier and swizzle rules, which differ between vertex and pixel
// shaders.
bool CheckSource(const CShaderIr& ir, const CShaderInstr& in, const CSrcReg& s, const CCheck& c) {
    const DWORD v = ir.version;
    const bool bPixel = ir.IsPixel();
    const bool b14 = v == kPixelShader14;
    // A count of 0 means this version has no such registers, so they are unreadable whatever the
    // index.
    const int n = RegisterCount(v, s.type);
    const bool bReadable = s.type == ERegType::Temp || s.type == ERegType::Input ||
                           s.type == ERegType::Const || (bPixel && s.type == ERegType::Texture);
    if (!bReadable || n == 0) return c.Fail(in.line, "register cannot be read in this version");
    // Only the fixed offset can be tested here, since a0.x is known only at run time; the
    // generated kv_c deals with the final index.
    if (s.relative) {
        if (bPixel || s.type != ERegType::Const)
            return c.Fail(in.line, "relative addressing is only for vertex shader constants");
        if (s.index >= RegisterCount(v, ERegType::Const))
            return c.Fail(in.line, RelativeOffsetOutOfRange(s.index));
    } else if (s.index >= n) {
        return c.Fail(in.line, "register " + RegName(s.type, s.index) + " out of range");
    }
    if (static_cast<int>(s.mod) >= static_cast<int>(ESrcMod::Count))
        return c.Fail(in.line, "bad source modifier");
    const bool bTexSrc = in.op == EShaderOp::Texld || in.op == EShaderOp::Texcrd;
    if (!bPixel && s.mod != ESrcMod::None && s.mod != ESrcMod::Neg)
        return c.Fail(in.line, "vertex shader sources take only negation");
    if (bPixel) {
        if ((s.mod == ESrcMod::X2 || s.mod == ESrcMod::X2Neg) && !b14)
            return c.Fail(in.line, "_x2 source modifier needs ps.1.4");
        if ((s.mod == ESrcMod::Dz || s.mod == ESrcMod::Dw) && !bTexSrc)
            return c.Fail(in.line, "_dz and _dw belong to texld and texcrd");
        if (bTexSrc) {
            if (s.mod != ESrcMod::None && s.mod != ESrcMod::Dz && s.mod != ESrcMod::Dw)
                return c.Fail(in.line, "texld and texcrd take only _dz or _dw");
            if (s.mod == ESrcMod::Dz && in.op == EShaderOp::Texcrd)
                return c.Fail(in.line, "texcrd takes _dw, not _dz");
            // The third and fourth selectors repeat: 0xA4 is x, y, z, z and 0xF4 is x, y, w, w.
            // The identity 0xE4 counts as .xyz.
            if (s.swizzle != 0xE4 && s.swizzle != 0xA4 && s.swizzle != 0xF4)
                return c.Fail(in.line, "texld and texcrd sources select .xyz or .xyw");
            if (s.type != ERegType::Texture && s.type != ERegType::Temp)
                return c.Fail(in.line, "texld and texcrd read t or r registers");
            // The marker itself is required: a ps.1.4 shader without it counts as phase 2
            // elsewhere, yet a dependent read is still refused, as no phase 1 could have prepared
            // the register.
            if (s.type == ERegType::Temp && (in.op == EShaderOp::Texcrd || !ir.phaseMarker || in.phase != 2))
                return c.Fail(in.line, "a dependent read needs an r register in phase 2");
            if (s.type == ERegType::Temp && s.mod == ESrcMod::Dz)
                return c.Fail(in.line, "_dz projects only t registers");
        } else {
            // Apart from the identity, only replicated components pass: 0x00 is x four times, 0x55
            // y, 0xAA z and 0xFF w.
            if (s.swizzle != 0xE4 && s.swizzle != 0x00 && s.swizzle != 0x55 && s.swizzle != 0xAA &&
                s.swizzle != 0xFF)
                return c.Fail(in.line, "pixel shader sources select .r, .g, .b, .a or all");
            if (b14 && s.type == ERegType::Texture)
                return c.Fail(in.line, "ps.1.4 reads t registers only through texld and texcrd");
        }
        if (b14 && s.type == ERegType::Input && ir.phaseMarker && in.phase != 2)
            return c.Fail(in.line, "colour registers are read only in phase 2");
    }
    return true;
}

// Runs for texkill and texdepth too, although they read the register named as destination, so
// those must also carry a valid mask, type and index.
bool CheckDest(const CShaderIr& ir, const CShaderInstr& in, const CCheck& c) {
    const DWORD v = ir.version;
    const CDstReg& d = in.dst;
    const bool bPixel = ir.IsPixel();
    const bool b14 = v == kPixelShader14;
    // A mask of 0 would write nothing and leave GlslVertex.cpp with an empty component list after
    // the dot, which is not valid GLSL.
    if (d.mask == 0 || d.mask > 0xF) return c.Fail(in.line, "bad write mask");
    const int n = RegisterCount(v, d.type);
    if (n == 0 || d.type == ERegType::Const || d.type == ERegType::Input)
        return c.Fail(in.line, "register cannot be written");
    if (d.index >= n) return c.Fail(in.line, "register " + RegName(d.type, d.index) + " out of range");
    if (!bPixel) {
        if (d.shift != 0 || d.saturate) return c.Fail(in.line, "vertex shaders take no result modifier");
        if (d.type == ERegType::Addr && (in.op != EShaderOp::Mov || d.mask != 0x1))
            return c.Fail(in.line, "a0 is written by mov a0.x only");
        if (d.type == ERegType::Texture) return c.Fail(in.line, "register cannot be written");
        // oPos is index 0 and takes any mask; the other two are scalars held in .x.
        if (d.type == ERegType::RastOut && d.index != 0 && d.mask != 0x1)
            return c.Fail(in.line, "oFog and oPts take the .x mask");
        return true;
    }
    if (d.type != ERegType::Temp && !(d.type == ERegType::Texture && !b14))
        return c.Fail(in.line,
                      "pixel shaders write r registers" + std::string(b14 ? "" : " and t registers"));
    // The shift is signed: -3 to 3 in ps.1.4, but -1 to 2 in the earlier versions.
    if (d.shift < (b14 ? -3 : -1) || d.shift > (b14 ? 3 : 2))
        return c.Fail(in.line, "result modifier not offered by this version");
    if (!b14 && d.mask != 0xF && d.mask != 0x7 && d.mask != 0x8)
        return c.Fail(in.line, "write mask must be .rgb, .a or all before ps.1.4");
    return true;
}

// The order matters: the opcode is bounded before OpInfo looks it up, the source count is matched
// before the sources are walked, and register types are bounded before CheckDest and CheckSource
// use them.
bool CheckInstr(const CShaderIr& ir, const CShaderInstr& in, const CCheck& c) {
    if (static_cast<int>(in.op) >= static_cast<int>(EShaderOp::Count))
        return c.Fail(in.line, "unknown instruction");
    const COpInfo& info = OpInfo(in.op);
    const unsigned bit = VersionBit(ir.version);
    if (!(info.versions & bit))
        return c.Fail(in.line, std::string(info.szName) + " is not an instruction of this version");
    if (in.nSrc != info.nSrc)
        return c.Fail(in.line, std::string(info.szName) + " takes " + std::to_string(info.nSrc) + " sources");
    if (static_cast<int>(in.dst.type) >= static_cast<int>(ERegType::Count))
        return c.Fail(in.line, "bad register");
    for (int i = 0; i < in.nSrc; ++i)
        if (static_cast<int>(in.src[i].type) >= static_cast<int>(ERegType::Count))
            return c.Fail(in.line, "bad register");
    // Leaves before CheckDest because a nop has no meaningful destination. Later code must
    // therefore test for Nop before it trusts in.dst.
    if (in.op == EShaderOp::Nop) return true;
    if (!CheckDest(ir, in, c)) return false;
    const bool bPixel = ir.IsPixel();
    if (IsTextureOp(in.op)) {
        if (in.dst.shift || in.dst.saturate)
            return c.Fail(in.line, "texture instructions take no result modifier");
        // Before ps.1.4 texkill belongs with tex and texcoord, which name a t register. In ps.1.4
        // it may also name an r register, handled in the next branch.
        if (in.op == EShaderOp::Tex || in.op == EShaderOp::Texcoord ||
            (in.op == EShaderOp::Texkill && ir.version != kPixelShader14)) {
            if (in.dst.type != ERegType::Texture)
                return c.Fail(in.line, "tex, texcoord and texkill name a t register");
        } else if (in.op == EShaderOp::Texkill) {
            if (in.dst.type != ERegType::Temp && in.dst.type != ERegType::Texture)
                return c.Fail(in.line, "texkill names an r or t register");
            if (in.dst.type == ERegType::Temp && !(ir.phaseMarker && in.phase == 2))
                return c.Fail(in.line, "texkill reads an r register only in phase 2");
        } else if (in.op == EShaderOp::Texdepth) {
            if (in.dst.type != ERegType::Temp || in.dst.index != kDepthRegister || in.dst.mask != 0xF)
                return c.Fail(in.line, "texdepth names r5");
            // Without a phase marker the whole shader counts as phase 2, so texdepth is refused
            // only when a marker puts it in phase 1.
            if (ir.phaseMarker && in.phase != 2) return c.Fail(in.line, "texdepth belongs to phase 2");
        } else if (in.dst.type != ERegType::Temp) {
            return c.Fail(in.line, "texld and texcrd write r registers");
        }
    } else if (bPixel && in.dst.type == ERegType::Texture && ir.version == kPixelShader14) {
        return c.Fail(in.line, "ps.1.4 arithmetic writes r registers");
    }
    if (in.op == EShaderOp::Bem) {
        if (in.dst.mask != 0x3) return c.Fail(in.line, "bem writes .rg");
        // Phase 1 exists only when the marker is present, so both conditions are needed.
        if (!ir.phaseMarker || in.phase != 1) return c.Fail(in.line, "bem belongs to phase 1");
        if (in.dst.shift || in.dst.saturate) return c.Fail(in.line, "bem takes no result modifier");
    }
    int nConst = -1, nInput = -1;
    for (int i = 0; i < in.nSrc; ++i) {
        const CSrcReg& s = in.src[i];
        if (!CheckSource(ir, in, s, c)) return false;
        if (!bPixel) {
            // The same register may be read twice, so mul r0, c4, c4 passes while c4 with c5
            // fails. Relative reads get 1000 added so that c[a0.x + 4] (1004) differs from c4 (4);
            // an index is a single byte, so the two ranges cannot meet.
            const int id = s.index + (s.relative ? 1000 : 0);
            // The reference has to bind to something, so a temporary binds to nConst as well, but
            // the test below keeps it from reading or changing that value.
            int& seen = s.type == ERegType::Const ? nConst : s.type == ERegType::Input ? nInput : nConst;
            if (s.type == ERegType::Const || s.type == ERegType::Input) {
                if (seen >= 0 && seen != id)
                    return c.Fail(in.line,
                                  "an instruction reads one constant and one input register at most");
                seen = id;
            }
        }
    }
    // The matrix macros read src1 and the registers after it.
    static const int kRows[] = {4, 3, 4, 3, 2};
    if (in.op >= EShaderOp::M4x4 && in.op <= EShaderOp::M3x2 && !in.src[1].relative &&
        in.src[1].index + kRows[static_cast<int>(in.op) - static_cast<int>(EShaderOp::M4x4)] >
            RegisterCount(ir.version, in.src[1].type))
        return c.Fail(in.line, "the matrix rows run past the last register");
    if (bPixel && ir.version != kPixelShader14 && in.op == EShaderOp::Cnd &&
        !(in.src[0].type == ERegType::Temp && in.src[0].index == 0 && in.src[0].swizzle == 0xFF &&
          in.src[0].mod == ESrcMod::None))
        return c.Fail(in.line, "cnd before ps.1.4 tests r0.a");
    return true;
}

}  // namespace

// Returns how many registers of a type the version has, with 0 for a type it lacks or a version
// that is neither vertex nor pixel. The checks above treat 0 as "cannot be used", so a new
// register type needs an entry here before anything accepts it.
int RegisterCount(DWORD version, ERegType type) {
    if (IsVertexVersion(version)) {
        switch (type) {
            case ERegType::Temp:
                return 12;
            case ERegType::Input:
                return 16;
            case ERegType::Const:
                return 96;
            case ERegType::Addr:
                return 1;
            case ERegType::RastOut:
                return 3;
            case ERegType::AttrOut:
                return 2;
            case ERegType::TexCrdOut:
                return 8;
            default:
                return 0;
        }
    }
    if (!IsPixelVersion(version)) return 0;
    const bool b14 = version == kPixelShader14;
    switch (type) {
        case ERegType::Temp:
            return b14 ? 6 : 2;
        case ERegType::Input:
            return 2;
        case ERegType::Const:
            return 8;
        case ERegType::Texture:
            return b14 ? 6 : 4;
        default:
            return 0;
    }
}

// Stops at the first broken rule and returns false with its line and text; both outputs stay
// untouched on success. Instructions are checked one by one by CheckInstr, while this loop keeps
// the state that spans several: phase, counts, co-issue pairs, r5 and written alpha.
bool CheckShaderIr(const CShaderIr& ir, int* pnLine, std::string* pText) {
    const CCheck c{pnLine, pText};
    if (!IsVertexVersion(ir.version) && !IsPixelVersion(ir.version))
        return c.Fail(0, "unknown shader version");
    const bool bPixel = ir.IsPixel();
    const bool b14 = ir.version == kPixelShader14;
    if (ir.phaseMarker && !b14) return c.Fail(0, "phase needs ps.1.4");
    // Bounds the work and the 16-bit counts of the DWORD form; the tighter limits of each version
    // are applied inside the loop.
    if (ir.instrs.size() > 512 || ir.defs.size() > 96) return c.Fail(0, "too many instructions");
    // Definitions: each register once, finite, and within [-1, 1] for pixel shaders.
    bool abDefined[96] = {};
    for (const CShaderDef& d : ir.defs) {
        const int n = RegisterCount(ir.version, ERegType::Const);
        if (d.type != ERegType::Const || d.index >= n) return c.Fail(0, "def names a register out of range");
        if (abDefined[d.index]) return c.Fail(0, "def of c" + std::to_string(d.index) + " given twice");
        abDefined[d.index] = true;
        for (float f : d.value) {
            // An infinity or NaN has no GLSL literal, and definitions are written into the
            // generated text as literals.
            if (!std::isfinite(f)) return c.Fail(0, "def value is not a finite number");
            if (bPixel && (f < -1.0f || f > 1.0f)) return c.Fail(0, "pixel shader def value outside [-1, 1]");
        }
    }
    int nSlots = 0, nTex = 0, nArith = 0, nPhase = 0;
    bool bArithSeen = false, bWritesResult = false, bBemSeen = false, bDepthWritten = false;
    unsigned alphaWrittenInPhase2 = 0;
    const CShaderInstr* pPrev = nullptr;
    for (const CShaderInstr& in : ir.instrs) {
        if (!CheckInstr(ir, in, c)) return false;
        // Versions before ps.1.4 stay at phase 0. A ps.1.4 shader without a marker counts as one
        // phase 2, whatever in.phase says.
        const int phase = b14 ? (ir.phaseMarker ? in.phase : 2) : 0;
        if (b14 && phase != 1 && phase != 2) return c.Fail(in.line, "bad phase");
        // Phases may only go up. Each new one starts with fresh counts and may again begin with
        // texture instructions, so a two-phase shader gets up to 6 texture and 8 arithmetic
        // instructions in each.
        if (phase != nPhase) {
            if (phase < nPhase) return c.Fail(in.line, "instructions out of phase order");
            nPhase = phase;
            nTex = nArith = 0;
            bArithSeen = false;
        }
        if (in.op == EShaderOp::Bem) {
            if (bBemSeen) return c.Fail(in.line, "bem is used once in a shader");
            bBemSeen = true;
        }
        // Tested before the flag is set below, so texdepth may name r5 itself, but any later use
        // is refused, a second texdepth included.
        if (bDepthWritten) {  // texdepth spent r5
            bool bUsesR5 =
                in.op != EShaderOp::Nop && in.dst.type == ERegType::Temp && in.dst.index == kDepthRegister;
            for (int i = 0; i < in.nSrc; ++i)
                bUsesR5 = bUsesR5 || (in.src[i].type == ERegType::Temp && in.src[i].index == kDepthRegister);
            if (bUsesR5) return c.Fail(in.line, "r5 is not available after texdepth");
        }
        if (in.op == EShaderOp::Texdepth) bDepthWritten = true;
        if (in.coissue) {
            // A previous instruction that is already the second half of a pair is refused, so
            // three instructions cannot be chained.
            if (!bPixel || !pPrev || pPrev->coissue || IsTextureOp(pPrev->op) || IsTextureOp(in.op) ||
                pPrev->phase != in.phase)
                return c.Fail(in.line, "'+' pairs two arithmetic instructions of a pixel shader");
            if (in.op == EShaderOp::Bem || pPrev->op == EShaderOp::Bem)
                return c.Fail(in.line, "bem cannot be co-issued");
            // Exactly one half must write alpha alone and the masks may not overlap: 0x7 with 0x8
            // passes, 0xF with 0x8 overlaps, and 0x7 with 0x3 has no alpha half.
            const bool bAlphaNow = in.dst.mask == 0x8, bAlphaPrev = pPrev->dst.mask == 0x8;
            if (bAlphaNow == bAlphaPrev || (in.dst.mask & pPrev->dst.mask) != 0)
                return c.Fail(in.line, "a co-issued pair writes colour in one and alpha in the other");
        }
        if (bPixel) {
            if (IsTextureOp(in.op)) {
                if (bArithSeen) return c.Fail(in.line, "texture instruction after arithmetic");
                ++nTex;
            } else if (in.op != EShaderOp::Nop) {
                bArithSeen = true;
                // The second half of a pair shares the slot of the first and adds nothing.
                if (!in.coissue) nArith += in.op == EShaderOp::Bem ? 2 : 1;  // bem takes two slots
            }
            if (nTex > (b14 ? 6 : 4) || nArith > 8) return c.Fail(in.line, "too many instructions");
            // Alpha written in phase 1 does not count in phase 2. The sources are tested before
            // this instruction's own write is recorded below, so an instruction cannot justify
            // reading r0.a by writing it.
            if (b14 && phase == 2 && ir.phaseMarker) {
                for (int i = 0; i < in.nSrc; ++i) {
                    const CSrcReg& s = in.src[i];
                    if (s.type == ERegType::Temp && (ComponentsRead(in, s) & 0x8) &&
                        !(alphaWrittenInPhase2 & (1u << s.index)))
                        return c.Fail(in.line, "alpha of r" + std::to_string(s.index) +
                                                   " read in phase 2 before phase 2 writes it");
                }
            }
            // texkill and texdepth only read the register they name, so it counts neither as the
            // shader's result nor as a write of alpha.
            if (in.op != EShaderOp::Texkill && in.op != EShaderOp::Texdepth &&
                in.dst.type == ERegType::Temp && in.op != EShaderOp::Nop) {
                if (in.dst.index == 0) bWritesResult = true;
                if (phase == 2 && (in.dst.mask & 0x8)) alphaWrittenInPhase2 |= 1u << in.dst.index;
            }
        } else {
            // Slots come from the operation table rather than one per instruction, so an operation
            // can weigh more than one towards the limit of 128.
            nSlots += OpInfo(in.op).nSlots;
            if (nSlots > 128) return c.Fail(in.line, "too many instructions");
            if (in.dst.type == ERegType::RastOut && in.dst.index == 0 && in.op != EShaderOp::Nop)
                bWritesResult = true;
        }
        pPrev = &in;
    }
    // Writing any component of r0 or oPos is enough; the mask is not examined.
    if (!bWritesResult)
        return c.Fail(0, bPixel ? "pixel shader never writes r0" : "vertex shader never writes oPos");
    return true;
}

// Source line numbers take part, so the same program assembled from differently spaced text
// compares unequal.
bool CShaderIr::operator==(const CShaderIr& o) const {
    if (version != o.version || phaseMarker != o.phaseMarker || instrs.size() != o.instrs.size() ||
        defs.size() != o.defs.size())
        return false;
    for (size_t i = 0; i < instrs.size(); ++i) {
        const CShaderInstr &a = instrs[i], &b = o.instrs[i];
        if (a.op != b.op || a.nSrc != b.nSrc || a.coissue != b.coissue || a.phase != b.phase ||
            a.line != b.line || a.dst.type != b.dst.type || a.dst.index != b.dst.index ||
            a.dst.mask != b.dst.mask || a.dst.shift != b.dst.shift || a.dst.saturate != b.dst.saturate)
            return false;
        // Only the sources in use are compared; leftover values in the other slots make no
        // difference.
        for (int k = 0; k < a.nSrc; ++k) {
            const CSrcReg &x = a.src[k], &y = b.src[k];
            if (x.type != y.type || x.index != y.index || x.swizzle != y.swizzle || x.mod != y.mod ||
                x.relative != y.relative)
                return false;
        }
    }
    // memcmp compares bits, not numbers, so 0.0 and -0.0 count as different definitions.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].type != o.defs[i].type || defs[i].index != o.defs[i].index ||
            std::memcmp(defs[i].value, o.defs[i].value, sizeof defs[i].value) != 0)
            return false;
    return true;
}

// ---- the DWORD form ----

namespace {

// Byte sizes of the packed records. The header is the phase flag, a zero byte and two 16-bit
// counts. An instruction is 6 bytes of its own, 5 for the destination and 5 for each of three
// sources, 26 in all. A definition is type, index and four floats, 18 in all. Serialize and
// Deserialize must change together with these.
constexpr size_t kHeaderBytes = 6;
constexpr size_t kInstrBytes = 6 + 5 + 3 * 5;
constexpr size_t kDefBytes = 2 + 16;

// Low byte first; bits above the sixteenth are dropped, so the value must fit in 16 bits.
void Put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// Builds version, magic, byte length, padded body and end token. One instruction and one
// definition take 6 + 26 + 18 = 50 bytes, padded to 52, which gives 3 + 13 + 1 = 17 DWORDs.
std::vector<DWORD> SerializeShaderIr(const CShaderIr& ir) {
    std::vector<uint8_t> b;
    b.push_back(ir.phaseMarker);
    b.push_back(0);
    Put16(b, static_cast<unsigned>(ir.instrs.size()));
    Put16(b, static_cast<unsigned>(ir.defs.size()));
    for (const CShaderInstr& in : ir.instrs) {
        b.push_back(static_cast<uint8_t>(in.op));
        b.push_back(in.nSrc);
        b.push_back(in.coissue);
        b.push_back(in.phase);
        Put16(b, in.line);
        b.push_back(static_cast<uint8_t>(in.dst.type));
        b.push_back(in.dst.index);
        b.push_back(in.dst.mask);
        b.push_back(static_cast<uint8_t>(in.dst.shift));
        b.push_back(in.dst.saturate);
        // Writes all the source slots, used or not, so that each instruction record has the same
        // size.
        for (const CSrcReg& s : in.src) {
            b.push_back(static_cast<uint8_t>(s.type));
            b.push_back(s.index);
            b.push_back(s.swizzle);
            b.push_back(static_cast<uint8_t>(s.mod));
            b.push_back(s.relative);
        }
    }
    for (const CShaderDef& d : ir.defs) {
        b.push_back(static_cast<uint8_t>(d.type));
        b.push_back(d.index);
        uint8_t raw[16];
        std::memcpy(raw, d.value, 16);
        b.insert(b.end(), raw, raw + 16);
    }
    // Taken before padding, so the reader can tell the true length from the zero bytes that fill
    // the last DWORD.
    const size_t nLength = b.size();
    b.resize((nLength + 3) & ~size_t{3}, 0);
    std::vector<DWORD> out(3 + b.size() / 4 + 1);
    out[0] = ir.version;
    out[1] = kShaderIrMagic;
    out[2] = static_cast<DWORD>(nLength);
    std::memcpy(out.data() + 3, b.data(), b.size());
    out.back() = kShaderEndToken;
    return out;
}

// The opposite of SerializeShaderIr for a buffer of up to nMaxBytes. Framing and sizes are
// verified first, then each enum and flag byte, and last the shader rules as a whole. The contents
// of ir count only when the result is true.
bool DeserializeShaderIr(const void* pData, size_t nMaxBytes, CShaderIr& ir) {
    ir = CShaderIr{};
    // The smallest frame is three header DWORDs and the end token, 16 bytes, so the header can be
    // read before the length is known.
    if (!pData || nMaxBytes < 16) return false;
    const auto* p = static_cast<const uint8_t*>(pData);
    DWORD head[3];
    // Copied rather than read through a DWORD pointer, since pData need not be aligned.
    std::memcpy(head, p, sizeof head);
    if ((!IsVertexVersion(head[0]) && !IsPixelVersion(head[0])) || head[1] != kShaderIrMagic) return false;
    const size_t nLength = head[2];
    // The length is bounded before any arithmetic, so neither the rounding nor the sum below can
    // wrap.
    if (nLength < kHeaderBytes || nLength > kMaxShaderIrBytes) return false;
    const size_t nPadded = (nLength + 3) & ~size_t{3};
    if (12 + nPadded + 4 > nMaxBytes) return false;
    DWORD end;
    std::memcpy(&end, p + 12 + nPadded, 4);
    if (end != kShaderEndToken) return false;
    const uint8_t* b = p + 12;
    // Padding must be zero, as the writer leaves it.
    for (size_t i = nLength; i < nPadded; ++i)
        if (b[i] != 0) return false;
    const size_t nInstr = b[2] | (b[3] << 8), nDefs = b[4] | (b[5] << 8);
    // The counts must account for the length exactly. This is what lets the loops below step
    // through q without a bounds test on each read.
    if (b[1] != 0 || b[0] > 1 || kHeaderBytes + nInstr * kInstrBytes + nDefs * kDefBytes != nLength)
        return false;
    ir.version = head[0];
    ir.phaseMarker = b[0];
    const uint8_t* q = b + kHeaderBytes;
    ir.instrs.resize(nInstr);
    for (CShaderInstr& in : ir.instrs) {
        // Raw bytes are tested before the casts, so no enum gets a value outside its range and
        // nSrc cannot exceed the three source slots.
        if (q[0] >= static_cast<uint8_t>(EShaderOp::Count) || q[1] > 3 || q[2] > 1 || q[3] > 2) return false;
        in.op = static_cast<EShaderOp>(q[0]);
        in.nSrc = q[1];
        in.coissue = q[2];
        in.phase = q[3];
        in.line = static_cast<uint16_t>(q[4] | (q[5] << 8));
        if (q[6] >= static_cast<uint8_t>(ERegType::Count) || q[10] > 1) return false;
        in.dst.type = static_cast<ERegType>(q[6]);
        in.dst.index = q[7];
        in.dst.mask = q[8];
        // The cast through int8_t restores the sign: -1 was stored as 0xFF.
        in.dst.shift = static_cast<int8_t>(q[9]);
        in.dst.saturate = q[10];
        q += 11;
        for (CSrcReg& s : in.src) {
            if (q[0] >= static_cast<uint8_t>(ERegType::Count) ||
                q[3] >= static_cast<uint8_t>(ESrcMod::Count) || q[4] > 1)
                return false;
            s.type = static_cast<ERegType>(q[0]);
            s.index = q[1];
            s.swizzle = q[2];
            s.mod = static_cast<ESrcMod>(q[3]);
            s.relative = q[4];
            q += 5;
        }
    }
    ir.defs.resize(nDefs);
    for (CShaderDef& d : ir.defs) {
        if (q[0] != static_cast<uint8_t>(ERegType::Const)) return false;
        d.type = ERegType::Const;
        d.index = q[1];
        std::memcpy(d.value, q + 2, 16);
        q += kDefBytes;
    }
    // Field checks alone do not make a valid program, so the shared rules run on the result, and a
    // shader that breaks them is cleared again.
    if (!CheckShaderIr(ir)) {
        ir = CShaderIr{};
        return false;
    }
    return true;
}

}  // namespace platform::d3d
