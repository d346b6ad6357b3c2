/*
 * Runs a Direct3D 8 device and its window from start to close. Create lists the adapters, devices
 * and modes, and InitDevice builds the device from the entry that the current indices name, so the
 * list must exist before either the device or the settings are touched. The On... hooks build and
 * give up resources around creation, loss and reset. RunFrame draws a frame or recovers the
 * device, while new settings and a resized window rewrite m_d3dpp and go through ResetDevice.
 * m_bActive and m_bReady tell frames and window messages whether the device may be used.
 */
#include "engine/renderer/Renderer.h"

#include <kv/win32/Cursor.h>
#include <kv/win32/Message.h>
#include <kv/win32/MessageBox.h>

#include "engine/camera/Camera.h"
#include "engine/renderer/FrameTimer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> s_nPauseCount{0};  // shared by every renderer, as the pause nests process-wide

constexpr DWORD kFullscreenStyle = 0x90080000;  // WS_POPUP | WS_VISIBLE | WS_SYSMENU

// A format that is not listed, D3DFMT_UNKNOWN included, counts as 16 bits.
int ColorBitsOf(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_R8G8B8:
            return 24;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
            return 32;
        default:
            return 16;
    }
}

// 24 stands for the packed R8G8B8 only; X8R8G8B8 counts as 32 because of its padding byte. Any
// other bit count matches nothing, which sends SelectMode to its fallback.
bool FormatHasBits(D3DFORMAT f, int nBits) {
    switch (nBits) {
        case 16:
            return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 ||
                   f == D3DFMT_A4R4G4B4 || f == D3DFMT_A8R3G3B2 || f == D3DFMT_X4R4G4B4;
        case 24:
            return f == D3DFMT_R8G8B8;
        case 32:
            return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A2B10G10R10;
        default:
            return false;
    }
}

// Formats go by falling enum value, sizes by rising width and then height, so R5G6B5 (23) comes
// before X8R8G8B8 (22). The device's mode list keeps this order, and it decides which of several
// matching modes SelectMode meets first.
int CompareModes(const void* a, const void* b) {
    const auto* p = static_cast<const D3DDISPLAYMODE*>(a);
    const auto* q = static_cast<const D3DDISPLAYMODE*>(b);
    if (p->Format != q->Format) return p->Format > q->Format ? -1 : 1;
    if (p->Width != q->Width) return p->Width < q->Width ? -1 : 1;
    if (p->Height != q->Height) return p->Height < q->Height ? -1 : 1;
    return 0;
}

// The steps of CRenderer::BuildDeviceList: the adapter's modes and formats, then per device type
// the vertex processing and depth format each format gets, then the modes of the confirmed
// formats.
constexpr UINT kMaxListModes = 100;
constexpr UINT kMaxFormats = 20;

// An adapter's distinct modes of at least 640 x 400 (refresh rate 0, sorted by CompareModes) and
// its formats, the desktop's first. Modes and formats beyond the lists' room are dropped.
struct CModeList {
    D3DDISPLAYMODE modes[kMaxListModes];
    UINT nModes = 0;
    D3DFORMAT formats[kMaxFormats];
    UINT nFormats = 0;
};

// Per format of a CModeList: whether the device takes it, with which behaviour and depth format.
struct CFormatChoice {
    bool abConfirmed[kMaxFormats] = {};
    DWORD adwBehavior[kMaxFormats] = {};
    D3DFORMAT aDepth[kMaxFormats] = {};
};

// What the hardware device offered on any adapter, for the warning when the reference device is
// chosen.
struct CHalSupport {
    bool bExists = false;
    bool bWindowedCompatible = false;
    bool bDesktopCompatible = false;
    bool bSampleCompatible = false;
};

void ListAdapterModes(IDirect3D8& d3d, UINT nAdapter, D3DFORMAT desktopFormat, CModeList& list) {
    // Index 0 has to stay the desktop's format: ConfirmFormats and BuildDeviceList read it as the
    // format of windowed mode. That is why only the modes are sorted at the end, not the formats.
    list.formats[0] = desktopFormat;
    list.nFormats = 1;
    const UINT nAdapterModes = d3d.GetAdapterModeCount(nAdapter);
    for (UINT i = 0; i < nAdapterModes; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d.EnumAdapterModes(nAdapter, i, &mode)) || mode.Width < 640 || mode.Height < 400)
            continue;
        bool bKnown = false;
        for (UINT m = 0; m < list.nModes && !bKnown; ++m)
            bKnown = list.modes[m].Width == mode.Width && list.modes[m].Height == mode.Height &&
                     list.modes[m].Format == mode.Format;
        if (!bKnown && list.nModes < kMaxListModes) {  // modes beyond the list's room are dropped
            // The comparison above leaves the refresh rate out, so 60 Hz and 75 Hz of one size and
            // format make a single entry.
            mode.RefreshRate = 0;
            list.modes[list.nModes++] = mode;
        }
        // The format is looked at even when the mode itself was a duplicate or found no room.
        bool bKnownFormat = false;
        for (UINT f = 0; f < list.nFormats && !bKnownFormat; ++f)
            bKnownFormat = list.formats[f] == mode.Format;
        if (!bKnownFormat && list.nFormats < kMaxFormats) list.formats[list.nFormats++] = mode.Format;
    }
    std::qsort(list.modes, list.nModes, sizeof list.modes[0], &CompareModes);
}

