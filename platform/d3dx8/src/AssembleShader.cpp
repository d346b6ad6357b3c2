// D3DXAssembleShaderFromFileA: shader text through kv_fopen into our IR, returned serialised.
#include <kv/crt/Stdio.h>
#include <kv/d3d8/AsmParser.h>
#include <kv/d3dx8/D3DX8.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the text with its terminating NUL, so GetBufferSize reports one more than the length. A
// null pp means the caller wants no message and counts as success. The callers ignore the result:
// failing to build the message must not replace the error they are about to return.
HRESULT TextBuffer(const std::string& text, LPD3DXBUFFER* pp) {
    if (!pp) return D3D_OK;
    *pp = nullptr;
    ID3DXBuffer* p = nullptr;
    if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &p))) return E_OUTOFMEMORY;
    std::memcpy(p->GetBufferPointer(), text.c_str(), text.size() + 1);
    *pp = p;
    return D3D_OK;
}

}  // namespace

HRESULT D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, DWORD Flags, LPD3DXBUFFER* ppConstants,
                                    LPD3DXBUFFER* ppCompiledShader, LPD3DXBUFFER* ppCompilationErrors) {
    // Cleared before the arguments are checked, so after any failure the caller finds null here
    // and never a stale pointer.
    if (ppCompiledShader) *ppCompiledShader = nullptr;
    if (ppCompilationErrors) *ppCompilationErrors = nullptr;
    if (!pSrcFile || !ppCompiledShader || Flags != 0 || ppConstants) return D3DERR_INVALIDCALL;
    FILE* f = kv_fopen(pSrcFile, "rb");
    if (!f) {
        const std::string text = std::string(pSrcFile) + ": error: cannot open the file";
        std::fprintf(stderr, "d3dx8: %s\n", text.c_str());
        (void)TextBuffer(text, ppCompilationErrors);
        return E_FAIL;
    }
    // One byte past the limit tells an over-long file from one of exactly 64 KiB.
    std::vector<char> text(platform::d3d::kMaxShaderTextBytes + 1);
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    // Asked before fclose, because the stream cannot be queried afterwards; a short count from
    // fread alone does not tell end of file from an error.
    const bool bReadError = std::ferror(f) != 0;
    std::fclose(f);
    if (bReadError) {
        const std::string msg = std::string(pSrcFile) + ": error: cannot read the file";
        std::fprintf(stderr, "d3dx8: %s\n", msg.c_str());
        (void)TextBuffer(msg, ppCompilationErrors);
        return E_FAIL;
    }
    platform::d3d::AsmParser parser(pSrcFile, text.data(), n);
    platform::d3d::CShaderIr ir;
    if (!parser.Parse(ir)) {
        std::fprintf(stderr, "d3dx8: %s\n", parser.Error().c_str());
        (void)TextBuffer(parser.Error() + "\n", ppCompilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    // The parsed IR leaves as a flat run of DWORDs. The buffer is sized in bytes, so 10 words make
    // a 40-byte buffer.
    const std::vector<DWORD> words = platform::d3d::SerializeShaderIr(ir);
    ID3DXBuffer* p = nullptr;
    if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(words.size() * sizeof(DWORD)), &p))) return E_OUTOFMEMORY;
    std::memcpy(p->GetBufferPointer(), words.data(), words.size() * sizeof(DWORD));
    *ppCompiledShader = p;
    return D3D_OK;
}
