#pragma once
// The recording device under a CRenderer, for the tests, benchmarks and fuzz targets that need a
// device but no pixels: the recording backend's Direct3D object and a windowed device with an
// 8 x 4 X8R8G8B8 back buffer, without a window. Free of GoogleTest, so benchmarks and fuzz targets
// use it as the tests do (RecordRenderer.h builds its fixture on it).
#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"

namespace texture_test {

// The presentation of the recording device; also what a test hands Reset after a simulated loss.
inline D3DPRESENT_PARAMETERS RecordDeviceParameters() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    return pp;
}

// Chooses the recording backend for the process and puts its Direct3D object and a device into the
// renderer. False, with no device, when either cannot be made. The backend stays chosen until
// ReleaseRecordDevice (or SetBackendForTests(nullptr)).
[[nodiscard]] inline bool CreateRecordDevice(CRenderer& renderer) {
    platform::d3d::SetBackendForTests("record");
    renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp = RecordDeviceParameters();
    IDirect3DDevice8* pCreated = nullptr;
    if (renderer.m_pD3D == nullptr ||
        renderer.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                      &pCreated) != D3D_OK)
        return false;
    renderer.m_pd3dDevice.reset(pCreated);
    return true;
}

// Releases the renderer's device objects and gives the backend choice back to the setting; after
// whatever held objects of the device has let them go.
inline void ReleaseRecordDevice(CRenderer& renderer) {
    (void)renderer.ReleaseDevice();
    platform::d3d::SetBackendForTests(nullptr);
}

}  // namespace texture_test
