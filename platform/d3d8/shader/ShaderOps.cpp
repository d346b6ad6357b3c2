/*
 * Answers questions about an instruction from one constant table indexed by the opcode's value.
 * OpInfo does the lookup and OpName takes the name from the row it returns. VersionBit turns a
 * shader's version token into the bit to test against a row's versions mask, so the two together
 * tell whether an instruction is offered there.
 */
#include "shader/ShaderOps.h"

namespace platform::d3d {
namespace {

// In EShaderOp order. Slots: the vertex shader instruction slots of the public reference (macros
// count their expansion).
constexpr COpInfo kOps[] = {
    {"nop", 0, kOpAll, 1},
    {"mov", 1, kOpAll, 1},
    {"add", 2, kOpAll, 1},
    {"sub", 2, kOpAll, 1},
    {"mul", 2, kOpAll, 1},
    {"mad", 3, kOpAll, 1},
    {"dp3", 2, kOpAll, 1},
    {"dp4", 2, kOpVs | kOpPs12 | kOpPs14, 1},
    {"rcp", 1, kOpVs, 1},
    {"rsq", 1, kOpVs, 1},
    {"min", 2, kOpVs, 1},
    {"max", 2, kOpVs, 1},
    {"slt", 2, kOpVs, 1},
    {"sge", 2, kOpVs, 1},
    {"exp", 1, kOpVs, 12},
    {"expp", 1, kOpVs, 1},
    {"log", 1, kOpVs, 12},
    {"logp", 1, kOpVs, 1},
    {"lit", 1, kOpVs, 1},
    {"dst", 2, kOpVs, 1},
    {"frc", 1, kOpVs, 3},
    {"m4x4", 2, kOpVs, 4},
    {"m4x3", 2, kOpVs, 3},
    {"m3x4", 2, kOpVs, 4},
    {"m3x3", 2, kOpVs, 3},
    {"m3x2", 2, kOpVs, 2},
    {"lrp", 3, kOpPs, 1},
    {"cnd", 3, kOpPs, 1},
    {"cmp", 3, kOpPs12 | kOpPs14, 1},
    {"texld", 1, kOpPs14, 1},
    {"texcrd", 1, kOpPs14, 1},
    {"tex", 0, kOpPs11 | kOpPs12, 1},
    {"texcoord", 0, kOpPs11 | kOpPs12, 1},
    {"texkill", 0, kOpPs, 1},
    {"bem", 2, kOpPs14, 1},
    {"texdepth", 0, kOpPs14, 1},
};
// Catches a missing or extra row, but not two rows swapped: the order has to be kept by hand.
static_assert(sizeof kOps / sizeof kOps[0] == static_cast<size_t>(EShaderOp::Count));

}  // namespace

const COpInfo& OpInfo(EShaderOp op) {
    const auto i = static_cast<size_t>(op);
    // A value outside the enum gets row 0, nop, so the reference returned is always valid.
    return kOps[i < static_cast<size_t>(EShaderOp::Count) ? i : 0];
}

// Only builds the message; the range test is left to the caller.
std::string RelativeOffsetOutOfRange(int nOffset) {
    return "relative constant offset " + std::to_string(nOffset) + " outside c0-c95";
}

const char* OpName(EShaderOp op) {
    return OpInfo(op).szName;
}

// Tokens must match exactly. The 0 for an unknown one shares no bit with any row, so a mask test
// then rejects every instruction.
unsigned VersionBit(DWORD version) {
    switch (version) {
        case kVertexShader11:
            return kOpVs;
        case kPixelShader11:
            return kOpPs11;
        case kPixelShader11 + 1:
        case kPixelShader11 + 2:
            return kOpPs12;
        case kPixelShader14:
            return kOpPs14;
        default:
            return 0;
    }
}

}  // namespace platform::d3d
