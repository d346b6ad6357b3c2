#pragma once
// The device list CRenderer::BuildDeviceList fills: adapters, their device types and the modes
// each device can show.
#include <kv/d3d8/D3D8.h>

class CModeInfo {
public:
    UINT m_nWidth = 0, m_nHeight = 0;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    DWORD m_dwBehavior = 0;  // D3DCREATE vertex-processing flags
    D3DFORMAT m_DepthStencilFormat = D3DFMT_UNKNOWN;
};

class CDeviceInfo {
public:
    static constexpr UINT kMaxModes = 150;
    D3DDEVTYPE m_DeviceType = D3DDEVTYPE_HAL;
    D3DCAPS8 m_d3dCaps{};
    const char* m_szDesc = "";  // "HAL" or "REF"
    bool m_bCanDoWindowed = false;
    UINT m_dwNumModes = 0;
    CModeInfo m_Modes[kMaxModes];
    UINT m_dwCurrentMode = 0;
    bool m_bWindowed = false;
    D3DMULTISAMPLE_TYPE m_MultiSampleTypeWindowed = D3DMULTISAMPLE_NONE;
    D3DMULTISAMPLE_TYPE m_MultiSampleTypeFullscreen = D3DMULTISAMPLE_NONE;
};

class CAdapterInfo {
public:
    static constexpr UINT kMaxDevices = 5;
    D3DADAPTER_IDENTIFIER8 m_d3dAdapterIdentifier{};
    D3DDISPLAYMODE m_d3ddmDesktop{};
    UINT m_dwNumDevices = 0;
    CDeviceInfo m_Devices[kMaxDevices];
    UINT m_dwCurrentDevice = 0;
};
