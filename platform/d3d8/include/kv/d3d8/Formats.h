#pragma once
// Texture formats the device stores: sizes and layouts in the Direct3D sense, and conversion to
// and from 0xAARRGGBB pixels (the GL backend uploads those; D3DX loaders write through them).
#include <kv/d3d8/D3D8Types.h>

#include <cstddef>
#include <cstdint>

namespace platform::d3d {

// The colour formats a texture may have: A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5,
// A4R4G4B4, X4R4G4B4, R8G8B8, L8, A8L8, A8, DXT1, DXT3, DXT5.
[[nodiscard]] bool IsTextureFormat(D3DFORMAT format);
[[nodiscard]] bool IsDxtFormat(D3DFORMAT format);
[[nodiscard]] bool IsDepthFormat(D3DFORMAT format);
// Bytes per pixel of an uncompressed format; 0 for DXT and unknown formats.
[[nodiscard]] UINT BytesPerPixel(D3DFORMAT format);
// Bytes of one row (of 4×4 blocks for DXT) and the number of such rows; 0 for unknown formats.
[[nodiscard]] UINT RowPitch(D3DFORMAT format, UINT nWidth);
[[nodiscard]] UINT RowCount(D3DFORMAT format, UINT nHeight);
// RowPitch × RowCount, in size_t so that 8192 × 8192 × 4 does not wrap.
[[nodiscard]] size_t LevelBytes(D3DFORMAT format, UINT nWidth, UINT nHeight);
// Levels of a full chain down to 1 × 1.
[[nodiscard]] UINT FullChainLevels(UINT nWidth, UINT nHeight);
// Whether the format carries alpha (X formats, R5G6B5, R8G8B8 and L8 do not).
[[nodiscard]] bool HasAlpha(D3DFORMAT format);

// Decodes nWidth × nHeight pixels (rows nPitch bytes apart; block rows for DXT) into pArgb
// (nWidth × nHeight values, top row first). Formats without alpha give alpha 0xFF; L8 and A8L8
// replicate luminance; A8 gives black with its alpha. False for formats not listed above.
[[nodiscard]] bool DecodeToArgb(D3DFORMAT format, const BYTE* pSrc, UINT nPitch, UINT nWidth, UINT nHeight,
                                uint32_t* pArgb);
// Encodes ARGB pixels into an uncompressed format (rows nPitch bytes apart); luminance is the
// Rec. 601 weighting. False for DXT and unknown formats.
[[nodiscard]] bool EncodeFromArgb(D3DFORMAT format, const uint32_t* pArgb, UINT nWidth, UINT nHeight,
                                  BYTE* pDst, UINT nPitch);

}  // namespace platform::d3d