// The first vertex processing, from the most capable the caps allow down to software, that the
// renderer's CheckDeviceCaps accepts for the format; false when it accepts none.
bool ChooseBehavior(CRenderer& renderer, D3DCAPS8& caps, D3DFORMAT format, DWORD& dwBehavior) {
    // With hardware transform and the pure-device cap the order is pure hardware, hardware, mixed,
    // software, which fills all four places; without hardware transform only software is tried.
    // The base CheckDeviceCaps accepts everything, so there the first try wins.
    const DWORD devCaps = caps.DevCaps;
    DWORD tries[4];
    UINT nTries = 0;
    if (devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (devCaps & D3DDEVCAPS_PUREDEVICE)
            tries[nTries++] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        tries[nTries++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        tries[nTries++] = D3DCREATE_MIXED_VERTEXPROCESSING;
    }
    tries[nTries++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    for (UINT k = 0; k < nTries; ++k) {
        if (SUCCEEDED(renderer.CheckDeviceCaps(&caps, tries[k], format))) {
            dwBehavior = tries[k];
            return true;
        }
    }
    return false;
}

// The depth format of a confirmed format; without one at the wanted depth bits the renderer
// lowers them to 16 for good (later formats, devices and adapters too) and tries again.
bool ChooseDepthFormat(CRenderer& renderer, UINT nAdapter, D3DDEVTYPE type, D3DFORMAT format,
                       D3DFORMAT& depth) {
    if (renderer.FindDepthStencilFormat(nAdapter, type, format, &depth)) return true;
    // At 16 bits D16 is asked first and the 24- and 32-bit formats after it; D15S1 still drops
    // out, as 15 is below 16.
    renderer.m_dwMinDepthBits = 16;
    return renderer.FindDepthStencilFormat(nAdapter, type, format, &depth);
}

void ConfirmFormats(CRenderer& renderer, UINT nAdapter, CDeviceInfo& device, const CModeList& list,
                    CFormatChoice& choice, CHalSupport& hal) {
    const D3DDEVTYPE type = device.m_DeviceType;
    for (UINT f = 0; f < list.nFormats; ++f) {
        // Asks for full-screen use with the same display and back-buffer format. Whether the
        // device can draw into a window is read from its caps instead.
        if (FAILED(renderer.m_pD3D->CheckDeviceType(nAdapter, type, list.formats[f], list.formats[f], FALSE)))
            continue;
        if (type == D3DDEVTYPE_HAL) {
            // Noted before the renderer's own checks, so that the warning can tell missing
            // hardware from hardware whose formats were turned down.
            hal.bExists = true;
            if (device.m_d3dCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) {
                hal.bWindowedCompatible = true;
                if (f == 0) hal.bDesktopCompatible = true;
            }
        }
        choice.abConfirmed[f] =
            ChooseBehavior(renderer, device.m_d3dCaps, list.formats[f], choice.adwBehavior[f]);
        // Without a depth buffer the format stays confirmed and its depth entry stays
        // D3DFMT_UNKNOWN.
        if (choice.abConfirmed[f] && renderer.m_bUseDepthBuffer)
            choice.abConfirmed[f] =
                ChooseDepthFormat(renderer, nAdapter, type, list.formats[f], choice.aDepth[f]);
    }
}

// The modes of the confirmed formats join the device's list, in the mode list's order.
void AddConfirmedModes(const CModeList& list, const CFormatChoice& choice, CDeviceInfo& device,
                       CHalSupport& hal) {
    // The format list has no duplicates, so a mode matches one format at most and joins once. A
    // confirmed format without a listed mode, as the desktop's may be, adds nothing.
    for (UINT m = 0; m < list.nModes; ++m)
        for (UINT f = 0; f < list.nFormats; ++f) {
            if (list.modes[m].Format != list.formats[f] || !choice.abConfirmed[f]) continue;
            if (device.m_dwNumModes < CDeviceInfo::kMaxModes) {  // the rest are dropped
                CModeInfo& mi = device.m_Modes[device.m_dwNumModes++];
                mi.m_nWidth = list.modes[m].Width;
                mi.m_nHeight = list.modes[m].Height;
                mi.m_Format = list.modes[m].Format;
                mi.m_dwBehavior = choice.adwBehavior[f];
                mi.m_DepthStencilFormat = choice.aDepth[f];
                if (device.m_DeviceType == D3DDEVTYPE_HAL) hal.bSampleCompatible = true;
            }
        }
}

const char* ErrorText(HRESULT hr) {
    // HRESULT is signed and failure codes have the top bit set, so the switch goes over the
    // unsigned value to match the labels.
    switch (static_cast<uint32_t>(hr)) {
        case 0x82000001u:
            return "Could not initialize Direct3D. You may\nwant to check that the latest version "
                   "of\nDirectX is correctly "
                   "installed on your\nsystem.  Also make sure that this program\nwas compiled with header "
                   "files that "
                   "match\nthe installed DirectX DLLs.";
        case 0x82000003u:
            return "Could not find any compatible Direct3D\ndevices.";
        case 0x82000004u:
            return "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease "
                   "change your "
                   "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
        case 0x82000005u:
            return "No hardware-accelerated Direct3D devices\nwere found.";
        case 0x82000006u:
            return "This sample requires functionality that is\nnot available on your Direct3D "
                   "hardware\naccelerator.";
        case 0x82000007u:
            return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app "
                   "is running to "
                   "see a\nlist of available devices and modes.";
        case 0x82000008u:
            return "Your Direct3D hardware accelerator cannot\nrender into a window with the "
                   "current\ndesktop display "
                   "settings.\nPress F2 while the app is running to see a\nlist of available devices and "
                   "modes.";
        case 0x82000009u:
            return "This sample requires functionality that is\nnot available on your Direct3D "
                   "hardware\naccelerator with "
                   "the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist "
                   "of available "
                   "devices and modes.";
        case 0x8200000Au:
            return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned "
                   "up).";
        case 0x8200000Bu:
            return "Could not load required media.";
        case 0x8200000Cu:
            return "Could not reset the Direct3D device.";
        case 0x8200000Du:
            return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but "
                   "your\ncomputer "
                   "only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK "
                   "to get the "
                   "full\nreference device.\n";
        case 0x8007000Eu:
            return "Not enough memory.";
        case 0x8876017Cu:
            return "Not enough video memory.";
        default:
            return "Generic application error. Enable\ndebug output for detailed information.";
    }
}

// Each name brings its own leading blank because it is appended straight to the frame statistics;
// an unlisted format adds nothing.
const char* DepthSuffix(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_D32:
            return " (D32)";
        case D3DFMT_D15S1:
            return " (D15S1)";
        case D3DFMT_D24S8:
            return " (D24S8)";
        case D3DFMT_D24X8:
            return " (D24X8)";
        case D3DFMT_D24X4S4:
            return " (D24X4S4)";
        case D3DFMT_D16:
            return " (D16)";
        default:
            return "";
    }
}

template <size_t N>
void Append(char (&dst)[N], const char* src) {
    // dst must already hold a terminated text. With 500 characters in a 512-byte array, 512 - 1 -
    // 500 = 11 more fit and the rest of src is cut.
    const size_t n = std::strlen(dst);
    const size_t nCopy = std::min(std::strlen(src), N - 1 - n);  // cut, always terminated
    std::memcpy(dst + n, src, nCopy);
    dst[n + nCopy] = '\0';
}

}  // namespace

