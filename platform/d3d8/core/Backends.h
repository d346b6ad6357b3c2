#pragma once
// The device factories of the two backends, chosen by Direct3DCreate8.
#include <kv/d3d8/D3D8.h>

namespace platform::d3d {

enum class EBackend { Gl, Record };

// The desktop mode the backend reports (the record backend: 1024 × 768 X8R8G8B8).
[[nodiscard]] D3DDISPLAYMODE DesktopModeFor(EBackend backend);

// pp has been checked. D3DERR_NOTAVAILABLE when the backend cannot make its device.
[[nodiscard]] HRESULT CreateRecordDevice(UINT adapter, HWND hFocus, DWORD behaviour,
                                         const D3DPRESENT_PARAMETERS& pp, const D3DDISPLAYMODE& desktop,
                                         IDirect3DDevice8** ppDevice);
[[nodiscard]] HRESULT CreateGlDevice(UINT adapter, HWND hFocus, DWORD behaviour,
                                     const D3DPRESENT_PARAMETERS& pp, const D3DDISPLAYMODE& desktop,
                                     IDirect3DDevice8** ppDevice);
[[nodiscard]] D3DDISPLAYMODE GlDesktopMode();
// GL_RENDERER and GL_VENDOR of a throw-away context, for the adapter identifier; false when no
// context can be made (not the main thread, no video driver).
[[nodiscard]] bool QueryGlStrings(char (&renderer)[512], char (&vendor)[512]);

}  // namespace platform::d3d
