// The one adapter of the layer: identity, modes, format checks and device creation.
#include "core/Backends.h"
#include "core/Caps.h"

#include <kv/base/Config.h>
#include <kv/d3d8/Formats.h>
#include <kv/win32/SystemProbe.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform::d3d {
namespace {

// Chooses a backend and answers the adapter-level questions asked before a device exists.
// Direct3DCreate8 takes the name from the test seam first and the setting second, and the
// CDirect3D8 it builds keeps that backend for its whole life. The constructor takes the desktop
// mode from the backend and derives the mode list from it, so the mode calls read only stored
// data. CreateDevice checks and completes the caller's parameters before it hands them to the
// factory of the chosen backend.
std::atomic<const char*> s_backendForTests{nullptr};  // a seam for tests; read on the device thread

// The %x conversion accepts the 0x prefix and stops at the newline, so "0x1234\n" gives 4660. Text
// with no hex digits gives 0 as well.
DWORD ReadHexFile(const char* szPath) {  // "0x1234\n" from sysfs through the system probe, 0 when absent
    std::string text;
    if (!GetSystemProbe().ReadSystemFile(szPath, text)) return 0;
    unsigned int n = 0;
    return std::sscanf(text.c_str(), "%x", &n) == 1 ? n : 0;
}

// N comes from the array itself, so a longer source is cut to N - 1 characters and the result
// still ends in a null. It takes arrays only; a plain pointer does not compile.
template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
    std::snprintf(dst, N, "%s", src);
}

