#pragma once
// Test hook: a device that refuses every render-target texture as a card out of video memory
// does (D3DERR_OUTOFVIDEOMEMORY), for the callers' fallbacks. Off by default; no effect on a
// device of another kind.
#include <kv/d3d8/D3D8.h>

namespace platform::d3d {

void SetTargetsRefusedForTests(IDirect3DDevice8* pDevice, bool bRefused);

}  // namespace platform::d3d
