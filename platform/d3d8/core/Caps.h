#pragma once
// What the one adapter of the layer reports: caps, display modes and supported formats.
#include <kv/d3d8/D3D8Types.h>

#include <vector>

namespace platform::d3d {

// The largest point size the device draws; POINTSIZE and POINTSIZE_MAX are held below it.
constexpr float kMaxPointSize = 64.0f;

void FillCaps(D3DCAPS8& caps);
// The desktop mode first, then the fixed list in X8R8G8B8 and R5G6B5 (desktop duplicates dropped).
[[nodiscard]] std::vector<D3DDISPLAYMODE> BuildModeList(const D3DDISPLAYMODE& desktop);
[[nodiscard]] bool IsDisplayFormat(D3DFORMAT f);
// D16, D24X8, D32 and the stencil formats D24S8, D15S1 and D24X4S4.
[[nodiscard]] bool IsOfferedDepthFormat(D3DFORMAT f);
// Whether a depth format carries stencil bits (stored as 8 bits whatever the format says).
[[nodiscard]] bool HasStencil(D3DFORMAT f);
// Colour formats of render-target textures (all drawn as 8 bits per channel).
[[nodiscard]] bool IsOfferedTargetFormat(D3DFORMAT f);

}  // namespace platform::d3d