CRenderer::CRenderer() = default;

// By the time this runs, a derived class's part of the object is gone and its overrides are no
// longer reached. A class whose hooks must see the teardown has to call ReleaseDevice before that.
CRenderer::~CRenderer() {
    ReleaseDevice();
}

// ChooseBehavior asks this for each kind of vertex processing, so a failing result rules out that
// kind for that format, not the device as a whole.
HRESULT CRenderer::CheckDeviceCaps(D3DCAPS8*, DWORD, D3DFORMAT) {
    return 0;
}
// These defaults succeed and do nothing. The order of the calls is OnInitApp,
// OnCreateDeviceObjects, OnResetDevice, then update and render per frame; OnLostDevice and
// OnResetDevice bracket each device reset, and OnLostDevice, OnDestroyDeviceObjects and OnExitApp
// end the run.
HRESULT CRenderer::OnInitApp() {
    return 0;
}
HRESULT CRenderer::OnCreateDeviceObjects() {
    return 0;
}
HRESULT CRenderer::OnResetDevice() {
    return 0;
}
HRESULT CRenderer::OnUpdateFrame() {
    return 0;
}
HRESULT CRenderer::OnRenderFrame() {
    return 0;
}
HRESULT CRenderer::OnLostDevice() {
    return 0;
}
HRESULT CRenderer::OnDestroyDeviceObjects() {
    return 0;
}
HRESULT CRenderer::OnExitApp() {
    return 0;
}

HRESULT CRenderer::ApplyWindowStyle() {
    // Create reads m_dwWindowStyle before InitDevice first comes here, so windowed mode gets back
    // the style the window arrived with.
    if (m_bWindowed) {
        SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(m_dwWindowStyle));
    } else {
        SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(kFullscreenStyle));
        SetMenu(m_hWnd, nullptr);
    }
    return 0;
}

HRESULT CRenderer::Create(HINSTANCE, HWND hWnd) {
    m_pD3D.reset(m_pfnCreateD3D ? m_pfnCreateD3D() : Direct3DCreate8(D3D_SDK_VERSION));
    if (!m_pD3D) return DisplayErrorMsg(D3DAPPERR_NODIRECT3D, MSGERR_APPMUSTEXIT);
    HRESULT hr = BuildDeviceList();
    if (FAILED(hr)) {
        m_pD3D.reset();
        return DisplayErrorMsg(hr, MSGERR_APPMUSTEXIT);
    }
    // The two failures above come before this assignment, so their WM_CLOSE goes out only if a
    // window was set beforehand. From here on a failure also closes the window.
    if (!m_hWnd) m_hWnd = hWnd;
    if (!m_hWndFocus) m_hWndFocus = m_hWnd;
    m_dwWindowStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
    // InitDevice sizes the windowed back buffer from the client rectangle and places the window by
    // the bounds, so both must be read before it runs.
    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    GetClientRect(m_hWnd, &m_rcWindowClient);
    FrameTimer(FRAMETIMER_START);
    if (FAILED(hr = OnInitApp()) || FAILED(hr = InitDevice())) {
        m_pD3D.reset();
        return DisplayErrorMsg(hr, MSGERR_APPMUSTEXIT);
    }
    // Set last: until then WM_SETCURSOR and WM_MOUSEMOVE leave the device's cursor alone.
    m_bReady = true;
    return 0;
}

