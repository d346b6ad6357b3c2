/*
 * Reads a vertex shader declaration in one pass and turns it into a table of elements with byte
 * offsets. ParseDeclaration clears the result, waits for the stream token and then appends one
 * element per data token at the running size. It stops at the first token it does not accept, so
 * after a false return the table may be partly filled and must not be used.
 */
#include "core/Declaration.h"

#include <cstring>

namespace platform::d3d {

// Comparing whole arrays as bytes works because ParseDeclaration zeroes the unused entries and the
// members of CVertexElement leave no padding between them.
bool CVertexDecl::operator==(const CVertexDecl& o) const {
    return nElements == o.nElements && nSize == o.nSize && regMask == o.regMask &&
           std::memcmp(elements, o.elements, sizeof elements) == 0;
}

UINT DeclTypeSize(DWORD type) {
    switch (type) {
        case D3DVSDT_FLOAT1:
            return 4;
        case D3DVSDT_FLOAT2:
            return 8;
        case D3DVSDT_FLOAT3:
            return 12;
        case D3DVSDT_FLOAT4:
            return 16;
        case D3DVSDT_D3DCOLOR:
            return 4;
        default:
            return 0;
    }
}

int DeclTypeComponents(DWORD type) {
    // The float types are numbered from 0 for FLOAT1, so the count is the type plus one; only the
    // colour type breaks that pattern.
    return type == D3DVSDT_D3DCOLOR ? 4 : static_cast<int>(type) + 1;
}

bool ParseDeclaration(const DWORD* pTokens, CVertexDecl& decl) {
    decl = CVertexDecl{};
    if (!pTokens) return false;
    bool bStream = false;
    for (int i = 0; i < kDeclMaxTokens; ++i) {
        const DWORD t = pTokens[i];
        if (t == D3DVSD_END()) return bStream;
        switch (t >> D3DVSD_TOKENTYPESHIFT) {
            case D3DVSD_TOKEN_STREAM:
                // Stream 0 only, once, and no tessellator bit or other stray bits.
                if (t != D3DVSD_STREAM(0) || bStream) return false;
                bStream = true;
                break;
            case D3DVSD_TOKEN_STREAMDATA: {
                const DWORD reg = t & 0x1F, type = (t >> D3DVSD_DATATYPESHIFT) & 0xF;
                if (!bStream || (t & ~(0xE0000000u | 0x000F0000u | 0x1Fu)) != 0) return false;  // skips too
                if (reg >= kDeclRegisters || DeclTypeSize(type) == 0 || (decl.regMask & (1u << reg)))
                    return false;
                // A FLOAT3 followed by a D3DCOLOR gets offsets 0 and 12 and leaves nSize at 16.
                // The array cannot overflow, as no register is accepted twice and there are as
                // many entries as registers.
                decl.elements[decl.nElements++] = CVertexElement{
                    static_cast<uint8_t>(reg), static_cast<uint8_t>(type), static_cast<uint16_t>(decl.nSize)};
                decl.nSize += DeclTypeSize(type);
                decl.regMask = static_cast<uint16_t>(decl.regMask | (1u << reg));
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

}  // namespace platform::d3d
