#pragma once
// What the one adapter of the layer reports: caps, display modes and supported formats.
#include <kv/d3d8/D3D8Types.h>

#include <vector>

namespace platform::d3d {

void FillCaps(D3DCAPS8& caps);
// The desktop mode first, then the fixed list in X8R8G8B8 and R5G6B5 (desktop duplicates dropped).
[[nodiscard]] std::vector<D3DDISPLAYMODE> BuildModeList(const D3DDISPLAYMODE& desktop);
[[nodiscard]] bool IsDisplayFormat(D3DFORMAT f);
[[nodiscard]] bool IsOfferedDepthFormat(D3DFORMAT f);  // D16 and D24X8
// Colour formats of render-target textures (all drawn as 8 bits per channel).
[[nodiscard]] bool IsOfferedTargetFormat(D3DFORMAT f);

}  // namespace platform::d3d