bool CRenderer::FindDepthStencilFormat(UINT nAdapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* pOut) {
    struct CCandidate {
        D3DFORMAT f;
        DWORD nMaxMinDepth;
        DWORD nMaxMinStencil;
    };
    // The numbers are the highest minimum each format satisfies, and the first one the device
    // takes wins. With 24 depth bits and no stencil wanted, D16 and D15S1 are skipped and D24X8 is
    // asked first; with 8 stencil bits only D24S8 is left.
    static constexpr CCandidate kCandidates[] = {
        {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
        {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
    };
    for (const CCandidate& c : kCandidates) {
        if (m_dwMinDepthBits > c.nMaxMinDepth || m_dwMinStencilBits > c.nMaxMinStencil) continue;
        if (SUCCEEDED(m_pD3D->CheckDeviceFormat(nAdapter, type, format, D3DUSAGE_DEPTHSTENCIL,
                                                D3DRTYPE_SURFACE, c.f)) &&
            SUCCEEDED(m_pD3D->CheckDepthStencilMatch(nAdapter, type, format, format, c.f))) {
            *pOut = c.f;
            return true;
        }
    }
    // *pOut is untouched in this case.
    return false;
}

void CRenderer::SelectMode(CDeviceInfo* pDevice, UINT nWidth, UINT nHeight, int nBits) {
    int nLast = -1;
    for (UINT i = 0; i < pDevice->m_dwNumModes; ++i) {
        const CModeInfo& m = pDevice->m_Modes[i];
        if (m.m_nWidth != nWidth || m.m_nHeight != nHeight) continue;
        if (FormatHasBits(m.m_Format, nBits)) {
            pDevice->m_dwCurrentMode = i;
            return;
        }
        nLast = static_cast<int>(i);
    }
    // No mode has both the size and the bits: the last one of the right size is taken, so 1024 x
    // 768 at 32 bits can end on a 16-bit mode. With no mode of that size it is mode 0.
    pDevice->m_dwCurrentMode = nLast >= 0 ? static_cast<UINT>(nLast) : 0;
}

HRESULT CRenderer::BuildDeviceList() {
    static constexpr D3DDEVTYPE kTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
    static constexpr const char* kTypeNames[] = {"HAL", "REF"};
    CHalSupport hal;
    const UINT nAdapters = m_pD3D->GetAdapterCount();
    m_dwNumAdapters = 0;
    for (UINT a = 0; a < nAdapters && m_dwNumAdapters < kMaxAdapters; ++a) {
        CAdapterInfo& adapter = m_Adapters[m_dwNumAdapters];
        // An adapter or device that brings no modes is not counted, and the next one takes its
        // place in the array; this assignment clears what the earlier one left there. The device
        // slot below works the same way.
        adapter = CAdapterInfo{};
        m_pD3D->GetAdapterIdentifier(a, D3DENUM_NO_WHQL_LEVEL, &adapter.m_d3dAdapterIdentifier);
        m_pD3D->GetAdapterDisplayMode(a, &adapter.m_d3ddmDesktop);
        CModeList list;
        ListAdapterModes(*m_pD3D, a, adapter.m_d3ddmDesktop.Format, list);

        for (UINT t = 0; t < 2 && adapter.m_dwNumDevices < CAdapterInfo::kMaxDevices; ++t) {
            CDeviceInfo& device = adapter.m_Devices[adapter.m_dwNumDevices];
            device = CDeviceInfo{};
            device.m_DeviceType = kTypes[t];
            m_pD3D->GetDeviceCaps(a, kTypes[t], &device.m_d3dCaps);
            device.m_szDesc = kTypeNames[t];
            CFormatChoice choice;
            // The order matters: the confirmed formats decide which modes join the device, and
            // SelectMode can only search modes that have joined. 640 x 480 at 16 bits is the
            // starting choice until settings are applied.
            ConfirmFormats(*this, a, device, list, choice, hal);
            AddConfirmedModes(list, choice, device, hal);
            SelectMode(&device, 640, 480, 16);
            // Entry 0 is the desktop's format, the one a window has to draw in.
            if (choice.abConfirmed[0] && (device.m_d3dCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) {
                device.m_bCanDoWindowed = true;
                device.m_bWindowed = true;
            }
            if (device.m_dwNumModes > 0) ++adapter.m_dwNumDevices;
        }
        if (adapter.m_dwNumDevices > 0) ++m_dwNumAdapters;
    }
    if (m_dwNumAdapters == 0) return D3DAPPERR_NOCOMPATIBLEDEVICES;
    // The first windowable device wins. Within an adapter HAL stands before REF, but a REF device
    // of the first adapter still comes before a HAL device of the second.
    for (UINT a = 0; a < m_dwNumAdapters; ++a)
        for (UINT d = 0; d < m_Adapters[a].m_dwNumDevices; ++d) {
            const CDeviceInfo& device = m_Adapters[a].m_Devices[d];
            if (!device.m_bWindowed) continue;
            m_Adapters[a].m_dwCurrentDevice = d;
            m_dwAdapter = a;
            m_bWindowed = true;
            if (device.m_DeviceType == D3DDEVTYPE_REF) {
                // The flags are tried from the broadest lack to the narrowest, and the first one
                // missing names the cause. This code stays when hardware passed all four and the
                // reference device still came first.
                HRESULT hr = D3DAPPERR_NOHALTHISMODE;
                if (!hal.bExists)
                    hr = D3DAPPERR_NOHARDWAREDEVICE;
                else if (!hal.bSampleCompatible)
                    hr = D3DAPPERR_HALNOTCOMPATIBLE;
                else if (!hal.bWindowedCompatible)
                    hr = D3DAPPERR_NOWINDOWEDHAL;
                else if (!hal.bDesktopCompatible)
                    hr = D3DAPPERR_NODESKTOPHAL;
                DisplayErrorMsg(hr, MSGWARN_SWITCHEDTOREF);
            }
            return 0;
        }
    // Devices with modes exist, but none can draw into a window, and the renderer begins windowed.
    return D3DAPPERR_NOWINDOWABLEDEVICES;
}

void CRenderer::DescribeDevice(const CAdapterInfo& adapter, const CDeviceInfo& device, DWORD dwBehavior) {
    const bool bHal = device.m_DeviceType == D3DDEVTYPE_HAL, bRef = device.m_DeviceType == D3DDEVTYPE_REF;
    std::snprintf(m_strDeviceStats, sizeof m_strDeviceStats, "%s", bHal ? "HAL" : bRef ? "REF" : "SW");
    const char* szVp = "";
    // Pure is tested together with hardware before hardware alone; the other way round a pure
    // device would read as plain hardware. A hardware device ends up as, for example, "HAL (pure
    // hw vp): " and the adapter's description.
    if (dwBehavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        szVp = " (sw vp)";
    else if ((dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (dwBehavior & D3DCREATE_PUREDEVICE))
        szVp = bHal ? " (pure hw vp)" : " (simulated pure hw vp)";
    else if (dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        szVp = bHal ? " (hw vp)" : " (simulated hw vp)";
    else if (dwBehavior & D3DCREATE_MIXED_VERTEXPROCESSING)
        szVp = bHal ? " (mixed vp)" : " (simulated mixed vp)";
    Append(m_strDeviceStats, szVp);
    if (bHal) {  // cut at 89 characters and the terminating zero
        Append(m_strDeviceStats, ": ");
        Append(m_strDeviceStats, adapter.m_d3dAdapterIdentifier.Description);
    }
}

void CRenderer::SetupCursor() {
    // The client sets neither flag; the branches stay so that a derived program may.
    if (m_bShowCursorWhenFullscreen && !m_bWindowed && m_pd3dDevice) m_pd3dDevice->ShowCursor(TRUE);
    // Null lifts the limits, so a change to windowed mode frees the cursor again.
    if (m_bClipCursorWhenFullscreen) ClipCursor(m_bWindowed ? nullptr : &m_rcWindowBounds);
}

HRESULT CRenderer::InitDevice() {
    CAdapterInfo& adapter = m_Adapters[m_dwAdapter];
    CDeviceInfo& device = adapter.m_Devices[adapter.m_dwCurrentDevice];
    const CModeInfo& mode = device.m_Modes[device.m_dwCurrentMode];
    ApplyWindowStyle();

    m_d3dpp = D3DPRESENT_PARAMETERS{};
    m_d3dpp.Windowed = device.m_bWindowed;
    m_d3dpp.BackBufferCount = 1;
    m_d3dpp.MultiSampleType =
        device.m_bWindowed ? device.m_MultiSampleTypeWindowed : device.m_MultiSampleTypeFullscreen;
    // Multisampling works only with the discard swap effect, and the type set above may ask for
    // it.
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
    m_d3dpp.AutoDepthStencilFormat = mode.m_DepthStencilFormat;
    m_d3dpp.hDeviceWindow = m_hWnd;
    // A window's back buffer takes the client area's size and the desktop's format; the selected
    // mode's size and format count only in full screen. Its depth format and vertex processing are
    // used in both cases.
    if (m_bWindowed) {
        m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
        m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
        m_d3dpp.BackBufferFormat = adapter.m_d3ddmDesktop.Format;
    } else {
        m_d3dpp.BackBufferWidth = mode.m_nWidth;
        m_d3dpp.BackBufferHeight = mode.m_nHeight;
        m_d3dpp.BackBufferFormat = mode.m_Format;
    }
    // Kind 0 only shows the text: it adds no closing line and does not close the window.
    if (device.m_d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE)
        DisplayErrorMsg(D3DAPPERR_NULLREFDEVICE, 0);

    IDirect3DDevice8* pDevice = nullptr;
    // D3DCREATE_MULTITHREADED makes the runtime guard device calls with a lock. It is added only
    // here, so m_dwCreateFlags below holds the mode's flags without it.
    HRESULT hr = m_pD3D->CreateDevice(m_dwAdapter, device.m_DeviceType, m_hWndFocus,
                                      mode.m_dwBehavior | D3DCREATE_MULTITHREADED, &m_d3dpp, &pDevice);
    m_pd3dDevice.reset(SUCCEEDED(hr) ? pDevice : nullptr);
    if (SUCCEEDED(hr)) {
        if (m_bWindowed)
            SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_rcWindowBounds.left, m_rcWindowBounds.top,
                         m_rcWindowBounds.right - m_rcWindowBounds.left,
                         m_rcWindowBounds.bottom - m_rcWindowBounds.top, SWP_SHOWWINDOW);
        m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
        m_dwCreateFlags = mode.m_dwBehavior;
        DescribeDevice(adapter, device, mode.m_dwBehavior);
        IDirect3DSurface8* pBack = nullptr;
        if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack))) {
            pBack->GetDesc(&m_d3dsdBackBuffer);
            // GetBackBuffer adds a reference, and a back buffer still held would make a later
            // Reset fail.
            pBack->Release();
        }
        SetupCursor();
        if (SUCCEEDED(hr = OnCreateDeviceObjects()) && SUCCEEDED(hr = OnResetDevice())) {
            m_bActive = true;
            return 0;
        }
        // Reached when either hook fails, even OnCreateDeviceObjects itself, so both cleanup hooks
        // must cope with objects that were only partly built or never built.
        OnLostDevice();
        OnDestroyDeviceObjects();
        m_pd3dDevice.reset();
    }
    // Only a hardware device falls back. The nested call runs on a reference device and cannot
    // come in here again, so the recursion is one level deep and its result is final.
    if (device.m_DeviceType == D3DDEVTYPE_HAL) {
        // Fall back to the first reference device of adapter 0, when it has one.
        m_dwAdapter = 0;
        CAdapterInfo& first = m_Adapters[0];
        for (UINT d = 0; d < first.m_dwNumDevices; ++d)
            if (first.m_Devices[d].m_DeviceType == D3DDEVTYPE_REF) {
                first.m_dwCurrentDevice = d;
                SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_rcWindowBounds.left, m_rcWindowBounds.top,
                             m_rcWindowBounds.right - m_rcWindowBounds.left,
                             m_rcWindowBounds.bottom - m_rcWindowBounds.top, SWP_SHOWWINDOW);
                ApplyWindowStyle();
                DisplayErrorMsg(hr, MSGWARN_SWITCHEDTOREF);
                return InitDevice();
            }
    }
    return hr;
}

// Callers put the new parameters into m_d3dpp first. When Reset fails, the hook that rebuilds the
// resources has not run, so those given up in OnLostDevice stay gone until a later reset succeeds.
HRESULT CRenderer::ResetDevice() {
    HRESULT hr;
    // Direct3D 8 refuses a reset while resources of the default pool are alive, so the hook must
    // release them before the next step.
    if (FAILED(hr = OnLostDevice())) return hr;
    if (FAILED(hr = m_pd3dDevice->Reset(&m_d3dpp))) return hr;
    IDirect3DSurface8* pBack = nullptr;
    // The size and format may be new; the frame statistics and ApplyDisplaySettings report from
    // this description.
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack))) {
        pBack->GetDesc(&m_d3dsdBackBuffer);
        pBack->Release();
    }
    SetupCursor();
    if (FAILED(hr = OnResetDevice())) return hr;
    // With the animation at rest, START moves the base past the stopped span and STOP freezes the
    // clock again, so the application time keeps its value. The single step lets RunFrame update
    // once after the reset.
    if (!m_bFrameMoving) {
        m_bSingleStep = true;
        FrameTimer(FRAMETIMER_START);
        FrameTimer(FRAMETIMER_STOP);
    }
    return 0;
}

