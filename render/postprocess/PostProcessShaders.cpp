// Loading the chain's shaders: each file is opened through the data files (a packed one is
// extracted), assembled from the disk under its forward-slash name, created on the device and
// closed again.
#include "render/postprocess/PostProcessShaders.h"

#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>

#include <cstdio>
#include <iterator>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "game/services/GameRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/ShaderSupport.h"

// Keeps one global handle per shader and a table that ties each handle to its file and kind.
// Loading and releasing both walk that table, so a shader is added by adding a handle and a row. A
// handle holds kNoShader until its shader has been created and again after a release. Loading
// releases first and stops at the first failure, so the passes can meet a partly filled set. A
// device reset loads the shaders and then makes the targets; a device loss lets both go.
DWORD g_dwBlurVertexShader = PostProcess::kNoShader;
DWORD g_dwBlurPixelShader = PostProcess::kNoShader;
DWORD g_dwBlur2VertexShader = PostProcess::kNoShader;
DWORD g_dwBlur2PixelShader = PostProcess::kNoShader;
// Shared by the bright pass, the bloom, the streaks and the after-image, each with its own pixel
// shader, so a change to its inputs or constants touches all four.
DWORD g_dwGlareVertexShader = PostProcess::kNoShader;
DWORD g_dwGlarePixelShader = PostProcess::kNoShader;
DWORD g_dwBloomPixelShader = PostProcess::kNoShader;
DWORD g_dwStarPixelShader = PostProcess::kNoShader;
DWORD g_dwAfterImagePixelShader = PostProcess::kNoShader;
DWORD g_dwCameraImageVertexShader = PostProcess::kNoShader;
DWORD g_dwCameraImagePixelShader = PostProcess::kNoShader;
DWORD g_dwSamplerVertexShader = PostProcess::kNoShader;
DWORD g_dwSamplerPixelShader = PostProcess::kNoShader;
DWORD g_dwGaussianVertexShader = PostProcess::kNoShader;
DWORD g_dwGaussianOneSidedPixelShader = PostProcess::kNoShader;
DWORD g_dwGaussianCombinePixelShader = PostProcess::kNoShader;
DWORD g_dwDofVertexShader = PostProcess::kNoShader;
DWORD g_dwDofPixelShader = PostProcess::kNoShader;