class CDirect3D8 final : public CComObject<IDirect3D8> {
public:
    // The mode list is built in the body because it needs m_desktop, which the initialiser list
    // has set by then.
    explicit CDirect3D8(EBackend backend) : m_backend(backend), m_desktop(DesktopModeFor(backend)) {
        m_modes = BuildModeList(m_desktop);
    }

    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* p) override {
        if (Adapter != 0 || !p) return D3DERR_INVALIDCALL;
        std::memset(p, 0, sizeof *p);
        // These texts are the fallback: they stay in place when the GL query fails.
        CopyText(p->Driver, m_backend == EBackend::Gl ? "kv_d3d8 OpenGL 2.1" : "kv_d3d8 recording device");
        CopyText(p->Description, m_backend == EBackend::Gl ? "OpenGL device" : "Recording device");
        if (m_backend == EBackend::Gl) {
            if (!m_bGlQueried) {  // asked once: it costs a context
                // Set before the query, so a failed attempt is remembered too and later calls keep
                // the fallback text.
                m_bGlQueried = true;
                m_bGlKnown = QueryGlStrings(m_szRenderer, m_szVendor);
            }
            if (m_bGlKnown) {
                CopyText(p->Description, m_szRenderer);
                CopyText(p->Driver, m_szVendor);
            }
        }
        // Both backends name the machine's first card, so code that scores the adapter can be
        // tested on the recording device with a described machine.
        p->VendorId = ReadHexFile("/sys/class/drm/card0/device/vendor");
        p->DeviceId = ReadHexFile("/sys/class/drm/card0/device/device");
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT Adapter) override {
        // Valid mode numbers run from 0 to this count less one, the same bound EnumAdapterModes
        // checks.
        return Adapter == 0 ? static_cast<UINT>(m_modes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* p) override {
        if (Adapter != 0 || Mode >= m_modes.size() || !p) return D3DERR_INVALIDCALL;
        *p = m_modes[Mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* p) override {
        if (Adapter != 0 || !p) return D3DERR_INVALIDCALL;
        *p = m_desktop;
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE Type, D3DFORMAT Display, D3DFORMAT Back, BOOL) override {
        if (Adapter != 0) return D3DERR_INVALIDCALL;
        if (Type != D3DDEVTYPE_HAL || !IsDisplayFormat(Display)) return D3DERR_NOTAVAILABLE;
        // The back buffer may differ from the display only by being A8R8G8B8, or by being left as
        // D3DFMT_UNKNOWN. The windowed flag plays no part in the answer.
        return Back == Display || Back == D3DFMT_A8R8G8B8 || Back == D3DFMT_UNKNOWN ? D3D_OK
                                                                                    : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE Type, D3DFORMAT Display, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT Check) override {
        if (Adapter != 0) return D3DERR_INVALIDCALL;
        if (Type != D3DDEVTYPE_HAL || !IsDisplayFormat(Display)) return D3DERR_NOTAVAILABLE;
        // The usage bits are tested in order, depth first, and the first one present decides. A
        // request with both bits set is therefore judged as a depth surface alone.
        if (Usage & D3DUSAGE_DEPTHSTENCIL)
            return RType == D3DRTYPE_SURFACE && IsOfferedDepthFormat(Check) ? D3D_OK : D3DERR_NOTAVAILABLE;
        if (Usage & D3DUSAGE_RENDERTARGET)
            return (RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_SURFACE) && IsOfferedTargetFormat(Check)
                       ? D3D_OK
                       : D3DERR_NOTAVAILABLE;
        if (RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_SURFACE)
            return IsTextureFormat(Check) ? D3D_OK : D3DERR_NOTAVAILABLE;
        // Other resource types end here, cube textures among them, even with a format that plain
        // textures accept.
        return D3DERR_NOTAVAILABLE;
    }

    // The render target's format is left unnamed because it does not matter: an offered depth
    // format matches whatever colour format is passed.
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE Type, D3DFORMAT Display, D3DFORMAT,
                                   D3DFORMAT Depth) override {
        if (Adapter != 0) return D3DERR_INVALIDCALL;
        return Type == D3DDEVTYPE_HAL && IsDisplayFormat(Display) && IsOfferedDepthFormat(Depth)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE Type, D3DCAPS8* p) override {
        if (Adapter != 0 || !p) return D3DERR_INVALIDCALL;
        if (Type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;  // the layer offers no reference rasteriser
        FillCaps(*p);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE Type, HWND hFocus, DWORD Behaviour,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** ppDevice) override {
        // The output is cleared before the other checks, so a caller that gets an error from them
        // finds a null device and not a stale pointer.
        if (!ppDevice) return D3DERR_INVALIDCALL;
        *ppDevice = nullptr;
        // A count of 0 or 1 back buffers passes. The depth format is looked at only when the
        // automatic depth buffer is asked for.
        if (Adapter != 0 || !pp || pp->BackBufferCount > 1 ||
            (pp->EnableAutoDepthStencil && !IsOfferedDepthFormat(pp->AutoDepthStencilFormat)))
            return D3DERR_INVALIDCALL;
        if (Type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        // Work goes on in a copy, so a failed call leaves the caller's structure as it was.
        D3DPRESENT_PARAMETERS params = *pp;
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
            if (!params.Windowed) return D3DERR_INVALIDCALL;
            // Each missing side gets its own default: a windowed request for 800x0 becomes
            // 800x480. Full screen has no such default and was refused above.
            params.BackBufferWidth = params.BackBufferWidth ? params.BackBufferWidth : 640;
            params.BackBufferHeight = params.BackBufferHeight ? params.BackBufferHeight : 480;
        }
        const HWND hWindow = params.hDeviceWindow ? params.hDeviceWindow : hFocus;
        const HRESULT hr = m_backend == EBackend::Gl
                               ? CreateGlDevice(Adapter, hWindow, Behaviour, params, m_desktop, ppDevice)
                               : CreateRecordDevice(Adapter, hWindow, Behaviour, params, m_desktop, ppDevice);
        // Tells the caller the size really used, which matters when it passed zeros.
        if (SUCCEEDED(hr)) *pp = params;
        return hr;
    }

private:
    EBackend m_backend;
    bool m_bGlQueried = false, m_bGlKnown = false;
    char m_szRenderer[512] = {}, m_szVendor[512] = {};
    D3DDISPLAYMODE m_desktop;
    std::vector<D3DDISPLAYMODE> m_modes;
};

}  // namespace

D3DDISPLAYMODE DesktopModeFor(EBackend backend) {
    // The recording device reports a fixed mode, so its results do not depend on the machine's
    // display.
    return backend == EBackend::Gl ? GlDesktopMode() : D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
}

// Only the pointer is stored, so the string must outlive every later Direct3DCreate8 call that
// reads it. Passing nullptr gives the choice back to the setting; objects already created keep
// their backend.
void SetBackendForTests(const char* szBackend) {
    s_backendForTests.store(szBackend);
}

}  // namespace platform::d3d

IDirect3D8* Direct3DCreate8(UINT SDKVersion) {
    using namespace platform::d3d;
    if (SDKVersion != D3D_SDK_VERSION) return nullptr;
    const char* szBackend = s_backendForTests.load();
    if (!szBackend) szBackend = platform::GetSetting("KV_D3D_BACKEND", "gl");
    // Names must match exactly, case included. Any other name yields nullptr instead of falling
    // back to a default backend.
    if (std::strcmp(szBackend, "gl") == 0) return new CDirect3D8(EBackend::Gl);
    if (std::strcmp(szBackend, "record") == 0) return new CDirect3D8(EBackend::Record);
    return nullptr;
}