HRESULT CRenderer::ReleaseDevice() {
    // Both flags drop first, so a message handled during the teardown finds the renderer inactive.
    m_bActive = false;
    m_bReady = false;
    if (m_pd3dDevice) {
        OnLostDevice();
        OnDestroyDeviceObjects();
        m_pd3dDevice.reset();
        m_pD3D.reset();
    }
    // Runs on each call, with or without a device. A WM_CLOSE followed by the destructor therefore
    // reaches this hook twice, while the device part above runs once.
    return OnExitApp();
}

HRESULT CRenderer::ApplyDisplaySettings(CDisplaySettings* pSettings) {
    CAdapterInfo& adapter = m_Adapters[m_dwAdapter];
    CDeviceInfo& device = adapter.m_Devices[adapter.m_dwCurrentDevice];
    if (!m_pD3D || !m_pd3dDevice) return E_FAIL;
    // The desktop mode may have changed since the list was built, and it supplies both the
    // fallback size and the windowed back-buffer format.
    m_pD3D->GetAdapterDisplayMode(m_dwAdapter, &adapter.m_d3ddmDesktop);
    const D3DDISPLAYMODE& current = adapter.m_d3ddmDesktop;
    // Both sizes must be positive, so junk never asks for a zero-sized back buffer.
    const bool bSize = pSettings->m_nWidth > 0 && pSettings->m_nHeight > 0;
    // Width 800 with height 0 is not taken by half: both values then come from the desktop.
    const UINT w = bSize ? static_cast<UINT>(pSettings->m_nWidth) : current.Width;
    const UINT h = bSize ? static_cast<UINT>(pSettings->m_nHeight) : current.Height;
    // A 0 for depth keeps the present minimum, and a 0 for colour takes the desktop's bits.
    const DWORD depth =
        pSettings->m_nDepthBit ? static_cast<DWORD>(pSettings->m_nDepthBit) : m_dwMinDepthBits;
    const int color = pSettings->m_nColorBit ? pSettings->m_nColorBit : ColorBitsOf(current.Format);
    // A value other than 0 or 1 leaves the window mode as it is.
    if (pSettings->m_nFullscreen == 0)
        m_bWindowed = true;
    else if (pSettings->m_nFullscreen == 1)
        m_bWindowed = false;
    SelectMode(&device, w, h, color);
    m_bReady = false;
    // The depth format set below comes from the selected mode and was chosen when the list was
    // built. This value counts for later format searches and is what goes back into the settings.
    m_dwMinDepthBits = depth;
    ApplyWindowStyle();

    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    GetClientRect(m_hWnd, &m_rcWindowClient);
    const CModeInfo& mode = device.m_Modes[device.m_dwCurrentMode];
    m_d3dpp.Windowed = m_bWindowed;
    m_d3dpp.MultiSampleType =
        m_bWindowed ? device.m_MultiSampleTypeWindowed : device.m_MultiSampleTypeFullscreen;
    m_d3dpp.AutoDepthStencilFormat = mode.m_DepthStencilFormat;
    m_d3dpp.hDeviceWindow = m_hWnd;
    if (m_bWindowed) {
        m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
        m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
        m_d3dpp.BackBufferFormat = current.Format;
    } else {
        m_d3dpp.BackBufferWidth = mode.m_nWidth;
        m_d3dpp.BackBufferHeight = mode.m_nHeight;
        m_d3dpp.BackBufferFormat = mode.m_Format;
    }
    m_d3dpp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // On failure m_bReady stays false and the caller's settings keep what was asked.
    if (FAILED(ResetDevice())) return E_FAIL;
    if (m_bWindowed)
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_rcWindowBounds.left, m_rcWindowBounds.top,
                     m_rcWindowBounds.right - m_rcWindowBounds.left,
                     m_rcWindowBounds.bottom - m_rcWindowBounds.top, SWP_SHOWWINDOW);
    m_bReady = true;
    // The settings now tell what the device got, not what was asked: in a window with a client
    // area of 1018 x 740 they read 1018 x 740 whatever size came in. The colour bits are those of
    // the selected mode.
    pSettings->m_nWidth = static_cast<int>(m_d3dsdBackBuffer.Width);
    pSettings->m_nHeight = static_cast<int>(m_d3dsdBackBuffer.Height);
    pSettings->m_nColorBit = ColorBitsOf(mode.m_Format);
    pSettings->m_nDepthBit = static_cast<int>(m_dwMinDepthBits);
    pSettings->m_nFullscreen = m_bWindowed ? 0 : 1;
    return 0;
}

