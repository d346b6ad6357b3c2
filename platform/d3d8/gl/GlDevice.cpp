#include "core/Backends.h"

namespace platform::d3d {
D3DDISPLAYMODE GlDesktopMode() { return D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8}; }
HRESULT CreateGlDevice(UINT, HWND, DWORD, const D3DPRESENT_PARAMETERS&, const D3DDISPLAYMODE&, IDirect3DDevice8**) {
    return D3DERR_NOTAVAILABLE;
}
}  // namespace platform::d3d
