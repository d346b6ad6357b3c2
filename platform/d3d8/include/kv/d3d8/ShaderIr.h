#pragma once
// Our own form of a vs.1.1 or ps.1.1-1.4 program: what the assembler makes of shader text, what
// CreateVertexShader and CreatePixelShader store, and what the GLSL translators read. It travels in
// an ID3DXBuffer as DWORDs: the version token, kShaderIrMagic, the byte length of the IR, the IR
// (padded to a DWORD) and the end token, so a reader needs no size.
#include <kv/d3d8/D3D8Types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d {

constexpr DWORD kVertexShader11 = 0xFFFE0101;
constexpr DWORD kPixelShader11 = 0xFFFF0101;
constexpr DWORD kPixelShader14 = 0xFFFF0104;
constexpr DWORD kShaderEndToken = 0x0000FFFF;
constexpr DWORD kShaderIrMagic = 0x5249564B;  // "KVIR"
constexpr size_t kMaxShaderIrBytes = 64 * 1024;

constexpr bool IsVertexVersion(DWORD v) {
    return v == kVertexShader11;
}
constexpr bool IsPixelVersion(DWORD v) {
    return v >= kPixelShader11 && v <= kPixelShader14;
}

enum class EShaderOp : uint8_t {
    Nop,
    Mov,
    Add,
    Sub,
    Mul,
    Mad,
    Dp3,
    Dp4,
    Rcp,
    Rsq,
    Min,
    Max,
    Slt,
    Sge,
    Exp,
    Expp,
    Log,
    Logp,
    Lit,
    Dst,
    Frc,
    M4x4,
    M4x3,
    M3x4,
    M3x3,
    M3x2,
    Lrp,
    Cnd,
    Cmp,
    Texld,     // ps.1.4: dst r(n) = stage n sampled at the source
    Texcrd,    // ps.1.4: dst = the source's coordinates
    Tex,       // ps.1.1-1.3: t(n) = stage n sampled at texture coordinate set n
    Texcoord,  // ps.1.1-1.3: t(n) = coordinate set n clamped to 0..1, alpha 1
    Texkill,   // discard when any of x, y, z is below 0
    Bem,       // ps.1.4 phase 1: dst.rg = src0.rg + src1.rg through stage dst's bump matrix
    Texdepth,  // ps.1.4 phase 2: the pixel's depth = r5.r / r5.g (1 when r5.g is 0); r5 is spent
    Count
};

enum class ERegType : uint8_t {
    Temp,       // r
    Input,      // v
    Const,      // c
    Addr,       // a0
    Texture,    // t
    RastOut,    // index 0 oPos, 1 oFog, 2 oPts
    AttrOut,    // oD0, oD1
    TexCrdOut,  // oT0..oT7
    Count
};

enum class ESrcMod : uint8_t {
    None,
    Neg,      // -r
    Bias,     // r_bias: r - 0.5
    BiasNeg,  // -r_bias
    Bx2,      // r_bx2: 2(r - 0.5)
    Bx2Neg,   // -r_bx2
    Comp,     // 1-r
    X2,       // r_x2 (ps.1.4)
    X2Neg,    // -r_x2
    Dz,       // texld/texcrd: divide by z (ps.1.4)
    Dw,       // divide by w
    Count
};

struct CSrcReg {
    ERegType type = ERegType::Temp;
    uint8_t index = 0;
    uint8_t swizzle = 0xE4;  // two bits per result component, x first: 0xE4 is .xyzw
    ESrcMod mod = ESrcMod::None;
    uint8_t relative = 0;  // vs constants: c[a0.x + index]
    [[nodiscard]] int Component(int i) const { return (swizzle >> (2 * i)) & 3; }
};

struct CDstReg {
    ERegType type = ERegType::Temp;
    uint8_t index = 0;
    uint8_t mask = 0xF;  // bit 0 x/r ... bit 3 w/a
    int8_t shift = 0;    // result modifier: 1 _x2, 2 _x4, 3 _x8, -1 _d2, -2 _d4, -3 _d8
    uint8_t saturate = 0;
};

struct CShaderInstr {
    EShaderOp op = EShaderOp::Nop;
    uint8_t nSrc = 0;
    uint8_t coissue = 0;  // '+': runs with the instruction before it, both reading old values
    uint8_t phase = 0;    // ps.1.4: 1 before the phase marker, 2 after it (or with no marker)
    uint16_t line = 0;    // line of the text, for messages
    CDstReg dst;
    CSrcReg src[3];
};

struct CShaderDef {
    ERegType type = ERegType::Const;
    uint8_t index = 0;
    float value[4] = {};
};

struct CShaderIr {
    DWORD version = 0;
    uint8_t phaseMarker = 0;  // ps.1.4 with a phase instruction
    std::vector<CShaderInstr> instrs;
    std::vector<CShaderDef> defs;

    [[nodiscard]] bool IsPixel() const { return IsPixelVersion(version); }
    bool operator==(const CShaderIr& o) const;
};

// The version's rules (registers, instructions, modifiers, counts, phases, required writes). On a
// fault, *pnLine (0 when no line applies) and *pText say what is wrong.
[[nodiscard]] bool CheckShaderIr(const CShaderIr& ir, int* pnLine = nullptr, std::string* pText = nullptr);

// The DWORD stream of a checked IR.
[[nodiscard]] std::vector<DWORD> SerializeShaderIr(const CShaderIr& ir);

// Reads a function buffer back: the version, magic, length, IR and end token must all agree, and
// the IR must pass CheckShaderIr. nMaxBytes bounds the bytes it may read (the buffer's size when
// known, else a generous bound: the length field and the end token then say where it stops).
[[nodiscard]] bool DeserializeShaderIr(const void* pData, size_t nMaxBytes, CShaderIr& ir);

// Registers and their counts for a version.
[[nodiscard]] int RegisterCount(DWORD version, ERegType type);
[[nodiscard]] const char* OpName(EShaderOp op);

}  // namespace platform::d3d
