#pragma once
// A vertex shader declaration read from its tokens: which input register v0..v15 each element of
// stream 0 feeds, with its type and byte offset. Offsets follow token order.
#include <kv/d3d8/D3D8Types.h>

#include <cstdint>

namespace platform::d3d {

constexpr int kDeclMaxTokens = 64;  // END must come within this many tokens
constexpr int kDeclRegisters = 16;

struct CVertexElement {
    uint8_t reg;
    uint8_t type;  // D3DVSDT_*
    uint16_t offset;
};

struct CVertexDecl {
    int nElements = 0;
    CVertexElement elements[kDeclRegisters] = {};
    UINT nSize = 0;        // bytes the elements span: the least stride that reads them all
    uint16_t regMask = 0;  // bit r: v<r> is declared
    bool operator==(const CVertexDecl& o) const;
};

// Bytes of one element of a D3DVSDT type; 0 for a type the device does not take.
[[nodiscard]] UINT DeclTypeSize(DWORD type);
// Components a type gives; the rest of the register reads 0, and w reads 1.
[[nodiscard]] int DeclTypeComponents(DWORD type);

// False for a declaration without END within kDeclMaxTokens tokens, a stream other than 0, data
// before its stream, a register above v15 or declared twice, an unknown type or token.
[[nodiscard]] bool ParseDeclaration(const DWORD* pTokens, CVertexDecl& decl);

}  // namespace platform::d3d
