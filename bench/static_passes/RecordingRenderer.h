#pragma once
// A CRenderer on the recording device (8 x 4 back buffer), for benchmarks whose models need a
// device but draw nothing that is measured. Selects the recording backend; false when the device
// cannot be made. The caller releases it (CRenderer::ReleaseDevice) and resets the backend.
#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"

namespace benchdevice {

inline bool MakeRecordingRenderer(CRenderer& renderer) {
    platform::d3d::SetBackendForTests("record");
    renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* pCreated = nullptr;
    if (renderer.m_pD3D == nullptr ||
        renderer.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                      &pCreated) != D3D_OK)
        return false;
    renderer.m_pd3dDevice.reset(pCreated);
    return true;
}

}  // namespace benchdevice