namespace {

constexpr int kPostShaderDataFolder = 7;  // "Data\"

using PostProcess::ShaderKind;

// The row order is the load order, and a failure leaves its own row and the later ones unloaded.
// The kind picks the create call, the vertex declaration and the delete call, so it must match the
// file.
const PostProcess::CShaderEntry kPostShaderTable[] = {
    {"Shader\\Blur\\Blur.vsh", ShaderKind::VertexA, &g_dwBlurVertexShader},
    {"Shader\\Blur\\Blur.psh", ShaderKind::Pixel, &g_dwBlurPixelShader},
    {"Shader\\Blur\\Blur_.vsh", ShaderKind::VertexA, &g_dwBlur2VertexShader},
    {"Shader\\Blur\\Blur_.psh", ShaderKind::Pixel, &g_dwBlur2PixelShader},
    {"Shader\\Glare\\Glare.vsh", ShaderKind::VertexA, &g_dwGlareVertexShader},
    {"Shader\\Glare\\Glare.psh", ShaderKind::Pixel, &g_dwGlarePixelShader},
    {"Shader\\Glare\\Bloom.psh", ShaderKind::Pixel, &g_dwBloomPixelShader},
    {"Shader\\Glare\\Star.psh", ShaderKind::Pixel, &g_dwStarPixelShader},
    {"Shader\\Glare\\AfterImage.psh", ShaderKind::Pixel, &g_dwAfterImagePixelShader},
    {"Shader\\CameraImage\\CameraImage.vsh", ShaderKind::VertexA, &g_dwCameraImageVertexShader},
    {"Shader\\CameraImage\\CameraImage.psh", ShaderKind::Pixel, &g_dwCameraImagePixelShader},
    {"Shader\\Sampler.vsh", ShaderKind::VertexB, &g_dwSamplerVertexShader},
    {"Shader\\Sampler.psh", ShaderKind::Pixel, &g_dwSamplerPixelShader},
    {"Shader\\GausianFilter\\GausianFilter.vsh", ShaderKind::VertexB, &g_dwGaussianVertexShader},
    {"Shader\\GausianFilter\\GausianFilter_s.psh", ShaderKind::Pixel, &g_dwGaussianOneSidedPixelShader},
    {"Shader\\GausianFilter\\GausianFilter_r.psh", ShaderKind::Pixel, &g_dwGaussianCombinePixelShader},
    {"Shader\\Dof_r.vsh", ShaderKind::VertexB, &g_dwDofVertexShader},
    {"Shader\\Dof_r.psh", ShaderKind::Pixel, &g_dwDofPixelShader},
};

// Position in register 0 and two texture coordinate pairs in registers 2 and 3, packed in one
// stream: 12 + 8 + 8 = 28 bytes per vertex.
const DWORD kDeclarationA[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                               D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_END()};
// The same without the second pair: 12 + 8 = 20 bytes per vertex.
const DWORD kDeclarationB[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                               D3DVSD_END()};

// Opens the backslash name (a packed file is extracted), assembles the forward-slash one from the
// disk, creates the shader and closes the file on every path. The assembler's or the device's
// result; the handle is written only on success.
HRESULT LoadPostShader(CRenderer& r, const PostProcess::CShaderEntry& entry) {
    // Holds 127 characters and the terminator; a longer name would be cut and the wrong path
    // assembled. The longest in the table has 40.
    char szSlashName[128] = {};
    std::snprintf(szSlashName, sizeof szSlashName, "%s", entry.szName);
    for (char& c : szSlashName) c = c == '\\' ? '/' : c;
    // Must come before the assembler, which reads from the disk and needs a packed file extracted
    // by then. A null result does not stop the load: the assembler's own result decides.
    CDataFile* pFile = OpenDataFile(entry.szName);
    ID3DXBuffer* pCode = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(szSlashName, 0, nullptr, &pCode, nullptr);
    if (SUCCEEDED(hr) && pCode != nullptr) {
        const auto* pFunction = static_cast<const DWORD*>(pCode->GetBufferPointer());
        // A local handle, so that a failed create cannot leave a stray value in the global one.
        DWORD dwHandle = PostProcess::kNoShader;
        if (entry.kind == ShaderKind::Pixel)
            hr = r.CreatePixelShader(pFunction, &dwHandle);
        else
            hr = r.CreateVertexShader(entry.kind == ShaderKind::VertexA ? kDeclarationA : kDeclarationB, pFunction,
                                      &dwHandle, 0);
        if (SUCCEEDED(hr)) *entry.pHandle = dwHandle;
    } else if (SUCCEEDED(hr)) {
        // Success without any code counts as a failure, or LoadShaders would report 1 with this
        // handle still absent.
        hr = E_FAIL;
    }
    if (pCode != nullptr) pCode->Release();
    if (pFile != nullptr) CloseDataFile(pFile);
    if (FAILED(hr))
        std::fprintf(stderr, "post-processing: %s does not load (0x%08lX); the shaders after it stay unloaded\n",
                     entry.szName, static_cast<unsigned long>(hr));
    return hr;
}

}  // namespace

std::span<const PostProcess::CShaderEntry> PostProcess::ShaderTable() {
    return kPostShaderTable;
}

void PostProcess::ReleaseShaders() {
    CRenderer* pRenderer = GetGameRenderer();
    for (const CShaderEntry& entry : kPostShaderTable) {
        // Skipping absent handles lets this run after a partial load, or twice in a row.
        if (*entry.pHandle == kNoShader) continue;
        // Without a renderer there is no device to ask, but the handle is still cleared below.
        if (pRenderer != nullptr) {
            if (entry.kind == ShaderKind::Pixel)
                (void)pRenderer->DeletePixelShader(*entry.pHandle);
            else
                (void)pRenderer->DeleteVertexShader(*entry.pHandle);
        }
        *entry.pHandle = kNoShader;
    }
}

long PostProcess::LoadShaders() {
    // Clearing first means that each early return below leaves no handle from an earlier load.
    ReleaseShaders();
    if (!post_shader::DeviceHasShaders()) return 0;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return E_FAIL;
    // The table's names are relative to this folder, so it is set before the first file is opened.
    SetCurrentDataFolder(kPostShaderDataFolder);
    for (const CShaderEntry& entry : kPostShaderTable) {
        const HRESULT hr = LoadPostShader(*pRenderer, entry);
        // Nothing is rolled back. If Star.psh, the eighth row, fails, the seven before it stay
        // loaded, while it and the ten after it stay kNoShader.
        if (FAILED(hr)) return hr;
    }
    return 1;
}

// Both results are dropped, and the targets are made even if a shader failed; the passes check for
// what they need when they run.
void PostProcess::RestoreDeviceObjects() {
    (void)LoadShaders();
    (void)CreateTargets();
}

// Direct3D 8 refuses a device reset while render targets still exist, so the targets have to go
// here and not at the next creation.
void PostProcess::InvalidateDeviceObjects() {
    ReleaseShaders();
    (void)ReleaseTargets();
}
