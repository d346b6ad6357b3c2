/*
 * Reads a Direct3D 8 back buffer into ARGB pixels, writes such pixels as a PNG and builds paths
 * for test pictures. The vector and size that ReadBackBuffer fills are what WritePixelsPng takes.
 */
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>

#include <filesystem>

bool platform::testing::ReadBackBuffer(IDirect3DDevice8* pDevice, std::vector<uint32_t>& argb, UINT& nWidth,
                                       UINT& nHeight) {
    IDirect3DSurface8* pBack = nullptr;
    if (pDevice == nullptr || FAILED(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack)) || pBack == nullptr)
        return false;
    const bool bRead = platform::d3d::ReadSurfacePixels(pBack, argb, nWidth, nHeight);
    // GetBackBuffer added a reference; it is given back whether or not the read succeeded.
    pBack->Release();
    return bRead;
}

bool platform::testing::WritePixelsPng(const std::string& winPath, UINT nWidth, UINT nHeight,
                                       const std::vector<uint32_t>& argb) {
    const std::string png = kvcontent::WriteReviewPng(nWidth, nHeight, argb);
    // An empty string means the encoding failed, and then nothing is written.
    return !png.empty() && WriteBytesWhole(winPath, png);
}

std::string platform::testing::TestOutputPath(const char* szArea, const std::string& file) {
    const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / szArea;
    std::error_code ec;
    // With ec a failure does not throw, and the path is returned all the same.
    std::filesystem::create_directories(dir, ec);
    return (dir / file).string();
}
