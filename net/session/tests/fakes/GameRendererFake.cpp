#include "net/session/tests/fakes/GameRendererFake.h"

#include "engine/renderer/Renderer.h"
#include "game/services/GameRenderer.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <kv/d3d8/D3D8.h>

namespace {

class CFrameRecorder final : public CRenderer {
public:
    CFrameRecorder() {
        platform::d3d::SetBackendForTests("record");
        m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        IDirect3DDevice8* pDevice = nullptr;
        if (m_pD3D && m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                           &pp, &pDevice) == D3D_OK)
            m_pd3dDevice.reset(pDevice);
        platform::d3d::SetBackendForTests(nullptr);
        m_bWindowed = true;
        m_bActive = true;
        // Every call draws: a frame is never skipped for want of elapsed time.
        m_bFrameMoving = false;
    }
    HRESULT OnRenderFrame() override {
        session_fakes::Calls().push_back("RunFrame");
        if (room_fakes::Get().onRunFrame) room_fakes::Get().onRunFrame();
        return 0;
    }
};

}  // namespace

namespace room_fakes {

CRenderer& Renderer() {
    static CFrameRecorder renderer;
    return renderer;
}

}  // namespace room_fakes

CRenderer* GetGameRenderer() {
    return &room_fakes::Renderer();
}
