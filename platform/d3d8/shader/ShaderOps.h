#pragma once
// What each instruction of our IR is: its text name, source count, the versions that offer it and
// the instruction slots it takes in a vertex shader.
#include <kv/d3d8/ShaderIr.h>

#include <string>

namespace platform::d3d {

constexpr unsigned kOpVs = 1, kOpPs11 = 2, kOpPs12 = 4, kOpPs14 = 8;  // ps.1.2 and ps.1.3 share a bit
constexpr unsigned kOpPs = kOpPs11 | kOpPs12 | kOpPs14;
constexpr unsigned kOpAll = kOpVs | kOpPs;

struct COpInfo {
    const char* szName;
    uint8_t nSrc;
    uint8_t versions;
    uint8_t nSlots;
};

[[nodiscard]] const COpInfo& OpInfo(EShaderOp op);
// The reason given for c[a0.x + nOffset] whose offset leaves the vertex constants c0-c95.
[[nodiscard]] std::string RelativeOffsetOutOfRange(int nOffset);
// The bit of a version token in COpInfo::versions; 0 for an unknown token.
[[nodiscard]] unsigned VersionBit(DWORD version);

}  // namespace platform::d3d
