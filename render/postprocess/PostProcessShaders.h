#pragma once
// The eighteen shader handles of the post-processing chain, in load order, each -1 (0xFFFFFFFF)
// while it is not loaded. Written by LoadShaders and ReleaseShaders at the device reset and loss,
// read by the passes; main thread.
#include <kv/base/Win32Types.h>

#include <span>

namespace PostProcess {

inline constexpr DWORD kNoShader = 0xFFFFFFFFu;

// Declaration A: v0 three floats, v2 two, v3 two; B: v0 three floats, v2 two (both stream 0).
enum class ShaderKind { Pixel, VertexA, VertexB };

struct CShaderEntry {
    const char* szName;  // below the data folder, with backslashes
    ShaderKind kind;
    DWORD* pHandle;
};

// The table in load order.
[[nodiscard]] std::span<const CShaderEntry> ShaderTable();

}  // namespace PostProcess

extern DWORD g_dwBlurVertexShader;
extern DWORD g_dwBlurPixelShader;
extern DWORD g_dwBlur2VertexShader;  // loaded, drawn by no pass
extern DWORD g_dwBlur2PixelShader;   // loaded, drawn by no pass
extern DWORD g_dwGlareVertexShader;
extern DWORD g_dwGlarePixelShader;
extern DWORD g_dwBloomPixelShader;
extern DWORD g_dwStarPixelShader;
extern DWORD g_dwAfterImagePixelShader;
extern DWORD g_dwCameraImageVertexShader;
extern DWORD g_dwCameraImagePixelShader;
extern DWORD g_dwSamplerVertexShader;
extern DWORD g_dwSamplerPixelShader;
extern DWORD g_dwGaussianVertexShader;
extern DWORD g_dwGaussianOneSidedPixelShader;
extern DWORD g_dwGaussianCombinePixelShader;
extern DWORD g_dwDofVertexShader;
extern DWORD g_dwDofPixelShader;
