#pragma once
// What the texture loaders share: reading a whole file through the layer's file calls, the one
// log line of a refused file, and writing a level of ARGB pixels in any texture format.
#include <kv/d3d8/D3D8Types.h>

#include <cstdint>
#include <vector>

namespace platform::d3dx {

// The whole file (kv_fopen: Windows path, the calling thread's folder). False when it is
// missing, unreadable or larger than 256 MB.
[[nodiscard]] bool ReadWholeFile(const char* szPath, std::vector<BYTE>& bytes);

// Logs why szFile was not loaded and returns D3DXERR_INVALIDDATA.
HRESULT Refuse(const char* szFile, const char* szWhy);

// Writes w x h ARGB pixels as one level of format (DXT formats are compressed here) into rows
// nPitch bytes apart. False for a format the layer cannot store.
[[nodiscard]] bool EncodeLevel(D3DFORMAT format, const std::vector<uint32_t>& argb, UINT w, UINT h,
                               BYTE* pDst, UINT nPitch);

}  // namespace platform::d3dx
