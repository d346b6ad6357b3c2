// Vertex shader declarations: offsets in token order, and every malformed token list refused.
#include "core/Declaration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::d3d {
namespace {

// One row of the table: a token list and the result expected from parsing it. nSize and regOffsets
// are compared only when bValid is true, so refused rows leave them 0 and empty. szName becomes
// part of the gtest name, so it must be unique in the table and hold only letters, digits or
// underscores.
struct CDeclCase {
    const char* szName;
    std::vector<DWORD> tokens;
    bool bValid;
    UINT nSize;
    // Listed in token order, not by register number, because the test compares entry i with
    // element i.
    std::vector<std::pair<int, int>> regOffsets;  // (register, offset)
};

class DeclarationTable : public ::testing::TestWithParam<CDeclCase> {};

TEST_P(DeclarationTable, GivesOffsetsOrRefuses) {
    const CDeclCase& c = GetParam();
    // Only a pointer is passed on, without a length, so each list has to carry its own D3DVSD_END.
    CVertexDecl decl;
    ASSERT_EQ(ParseDeclaration(c.tokens.data(), decl), c.bValid);
    if (!c.bValid) return;
    EXPECT_EQ(decl.nSize, c.nSize);
    // Fatal on a mismatch, because the loop below indexes decl.elements by the expected count.
    ASSERT_EQ(decl.nElements, static_cast<int>(c.regOffsets.size()));
    for (size_t i = 0; i < c.regOffsets.size(); ++i) {
        EXPECT_EQ(decl.elements[i].reg, c.regOffsets[i].first) << i;
        EXPECT_EQ(decl.elements[i].offset, c.regOffsets[i].second) << i;
        EXPECT_TRUE(decl.regMask & (1u << c.regOffsets[i].first));
    }
}

// Builds a stream token, nRegs one-float registers and the end token. Register numbers wrap at 16,
// so a count above 16 would repeat v0, and the "Twice" row expects a repeated register to be
// refused.
std::vector<DWORD> Long(int nRegs) {
    std::vector<DWORD> t{D3DVSD_STREAM(0)};
    for (int i = 0; i < nRegs; ++i) t.push_back(D3DVSD_REG(static_cast<DWORD>(i % 16), D3DVSDT_FLOAT1));
    t.push_back(D3DVSD_END());
    return t;
}

// Each offset is the sum of the sizes before it: in "A" the registers take 12, 8 and 8 bytes,
// giving offsets 0, 12, 20 and size 28. "Colour" puts v5 before v1 to show that token order
// decides, not register number.
INSTANTIATE_TEST_SUITE_P(
    Table, DeclarationTable,
    ::testing::Values(
        // The post-processing quad: position, a skipped colour slot in v3 after the texture set.
        CDeclCase{"A",
                  {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                   D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_END()},
                  true,
                  28,
                  {{0, 0}, {2, 12}, {3, 20}}},
        CDeclCase{
            "B",
            {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT4), D3DVSD_REG(2, D3DVSDT_FLOAT2), D3DVSD_END()},
            true,
            24,
            {{0, 0}, {2, 16}}},
        CDeclCase{
            "Water",
            {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_END()},
            true,
            24,
            {{0, 0}, {3, 12}}},
        CDeclCase{
            "Colour",
            {D3DVSD_STREAM(0), D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_REG(1, D3DVSDT_FLOAT1), D3DVSD_END()},
            true,
            8,
            {{5, 0}, {1, 4}}},
        CDeclCase{"Stream1", {D3DVSD_STREAM(1), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()}, false, 0, {}},
        CDeclCase{"DataBeforeStream", {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()}, false, 0, {}},
        CDeclCase{
            "Register16", {D3DVSD_STREAM(0), D3DVSD_REG(16, D3DVSDT_FLOAT3), D3DVSD_END()}, false, 0, {}},
        CDeclCase{
            "Twice",
            {D3DVSD_STREAM(0), D3DVSD_REG(2, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT1), D3DVSD_END()},
            false,
            0,
            {}},
        CDeclCase{"UnknownType", {D3DVSD_STREAM(0), D3DVSD_REG(0, 5), D3DVSD_END()}, false, 0, {}},
        CDeclCase{"SkipToken", {D3DVSD_STREAM(0), 0x50010000u, D3DVSD_END()}, false, 0, {}},
        CDeclCase{"ConstantToken", {D3DVSD_STREAM(0), 0x80000000u, D3DVSD_END()}, false, 0, {}}),
    [](const ::testing::TestParamInfo<CDeclCase>& info) { return std::string(info.param.szName); });

// Sixteen registers of 4 bytes each make 64 bytes and set all 16 mask bits. The temporary vector
// lives until the ParseDeclaration call has returned, so its data() pointer stays valid
// throughout.
TEST(Declaration, SixteenRegistersFitWithinTheTokenLimit) {
    CVertexDecl decl;
    ASSERT_TRUE(ParseDeclaration(Long(16).data(), decl));
    EXPECT_EQ(decl.nElements, 16);
    EXPECT_EQ(decl.nSize, 64u);
    EXPECT_EQ(decl.regMask, 0xFFFF);
}

}  // namespace
}  // namespace platform::d3d