HRESULT CRenderer::RunFrame() {
    // The statistics describe the frame being drawn, so they start again before anything else.
    ClearDrawStats();
    if (!m_bActive || !m_pd3dDevice)  // a WM_SIZE can mark a renderer without a device active
        return E_FAIL;
    HRESULT hr = m_pd3dDevice->TestCooperativeLevel();
    if (FAILED(hr)) {
        // A lost device cannot be reset yet. Returning success skips the frame, and a later call
        // asks again.
        if (hr == D3DERR_DEVICELOST) return 0;
        if (hr == D3DERR_DEVICENOTRESET) {
            // A changed desktop format is one way for a windowed device to get here, and the old
            // format would make the reset fail. This call ends with the reset; drawing resumes
            // with the next one.
            if (m_bWindowed) {
                CAdapterInfo& adapter = m_Adapters[m_dwAdapter];
                m_pD3D->GetAdapterDisplayMode(m_dwAdapter, &adapter.m_d3ddmDesktop);
                m_d3dpp.BackBufferFormat = adapter.m_d3ddmDesktop.Format;
            }
            return ResetDevice();
        }
        return hr;
    }
    const double fApp = FrameTimer(FRAMETIMER_APPTIME);
    const double fElapsed = FrameTimer(FRAMETIMER_ELAPSED);
    // The clock has not moved since the last frame, so the frame is skipped and OnUpdateFrame
    // never gets a step of 0 while the animation runs. With the animation at rest, 0 is normal and
    // drawing goes on.
    if (fElapsed == 0.0 && m_bFrameMoving) return 0;
    ++m_nFrameNumber;
    // A resting scene is still drawn but not updated, except for one requested step. A failing
    // update returns before the flag is cleared, so the step stays due.
    if (m_bFrameMoving || m_bSingleStep) {
        m_fTime = static_cast<float>(fApp);
        m_fElapsedTime = static_cast<float>(fElapsed);
        if (FAILED(hr = OnUpdateFrame())) return hr;
        m_bSingleStep = false;
    }
    if (FAILED(hr = OnRenderFrame())) return hr;

    ++m_dwFrames;
    const double t = FrameTimer(FRAMETIMER_ABSOLUTE);
    // Averaged over at least a second: 90 frames in 1.5 s read as 60.00 fps. The count and the
    // mark start again together, or the next average would be wrong.
    if (t - m_fLastReport > 1.0) {
        m_fFPS = static_cast<float>(m_dwFrames / (t - m_fLastReport));
        m_dwFrames = 0;
        m_fLastReport = t;
        D3DDISPLAYMODE mode{};
        m_pD3D->GetAdapterDisplayMode(m_dwAdapter, &mode);
        std::snprintf(m_strFrameStats, sizeof m_strFrameStats, "%.02f fps (%dx%dx%d)",
                      static_cast<double>(m_fFPS), static_cast<int>(m_d3dsdBackBuffer.Width),
                      static_cast<int>(m_d3dsdBackBuffer.Height), mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16);
        const CAdapterInfo& adapter = m_Adapters[m_dwAdapter];
        const CDeviceInfo& device = adapter.m_Devices[adapter.m_dwCurrentDevice];
        if (m_bUseDepthBuffer)
            Append(m_strFrameStats, DepthSuffix(device.m_Modes[device.m_dwCurrentMode].m_DepthStencilFormat));
        const DWORD ms = m_bWindowed ? device.m_MultiSampleTypeWindowed : device.m_MultiSampleTypeFullscreen;
        // In this range the enum value is the number of samples itself.
        if (ms >= 2 && ms <= 16) {
            char text[32];
            std::snprintf(text, sizeof text, " (%ux Multisample)", static_cast<unsigned>(ms));
            Append(m_strFrameStats, text);
        }
    }
    // A loss during Present shows up in TestCooperativeLevel on the next call.
    m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);  // the result is not checked
    return 0;
}

