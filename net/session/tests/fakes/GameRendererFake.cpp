/*
 * Supplies the game renderer for tests that run without a real one. GetGameRenderer hands out the
 * override if a test has set one, otherwise a shared recorder built on first use, whose frames are
 * logged and passed to an optional test hook.
 */
#include "net/session/tests/fakes/GameRendererFake.h"

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GameRenderer.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <kv/d3d8/D3D8.h>

namespace {

class CFrameRecorder final : public CRenderer {
public:
    CFrameRecorder() {
        (void)texture_test::CreateRecordDevice(*this);
        platform::d3d::SetBackendForTests(nullptr);
        m_bWindowed = true;
        m_bActive = true;
        // Every call draws: a frame is never skipped for want of elapsed time.
        m_bFrameMoving = false;
    }
    HRESULT OnRenderFrame() override {
        session_fakes::Calls().push_back("RunFrame");
        // The hook runs after the frame is recorded, so calls it records come behind "RunFrame".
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

// Returned by reference so a test can assign it; the override stays until it is set back to null.
CRenderer*& room_fakes::RendererOverride() {
    static CRenderer* pOverride = nullptr;
    return pOverride;
}

CRenderer* GetGameRenderer() {
    CRenderer* pOverride = room_fakes::RendererOverride();
    return pOverride != nullptr ? pOverride : &room_fakes::Renderer();
}
