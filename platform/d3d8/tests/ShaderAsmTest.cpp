// The assembler and the IR without GL: each refused text gives its line and reason, accepted text
// becomes the IR the translators expect, and the IR survives its DWORD form (and a damaged form
// is refused).
#include <kv/d3d8/AsmParser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace platform::d3d {
namespace {

// The error text is copied out on success and failure alike, because the parser that holds it ends
// with this function. The path passed here comes back in the prefix that GiveFileLineAndReason
// expects, so the two literals must change together.
bool Assemble(const std::string& text, CShaderIr& ir, std::string& error) {
    AsmParser parser("Shader/Test.psh", text.data(), text.size());
    const bool bOk = parser.Parse(ir);
    error = parser.Error();
    return bOk;
}

// szName also becomes the suffix of the gtest name through the lambda at the end of the table, so
// it must be unique there and hold only letters, digits and underscores. text is a std::string,
// not a pointer, because rows build it by concatenation and those temporaries are gone when the
// test runs.
struct CRefusal {
    const char* szName;
    std::string text;
    // Counts from 1 and includes the version line. Where a fault shows only at the end, the rows
    // expect the last line that holds text: NoOPos has two lines and expects 2, not the empty
    // third after the final newline.
    int nLine;
    const char* szReason;  // a part of the message
};

class ShaderAsmRefusals : public ::testing::TestWithParam<CRefusal> {};

TEST_P(ShaderAsmRefusals, GiveFileLineAndReason) {
    const CRefusal& c = GetParam();
    CShaderIr ir;
    std::string error;
    // A text that is wrongly accepted ends the test here, since the checks below need a message to
    // look at.
    ASSERT_FALSE(Assemble(c.text, ir, error)) << c.szName;
    const std::string prefix = "Shader/Test.psh(" + std::to_string(c.nLine) + "): error: ";
    // Compares just the first prefix.size() characters, which ties the prefix to the start of the
    // message. With nLine 3 the message must begin "Shader/Test.psh(3): error: ", so the right
    // reason on the wrong line still fails.
    EXPECT_EQ(error.compare(0, prefix.size(), prefix), 0) << error;
    EXPECT_NE(error.find(c.szReason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

const std::string kVsHead = "vs.1.1\n";
// Without a phase line a ps.1.4 text counts as phase 2: BemWithoutPhaseMarker is refused because
// bem belongs to phase 1.
const std::string kPs14Head = "ps.1.4\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ShaderAsmRefusals,
    ::testing::Values(
        CRefusal{"UnknownOpcode", kVsHead + "mov oPos, v0\nfoo r0, v0\n", 3, "unknown instruction"},
        CRefusal{"R12InVs", kVsHead + "mov r12, v0\nmov oPos, r12\n", 2, "r12 out of range"},
        CRefusal{"V16InVs", kVsHead + "mov oPos, v16\n", 2, "v16 out of range"},
        CRefusal{"C96InVs", kVsHead + "mov oPos, c96\n", 2, "c96 out of range"},
        CRefusal{"R6InPs14", kPs14Head + "mov r6, c0\nmov r0, r6\n", 2, "r6 out of range"},
        CRefusal{"T6InPs14", kPs14Head + "texld r0, t6\n", 2, "t6 out of range"},
        CRefusal{"C8InPs14", kPs14Head + "mov r0, c8\n", 2, "c8 out of range"},
        CRefusal{"BadSwizzle", kVsHead + "mov oPos, v0.xq\n", 2, "bad swizzle"},
        CRefusal{"MixedSwizzle", kVsHead + "mov oPos, v0.xg\n", 2, "bad swizzle"},
        CRefusal{"UnorderedMask", kVsHead + "mov oPos.yx, v0\n", 2, "bad write mask"},
        CRefusal{"PsSwizzleNotReplicate", kPs14Head + "mov r0, c0.gbra\n", 2, ".r, .g, .b, .a"},
        CRefusal{"MissingVersion", "mov oPos, v0\n", 1, "version line must come first"},
        CRefusal{"EmptyText", "", 1, "missing version line"},
        CRefusal{"SecondVersion", kVsHead + "vs.1.1\nmov oPos, v0\n", 2, "second version line"},
        CRefusal{"UnknownVersion", "vs.2.0\nmov oPos, v0\n", 1, "unsupported version"},
        CRefusal{"PixelOpInVs", kVsHead + "mov oPos, v0\nlrp r0, r1, r2, r3\n", 3,
                 "not an instruction of this version"},
        CRefusal{"VertexOpInPs", kPs14Head + "rcp r0, c0\n", 2, "not an instruction of this version"},
        CRefusal{"TexldInPs11", "ps.1.1\ntexld r0, t0\n", 2, "not an instruction of this version"},
        CRefusal{"TexbemRejected", "ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n", 3, "texbem is not offered"},
        CRefusal{"TexAfterArith", kPs14Head + "mov r1, c0\ntexld r0, t0\n", 3,
                 "texture instruction after arithmetic"},
        CRefusal{"DependentReadInPhase1", kPs14Head + "texcrd r1.rgb, t0\ntexld r0, r1\nphase\nmov r0, r0\n",
                 3, "dependent read"},
        CRefusal{"DependentReadWithoutPhase", kPs14Head + "texld r1, t0\ntexld r0, r1\n", 3,
                 "dependent read"},
        CRefusal{"AlphaReadBeforePhase2Write",
                 kPs14Head + "texld r1, t0\nphase\ntexld r2, t1\nmov r0, r1.a\n", 5, "alpha of r1"},
        CRefusal{"TooManyVsInstructions",
                 kVsHead +
                     [] {
                         // Writes oPos, so that the missing-output rule cannot be what refuses
                         // this text.
                         std::string s = "mov oPos, v0\n";
                         for (int i = 0; i < 32; ++i) s += "m4x4 r0, v0, c0\n";
                         return s;
                     }(),
                 34, "too many instructions"},
        CRefusal{"TooManyPsArithmetic",
                 kPs14Head +
                     [] {
                         std::string s;
                         for (int i = 0; i < 9; ++i) s += "mov r0, c0\n";
                         return s;
                     }(),
                 10, "too many instructions"},
        CRefusal{"NoOPos", kVsHead + "mov oD0, v0\n", 2, "never writes oPos"},
        CRefusal{"NoR0", kPs14Head + "mov r1, c0\n", 2, "never writes r0"},
        CRefusal{"HashLine", "#include \"other.vsh\"\n" + kVsHead + "mov oPos, v0\n", 1, "'#' lines"},
        CRefusal{"NonFiniteDef", kVsHead + "def c0, 1e39, 0, 0, 0\nmov oPos, v0\n", 2, "not finite"},
        CRefusal{"BadNumber", kVsHead + "def c0, 1.0.0, 0, 0, 0\nmov oPos, v0\n", 2, "bad number"},
        CRefusal{"PsDefOutOfRange", kPs14Head + "def c0, 2.0, 0, 0, 0\nmov r0, c0\n", 2, "outside [-1, 1]"},
        CRefusal{"DefTwice", kPs14Head + "def c0, 1, 0, 0, 0\ndef c0, 0, 0, 0, 0\nmov r0, c0\n", 3, "twice"},
        CRefusal{"LongLine", kVsHead + "mov oPos, v0 ;" + std::string(1100, 'x') + "\n", 2,
                 "longer than 1024"},
        CRefusal{"LargeFile", kVsHead + std::string(70000, '\n'), 1, "larger than 64 KiB"},
        CRefusal{"TwoConstantsInVs", kVsHead + "add oPos, c0, c1\n", 2, "one constant"},
        CRefusal{"ResultModifierInVs", kVsHead + "mov_sat oPos, v0\n", 2, "no result modifier"},
        CRefusal{"X8BeforePs14", "ps.1.1\nmov_x8 r0, c0\n", 2, "result modifier"},
        CRefusal{"Cnd11NotOnR0A", "ps.1.1\ncnd r0, r1.a, c0, c1\n", 2, "cnd before ps.1.4 tests r0.a"},
        CRefusal{"CoissueBothColour", kPs14Head + "mov r0.rgb, c0\n+mov r0.rgb, c1\n", 3, "co-issued"},
        CRefusal{"PhaseInVs", kVsHead + "phase\n", 2, "phase needs ps.1.4"},
        CRefusal{"ColourInPhase1", kPs14Head + "mov r1, v0\nphase\nmov r0, r1\n", 2, "colour registers"},
        CRefusal{"WriteConstant", kVsHead + "mov c0, v0\nmov oPos, v0\n", 2, "cannot be written"},
        CRefusal{"WrongOperandCount", kVsHead + "add oPos, v0\n", 2, "takes 3 operands"},
        CRefusal{"UnknownRegister", kVsHead + "mov oPos, q0\n", 2, "unknown register"},
        CRefusal{"RelativeInPs", kPs14Head + "mov r0, c[a0.x + 1]\n", 2, "relative addressing"},
        CRefusal{"RelativeOffsetPastC95", kVsHead + "mov a0.x, c0.x\nmov oPos, c[a0.x + 96]\n", 3,
                 "relative constant offset 96 outside c0-c95"},
        CRefusal{"RelativeOffsetPastAByte", kVsHead + "mov a0.x, c0.x\nmov oPos, c[a0.x + 300]\n", 3,
                 "relative constant offset 300 outside c0-c95"},
        CRefusal{"BemWithoutPhaseMarker", kPs14Head + "bem r1.rg, c0, c1\nmov r0, c0\n", 2,
                 "bem belongs to phase 1"},
        CRefusal{"BemInPhase2", kPs14Head + "mov r1, c0\nphase\nbem r1.rg, c0, c1\nmov r0, c0\n", 4,
                 "bem belongs to phase 1"},
        CRefusal{"BemWritesAllOfItsRegister", kPs14Head + "bem r1, c0, c1\nphase\nmov r0, c0\n", 2,
                 "bem writes .rg"},
        CRefusal{"BemTwice", kPs14Head + "bem r1.rg, c0, c1\nbem r2.rg, c0, c1\nphase\nmov r0, c0\n", 3,
                 "bem is used once"},
        CRefusal{"BemCoissued", kPs14Head + "mov r2.a, c0\n+bem r1.rg, c0, c1\nphase\nmov r0, c0\n", 3,
                 "bem cannot be co-issued"},
        CRefusal{"BemWithAResultModifier", kPs14Head + "bem_x2 r1.rg, c0, c1\nphase\nmov r0, c0\n", 2,
                 "bem takes no result modifier"},
        CRefusal{"BemBeforePs14", "ps.1.1\nbem r1.rg, c0, c1\nmov r0, c0\n", 2,
                 "not an instruction of this version"},
        CRefusal{"TexdepthNamesR5", kPs14Head + "texdepth r4\nmov r0, c0\n", 2, "texdepth names r5"},
        CRefusal{"TexdepthInPhase1", kPs14Head + "texdepth r5\nphase\nmov r0, c0\n", 2,
                 "texdepth belongs to phase 2"},
        CRefusal{"TexdepthAfterArithmetic", kPs14Head + "mov r0, c0\ntexdepth r5\n", 3,
                 "texture instruction after arithmetic"},
        CRefusal{"R5SpentByTexdepth", kPs14Head + "mov r5.rg, c0\nphase\ntexdepth r5\nmov r0, r5\n", 5,
                 "r5 is not available after texdepth"}),
    [](const ::testing::TestParamInfo<CRefusal>& info) { return std::string(info.param.szName); });

// One program per kind using most of the syntax; the IR says what each piece became.
TEST(ShaderAsm, VertexSyntaxBecomesItsIr) {
    const std::string text =
        "; comment line\n"
        "VS.1.1   // upper case and a comment\n"
        "def c95, -1.5, 2, 0.25, 1e2\n"
        "/* a block\n   comment */ mov a0.x, c0.x\n"
        "m4x4 oPos, v0, c4\n"
        "mov oT0.xy, -c[a0.x + 10].yxww\n"
        "mov oFog.x, v3.z\n";
    CShaderIr ir;
    std::string error;
    ASSERT_TRUE(Assemble(text, ir, error)) << error;
    EXPECT_EQ(ir.version, kVertexShader11);
    // A def goes to defs and leaves no instruction behind, so the five statements after the
    // version line give one def and four instructions.
    ASSERT_EQ(ir.defs.size(), 1u);
    EXPECT_EQ(ir.defs[0].index, 95);
    EXPECT_EQ(ir.defs[0].value[0], -1.5f);
    EXPECT_EQ(ir.defs[0].value[3], 100.0f);
    ASSERT_EQ(ir.instrs.size(), 4u);
    EXPECT_EQ(ir.instrs[0].dst.type, ERegType::Addr);
    EXPECT_EQ(ir.instrs[0].line, 5);
    EXPECT_EQ(ir.instrs[1].op, EShaderOp::M4x4);
    // m4x4 stays one instruction in the IR and names only c4, the first of the four registers c4
    // to c7 that the operation reads.
    EXPECT_EQ(ir.instrs[1].src[1].index, 4);
    const CShaderInstr& rel = ir.instrs[2];
    EXPECT_EQ(rel.dst.type, ERegType::TexCrdOut);
    // Mask bits start with x in bit 0, so .xy is 1 | 2 = 3.
    EXPECT_EQ(rel.dst.mask, 0x3);
    EXPECT_TRUE(rel.src[0].relative);
    // For c[a0.x + 10] the index holds the constant offset alone; the relative flag stands for the
    // address register.
    EXPECT_EQ(rel.src[0].index, 10);
    EXPECT_EQ(rel.src[0].mod, ESrcMod::Neg);
    // Two bits per component, lowest first, with x = 0, y = 1, z = 2 and w = 3. So .yxww gives 1 +
    // 0 + 48 + 192 = 241, or 0xF1.
    EXPECT_EQ(rel.src[0].swizzle, 1 | (0 << 2) | (3 << 4) | (3 << 6));
    EXPECT_EQ(ir.instrs[3].dst.type, ERegType::RastOut);
    // Position, fog and point size share the RastOut type, so the index has to tell them apart;
    // Direct3D 8 numbers them 0, 1 and 2.
    EXPECT_EQ(ir.instrs[3].dst.index, 1);
}

TEST(ShaderAsm, PixelSyntaxBecomesItsIr) {
    const std::string text =
        "ps.1.4\n"
        "def c7, 1, -1, 0.5, 0\n"
        "texcrd r1.rgb, t0_dw.xyw\n"
        "texld r2, t1\n"
        "add r1.rgb, r1, c0_bx2\n"
        "phase\n"
        "texld r0, r1\n"
        "mul_x2_sat r0.rgb, r0, 1-r2\n"
        "+mov r0.a, -c7_bias.b\n";
    CShaderIr ir;
    std::string error;
    ASSERT_TRUE(Assemble(text, ir, error)) << error;
    EXPECT_EQ(ir.version, kPixelShader14);
    EXPECT_TRUE(ir.phaseMarker);
    // The phase line sets phaseMarker and adds no instruction: three instructions before it and
    // three after it make six.
    ASSERT_EQ(ir.instrs.size(), 6u);
    EXPECT_EQ(ir.instrs[0].src[0].mod, ESrcMod::Dw);
    // A short swizzle repeats its last letter, so .xyw is stored as .xyww: 0 + (1 << 2) + (3 << 4)
    // + (3 << 6) = 244, or 0xF4.
    EXPECT_EQ(ir.instrs[0].src[0].swizzle, 0xF4);
    EXPECT_EQ(ir.instrs[0].phase, 1);
    EXPECT_EQ(ir.instrs[2].src[1].mod, ESrcMod::Bx2);
    EXPECT_EQ(ir.instrs[3].op, EShaderOp::Texld);
    EXPECT_EQ(ir.instrs[3].phase, 2);
    // The Temp source makes this a dependent read. It is accepted because r1 was written in phase
    // 1 and is sampled in phase 2; the refusal table has the same read within one phase.
    EXPECT_EQ(ir.instrs[3].src[0].type, ERegType::Temp);
    // The result scale is kept as a power of two, so _x2 is stored as 1. _sat has a flag of its
    // own, which lets both apply to one instruction.
    EXPECT_EQ(ir.instrs[4].dst.shift, 1);
    EXPECT_TRUE(ir.instrs[4].dst.saturate);
    EXPECT_EQ(ir.instrs[4].src[1].mod, ESrcMod::Comp);
    // The plus sign marks the later instruction of a pair. This pair is legal because the mul
    // writes .rgb and the mov only .a, unlike CoissueBothColour in the table.
    EXPECT_TRUE(ir.instrs[5].coissue);
    // mod holds one value per source, so the leading minus and the _bias suffix have to merge into
    // a single enumerator.
    EXPECT_EQ(ir.instrs[5].src[0].mod, ESrcMod::BiasNeg);
    // A single letter fills all four places: .b is 2 in each pair of bits, 2 + 8 + 32 + 128 = 170,
    // or 0xAA.
    EXPECT_EQ(ir.instrs[5].src[0].swizzle, 0xAA);
}

// bem in phase 1 (its destination names the stage whose bump matrix it uses) and texdepth in
// phase 2, as content may use them.
TEST(ShaderAsm, BemAndTexdepthBecomeTheirIr) {
    // r5 gets red and green in phase 1 because texdepth computes the depth from those two
    // channels. After texdepth r5 can no longer be read, so the last mov takes r2.
    const std::string text =
        "ps.1.4\n"
        "texld r1, t0\n"
        "bem r2.rg, c0, r1_bx2\n"
        "mov r5.rg, c1\n"
        "phase\n"
        "texld r2, r2\n"
        "texdepth r5\n"
        "mov r0, r2\n";
    CShaderIr ir;
    std::string error;
    ASSERT_TRUE(Assemble(text, ir, error)) << error;
    ASSERT_EQ(ir.instrs.size(), 6u);
    const CShaderInstr& bem = ir.instrs[1];
    EXPECT_EQ(bem.op, EShaderOp::Bem);
    EXPECT_EQ(bem.phase, 1);
    EXPECT_EQ(bem.nSrc, 2);
    EXPECT_EQ(bem.dst.index, 2);
    EXPECT_EQ(bem.dst.mask, 0x3);
    EXPECT_EQ(bem.src[1].mod, ESrcMod::Bx2);
    const CShaderInstr& depth = ir.instrs[4];
    EXPECT_EQ(depth.op, EShaderOp::Texdepth);
    EXPECT_EQ(depth.phase, 2);
    // texdepth reads r5, yet the IR keeps that register as the destination with no sources. Code
    // that looks for register reads in src alone will not find it.
    EXPECT_EQ(depth.nSrc, 0);
    EXPECT_EQ(depth.dst.type, ERegType::Temp);
    EXPECT_EQ(depth.dst.index, 5);
    // Neither bem nor an instruction without sources occurs in the texts of
    // IrSurvivesItsDwordForm, so their round trip is tested here. The size handed back is in
    // bytes, four to a DWORD.
    const std::vector<DWORD> words = SerializeShaderIr(ir);
    CShaderIr back;
    ASSERT_TRUE(DeserializeShaderIr(words.data(), words.size() * 4, back));
    EXPECT_TRUE(back == ir);
}

TEST(ShaderAsm, OlderPixelVersionsTakeTheirTextureInstructions) {
    for (const char* szVersion : {"ps.1.1", "ps.1.2", "ps.1.3"}) {
        // These versions name t registers as texture destinations, where ps.1.4 uses texld and
        // texcrd with r registers. cnd has to test r0.a here; Cnd11NotOnR0A shows r1.a refused.
        const std::string text = std::string(szVersion) +
                                 "\ntex t0\ntexcoord t1\ntexkill t1\nmul r1, t0, v0\ncnd r0, r0.a, r1, t1\n"
                                 "mad r0, r1, c0, r0\n";
        CShaderIr ir;
        std::string error;
        // EXPECT rather than ASSERT, so that one failing version does not hide the results of
        // those after it.
        EXPECT_TRUE(Assemble(text, ir, error)) << szVersion << ": " << error;
    }
}

TEST(ShaderAsm, IrSurvivesItsDwordForm) {
    // Between them the texts cover def, relative addressing, the phase marker, a dependent read,
    // co-issue and a pixel version without phases.
    const std::string texts[] = {
        "vs.1.1\ndef c3, 0.5, -2, 3.25, 1\nmov a0.x, v1.x\nm4x4 oPos, v0, c[a0.x + 4]\nlit r1, v2\nmov oD0, "
        "r1\n",
        "ps.1.4\ntexld r1, t0\nphase\ntexld r2, r1\nmul r0.rgb, r2, c0\n+mov r0.a, c1\n",
        "ps.1.1\ntex t0\nmul r0, t0, v0\n"};
    for (const std::string& text : texts) {
        CShaderIr ir, back;
        std::string error;
        ASSERT_TRUE(Assemble(text, ir, error)) << error;
        const std::vector<DWORD> words = SerializeShaderIr(ir);
        // The version token comes first, as in a Direct3D shader function, so the kind of shader
        // is known before the rest is read.
        EXPECT_EQ(words.front(), ir.version);
        EXPECT_EQ(words[1], kShaderIrMagic);
        EXPECT_EQ(words.back(), kShaderEndToken);
        ASSERT_TRUE(DeserializeShaderIr(words.data(), words.size() * 4, back));
        EXPECT_TRUE(back == ir) << text;
        // A reader that does not know the size stops at the end token.
        ASSERT_TRUE(DeserializeShaderIr(words.data(), kMaxShaderIrBytes + 64, back));
    }
}

TEST(ShaderAsm, DamagedDwordFormIsRefused) {
    CShaderIr ir, back;
    std::string error;
    ASSERT_TRUE(Assemble("vs.1.1\nmov oPos, v0\nmov oT0, v1\n", ir, error)) << error;
    const std::vector<DWORD> good = SerializeShaderIr(ir);
    struct CDamage {
        const char* szWhat;
        size_t nWord;
        DWORD value;
    };
    // Word 2 is the length. Its two cases are worked out from the good value, so they stay wrong
    // by the same amount if the serialized form grows.
    const CDamage damages[] = {
        {"version", 0, 0xFFFE0200},
        {"magic", 1, 0x12345678},
        {"length too long", 2, good[2] + 4},
        {"length too short", 2, good[2] - 26},
        {"end token", good.size() - 1, 0x0000FFFE},
    };
    for (const CDamage& d : damages) {
        // A fresh copy per round keeps one damaged word per case; otherwise a refusal could come
        // from the damage of an earlier case.
        std::vector<DWORD> bad = good;
        bad[d.nWord] = d.value;
        EXPECT_FALSE(DeserializeShaderIr(bad.data(), bad.size() * 4, back)) << d.szWhat;
    }
    // A register past its range in the bytes: the rules hold for buffers from anywhere.
    std::vector<DWORD> bad = good;
    // Steps over the version, magic and length words, 12 bytes in all. They stay intact, so the
    // refusal has to come from the register check.
    auto* bytes = reinterpret_cast<uint8_t*>(bad.data() + 3);
    // Inputs run from v0 to v15, so 16 is the first index out of range. The offset follows the
    // byte layout of an instruction and must change with it, or the write lands in another field
    // and the test proves something else.
    bytes[6 + 11 + 1] = 16;  // first instruction's first source index: v16
    EXPECT_FALSE(DeserializeShaderIr(bad.data(), bad.size() * 4, back));
    // The end token is still in memory but outside the stated size, which is one DWORD short; the
    // reader must go by the size.
    EXPECT_FALSE(DeserializeShaderIr(good.data(), good.size() * 4 - 4, back)) << "cut short";
}

TEST(ShaderAsm, NumbersIgnoreTheLocaleAndKeepTheirBits) {
    CShaderIr ir;
    std::string error;
    // 3.4028234e38 rounds to the largest finite float, so it is the accepted neighbour of the 1e39
    // that NonFiniteDef refuses.
    ASSERT_TRUE(Assemble("vs.1.1\ndef c0, 0.1, -0.0, 3.4028234e38, +7\nmov oPos, c0\n", ir, error)) << error;
    // Exact equality is meant: a parser that rounds differently from the compiler, even in the
    // last bit, fails here.
    EXPECT_EQ(ir.defs[0].value[0], 0.1f);
    // -0.0 == 0.0 is true in C++, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(ir.defs[0].value[1]));
    EXPECT_EQ(ir.defs[0].value[2], 3.4028234e38f);
    EXPECT_EQ(ir.defs[0].value[3], 7.0f);
}

}  // namespace
}  // namespace platform::d3d
