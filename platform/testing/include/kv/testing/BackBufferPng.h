#pragma once
// What a device drew, read back and left as a PNG for a reader: the pixel tests, which write into
// test-output/, and the demo's screenshot. Device thread.
#include <kv/d3d8/D3D8.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// The device's back buffer as 0xAARRGGBB, top row first, with its size. False when the device is
// null, has no back buffer or the buffer cannot be read.
[[nodiscard]] bool ReadBackBuffer(IDirect3DDevice8* pDevice, std::vector<uint32_t>& argb, UINT& nWidth,
                                  UINT& nHeight);

// The pixels as an opaque PNG at a Windows path (its folder must exist), replacing the file. False
// when the image cannot be encoded or the file written.
[[nodiscard]] bool WritePixelsPng(const std::string& winPath, UINT nWidth, UINT nHeight,
                                  const std::vector<uint32_t>& argb);

// The native path test-output/<szArea>/<file> below the working folder; the folder is made when
// it is missing.
[[nodiscard]] std::string TestOutputPath(const char* szArea, const std::string& file);

}  // namespace platform::testing