// Calls nest and must be paired. Two pauses count 1 and 2, and only the first stops the clock; the
// releases count 1 and 0, and only the last starts it and makes the renderer ready again. A first
// pause while the animation rests returns 0 instead of 1.
int CRenderer::Pause(bool bPause) {
    const int n = bPause ? s_nPauseCount.fetch_add(1) + 1 : s_nPauseCount.fetch_sub(1) - 1;
    m_bReady = n == 0;
    if (bPause && n == 1 && m_bFrameMoving) FrameTimer(FRAMETIMER_STOP);
    if (n == 0 && m_bFrameMoving) FrameTimer(FRAMETIMER_START);
    if (bPause && n == 1 && !m_bFrameMoving) return 0;
    return n;
}

void CRenderer::SetupCamera(CCamera* pCamera) {
    CMatrix4 view;
    view.SetLookAt(pCamera->m_vEye, pCamera->m_vTarget, pCamera->m_vUp);
    CMatrix4 proj;  // starts as the identity, so a degenerate camera leaves it
    const LONG w = m_rcWindowClient.right - m_rcWindowClient.left;
    const LONG h = m_rcWindowClient.bottom - m_rcWindowClient.top;
    // The ratio is height over width, 0.75 for 1024 x 768. A client area without width skips this
    // and so avoids a division by zero.
    if (w > 0)
        proj.SetPerspectiveFov(pCamera->m_fFov, static_cast<float>(h) / static_cast<float>(w),
                               pCamera->m_fNear, pCamera->m_fFar);
    m_matView = view;
    m_matProj = proj;
    m_matInvView = view.InverseAffine();
    // The matrices are stored before this test, so code that reads them works without a device
    // too.
    if (!m_pd3dDevice) return;
    D3DMATRIX m;
    static_assert(sizeof m == sizeof view.m);
    std::memcpy(&m, view.m, sizeof m);
    m_pd3dDevice->SetTransform(D3DTS_VIEW, &m);
    std::memcpy(&m, proj.m, sizeof m);  // m33 = 1 stays: picking is written against it
    m_pd3dDevice->SetTransform(D3DTS_PROJECTION, &m);
}

