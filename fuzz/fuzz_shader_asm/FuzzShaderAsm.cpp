// Shader text comes from content packs and patches: any bytes must assemble or be refused without
// a crash. What assembles must survive its DWORD form unchanged and translate to GLSL on both
// sides; the raw bytes also go to the reader of function buffers, which takes them from callers.
#include "shader/ShaderGlsl.h"

#include <kv/d3d8/AsmParser.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    using namespace platform::d3d;
    CShaderIr raw;
    std::vector<uint8_t> copy(pData, pData + nSize);
    (void)DeserializeShaderIr(copy.data(), copy.size(), raw);

    AsmParser parser("fuzz", reinterpret_cast<const char*>(pData), nSize);
    CShaderIr ir;
    if (!parser.Parse(ir)) {
        if (parser.Error().compare(0, 5, "fuzz(") != 0) std::abort();  // every refusal names its line
        return 0;
    }
    const std::vector<DWORD> words = SerializeShaderIr(ir);
    CShaderIr back;
    if (!DeserializeShaderIr(words.data(), words.size() * sizeof(DWORD), back) || !(back == ir)) std::abort();
    CStateKey key;
    std::memset(&key, 0, sizeof key);
    key.clipMask = 0x21;
    if (ir.IsPixel()) {
        const uint8_t samplers[8] = {kSampler2D, kSamplerCube, kSampler2D, 0, kSampler2D, 0, 0, 0};
        if (GenerateShaderPixelGlsl(ir, samplers, key).empty()) std::abort();
    } else {
        const DWORD tokens[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                D3DVSD_REG(1, D3DVSDT_D3DCOLOR), D3DVSD_REG(2, D3DVSDT_FLOAT2), D3DVSD_END()};
        CVertexDecl decl;
        if (!ParseDeclaration(tokens, decl) || GenerateShaderVertexGlsl(ir, decl, key).empty()) std::abort();
    }
    (void)FormatShaderIr(ir);
    return 0;
}