LRESULT CRenderer::HandleMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            // While inactive RunFrame returns E_FAIL before it touches the device. The cursor is
            // let go as well, since a hidden full-screen window must not keep it in its bounds.
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) {
                if (m_bClipCursorWhenFullscreen && !m_bWindowed) ClipCursor(nullptr);
                m_bActive = false;
            } else {
                m_bActive = true;
            }
            return 0;
        case WM_PAINT:
            // While m_bReady is false, as in a pause, an uncovered window is drawn from here.
            // OnUpdateFrame is not called, so the picture is restored without anything moving on.
            if (m_pd3dDevice && !m_bReady && m_bWindowed) {
                OnRenderFrame();
                m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
            }
            return 0;
        case WM_CLOSE:
            ReleaseDevice();
            return 0;
        case WM_SETCURSOR:
            if (m_bActive && m_bReady && !m_bWindowed) {
                // The window's own cursor is taken away in full screen, which leaves only the
                // device's cursor to show.
                SetCursor(nullptr);
                if (m_bShowCursorWhenFullscreen && m_pd3dDevice) m_pd3dDevice->ShowCursor(TRUE);
                return 1;
            }
            return 0;
        case WM_GETMINMAXINFO:
            // Keeps a drag from shrinking the window to nothing, which would leave no area for a
            // back buffer.
            if (auto* p = reinterpret_cast<MINMAXINFO*>(lParam)) {
                p->ptMinTrackSize.x = 100;
                p->ptMinTrackSize.y = 100;
            }
            return 0;
        case WM_SYSCOMMAND:
            // A full-screen window must not be moved, resized or maximised, nor stopped by the
            // keyboard menu or monitor power saving.
            if (!m_bWindowed && (wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_MAXIMIZE ||
                                 wParam == SC_KEYMENU || wParam == SC_MONITORPOWER))
                return 1;
            return 0;
        case WM_NCHITTEST:
            // Calling every point client area leaves a full-screen window no border or caption to
            // drag.
            return m_bWindowed ? 0 : HTCLIENT;
        case WM_MOUSEMOVE:
            if (m_bActive && m_bReady && m_pd3dDevice) {
                POINT pt{};
                GetCursorPos(&pt);
                // The device takes screen coordinates in full screen and client coordinates in a
                // window.
                if (m_bWindowed) ScreenToClient(m_hWnd, &pt);
                m_pd3dDevice->SetCursorPosition(pt.x, pt.y, 0);
            }
            return 0;
        // Windows runs a loop of its own while a menu is open or the window is dragged, so the
        // clock is stopped for that time. Each of the two messages has its exit message below,
        // which keeps the pause count balanced.
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
            Pause(true);
            return 0;
        case WM_EXITMENULOOP:
            Pause(false);
            return 0;
        case WM_EXITSIZEMOVE:
            Pause(false);
            if (m_bActive && m_bWindowed && m_pd3dDevice) {
                const RECT old = m_rcWindowClient;
                GetWindowRect(m_hWnd, &m_rcWindowBounds);
                GetClientRect(m_hWnd, &m_rcWindowClient);
                // Only a changed client size needs a reset; after a mere move the new bounds are
                // stored and the device stays as it is.
                if (old.right - old.left != m_rcWindowClient.right - m_rcWindowClient.left ||
                    old.bottom - old.top != m_rcWindowClient.bottom - m_rcWindowClient.top) {
                    m_bReady = false;
                    m_d3dpp.BackBufferWidth =
                        static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
                    m_d3dpp.BackBufferHeight =
                        static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
                    // A failure leaves m_bReady false, and the message ends in WM_CLOSE, which
                    // releases the device.
                    if (FAILED(ResetDevice()))
                        DisplayErrorMsg(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT);
                    else
                        m_bReady = true;
                }
            }
            return 0;
        case WM_POWERBROADCAST:
            return wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND ? 1 : 0;
        default:
            return 0;
    }
}

// Hands hr back unchanged, so a caller can report and return in one statement.
HRESULT CRenderer::DisplayErrorMsg(HRESULT hr, int nKind) {
    char text[512];
    std::snprintf(text, sizeof text, "%s", ErrorText(hr));
    UINT type = MB_ICONWARNING;
    if (nKind == MSGERR_APPMUSTEXIT) {
        Append(text, "\n\nThis sample will now exit.");
        type = MB_ICONERROR;
    } else if (nKind == MSGWARN_SWITCHEDTOREF) {
        Append(text,
               "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
               "Direct3D feature set, but runs very slowly.");
    }
    MessageBoxA(nullptr, text, m_strWindowTitle, type);
    // SendMessageA returns only after the window has handled WM_CLOSE. When that reaches
    // HandleMessage, the device is already released here, so callers must not use it after this
    // kind of message.
    if (nKind == MSGERR_APPMUSTEXIT && m_hWnd) SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return hr;
}
