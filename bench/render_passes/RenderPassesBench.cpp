// Speed of the render pass sequence. "ratio" is our time over the baseline's, timed back to back in
// the same iteration:
// - BM_RenderSceneOverReplayedCallsRatio: Render::RenderScene over the demo map (loaded by the real
//   level reader from the generated installation, every terrain cell and placed object visible) on
//   the recording device, against replaying the device calls that frame made (the same states,
//   textures, transforms, buffers and draws, in the same order) straight to the device, without the
//   passes. The recording device's own cost (validation, the state copy of every draw) is in both;
//   the ratio is what the passes add: their conditions, culling, sorting and the renderer's wrappers.
// - BM_DofDepthTargetOverSceneRatio: the depth-of-field depth target over the same view (the sky,
//   terrain, static-object, cable, unit and soldier passes drawn again into a 256 x 192 target under
//   the locked lookup stage), against one Render::RenderScene of that view.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "game/loading/LoadingThread.h"
#include "game/world/LevelReader.h"
#include "game/world/tests/LevelTestSupport.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/LevelFlags.h"
#include "render/passes/RenderPasses.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcess.h"
#include "engine/renderer/DisplaySettings.h"
#include "models/renderstate/SharedRenderStates.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::d3d::CCallLog;
using platform::d3d::CCallRecord;
using platform::d3d::CDrawRecord;
using platform::d3d::CStateSnapshot;

// The loader's installation fixture, run outside a test: the generated tree, the recording device
// as the game application, the item and file-code tables, and the level released at the end.
class DemoMapScene final : public level_test::LevelFixture {
public:
    void TestBody() override {}
    [[nodiscard]] bool Open() {
        SetUpTestSuite();
        SetUp();
        if (::testing::Test::HasFatalFailure()) return false;
        g_nLevelLoadPauseMs = 0;
        return ReadLevelData(kvcontent::kDemoMapName) == 1 && g_bLevelLoaded.load() == 1 && g_pTerrain != nullptr;
    }
    void Close() {
        g_nLevelLoadPauseMs = 5000;
        TearDown();
        TearDownTestSuite();
    }
    CGameApp& App() { return m_app; }
};

// Every cell of a terrain drawn, at the levels the camera plane gives them.
void ShowEveryCell(CTerrain& terrain, const CPlane& cameraPlane) {
    for (auto& patch : terrain.patches)
        for (int i = 0; i < terrain.cellsX * terrain.cellsZ; ++i) patch->cells[i].visible = 1;
    terrain.Update(&cameraPlane, 3000.0f);
}

// The view from above and behind the map's camera point, everything visible.
void LookAtTheMap(CGameApp& app) {
    float fGround = 0.0f;
    (void)g_pTerrain->GetHeight(&fGround, g_vCameraLookAt.x, g_vCameraLookAt.z);
    const CVector3 at(g_vCameraLookAt.x, fGround, g_vCameraLookAt.z);
    const CVector3 eye(at.x, at.y + 180.0f, at.z - 220.0f);
    app.m_matView.SetLookAt(eye, at, CVector3(0, 1, 0));
    app.m_matProj.SetPerspectiveFov(1.0471976f, 4.0f / 3.0f, 1.0f, 5000.0f);
    (void)app.SetTransform(D3DTS_VIEW, &app.m_matView);
    (void)app.SetTransform(D3DTS_PROJECTION, &app.m_matProj);
    const CVector3 forward = at.Subtract(eye).Normalize();
    const CPlane cameraPlane(forward.x, forward.y, forward.z, -forward.Dot(eye));
    ShowEveryCell(*g_pTerrain, cameraPlane);
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) ShowEveryCell(*pLink, cameraPlane);
    for (CStandardMeshObject* p : g_StandardMeshObjects) p->m_nVisible = 1;
    for (CTreeMeshObject* p : g_TreeMeshObjects) p->m_nVisible = 1;
}

// One device call of the recorded frame with every value it needs resolved: numbers from the call
// record, pointers and matrices from the state the next draw saw (the last value set before it).
// A call after the frame's last draw reaches no draw; it is replayed from the values the device
// answers at the end where the device can tell them, and left out otherwise.
struct ReplayCall {
    enum class Kind {
        RenderState, StageState, VertexShader, PixelShader, LightEnable, Transform, Texture, Stream,
        Indices, Material, Light, Viewport, ClipPlane, Draw
    } kind = Kind::RenderState;
    DWORD a = 0, b = 0, c = 0;
    D3DMATRIX matrix{};
    D3DMATERIAL8 material{};
    D3DLIGHT8 light{};
    D3DVIEWPORT8 viewport{};
    float plane[4] = {};
    IDirect3DBaseTexture8* pTexture = nullptr;
    IDirect3DVertexBuffer8* pStream = nullptr;
    IDirect3DIndexBuffer8* pIndices = nullptr;
    CDrawRecord draw{};  // a copy: the replay's own draws go into the same log
};

const D3DMATRIX* TransformIn(const CStateSnapshot& snap, DWORD nState) {
    if (nState == D3DTS_WORLD) return &snap.state.world;
    if (nState == D3DTS_VIEW) return &snap.state.view;
    if (nState == D3DTS_PROJECTION) return &snap.state.projection;
    if (nState >= D3DTS_TEXTURE0 && nState <= D3DTS_TEXTURE7) return &snap.state.texture[nState - D3DTS_TEXTURE0];
    return nullptr;
}

// The replay of the log's calls and draws in their order; leftOut counts, by method, the calls it
// cannot replay (creation, shader constants, and calls whose values no later draw shows and the
// device cannot answer: they reach no draw of the frame).
std::vector<ReplayCall> BuildReplay(const CCallLog& log, IDirect3DDevice8& dev, std::map<std::string, int>& leftOut) {
    std::vector<ReplayCall> out;
    std::size_t nDraw = 0;
    const auto flushDraws = [&](std::size_t nUntil) {
        for (; nDraw < nUntil && nDraw < log.DrawCount(); ++nDraw) {
            ReplayCall r;
            r.kind = ReplayCall::Kind::Draw;
            r.draw = log.Draw(nDraw);
            out.push_back(std::move(r));
        }
    };
    for (const CCallRecord& call : log.Calls()) {
        flushDraws(call.nDrawsBefore);
        const CStateSnapshot* pNext = call.nDrawsBefore < log.DrawCount() ? &log.StateAtDraw(call.nDrawsBefore) : nullptr;
        ReplayCall r;
        r.a = call.a;
        r.b = call.b;
        r.c = call.c;
        const std::string_view method(call.szMethod);
        bool bTaken = true;
        if (method == "SetRenderState") {
            r.kind = ReplayCall::Kind::RenderState;
        } else if (method == "SetTextureStageState") {
            r.kind = ReplayCall::Kind::StageState;
        } else if (method == "SetVertexShader") {
            r.kind = ReplayCall::Kind::VertexShader;
        } else if (method == "SetPixelShader") {
            r.kind = ReplayCall::Kind::PixelShader;
        } else if (method == "LightEnable") {
            r.kind = ReplayCall::Kind::LightEnable;
        } else if (method == "SetTransform" || method == "MultiplyTransform") {
            r.kind = ReplayCall::Kind::Transform;
            const D3DMATRIX* p = pNext != nullptr ? TransformIn(*pNext, call.a) : nullptr;
            if (p != nullptr)
                r.matrix = *p;
            else
                bTaken = dev.GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(call.a), &r.matrix) == D3D_OK;
        } else if (method == "SetTexture") {
            r.kind = ReplayCall::Kind::Texture;
            if (call.a >= kD3DMaxStages) {
                bTaken = false;
            } else if (pNext != nullptr) {
                r.pTexture = const_cast<IDirect3DBaseTexture8*>(pNext->textures[call.a]);
            } else if (dev.GetTexture(call.a, &r.pTexture) == D3D_OK && r.pTexture != nullptr) {
                r.pTexture->Release();  // the frame's textures outlive the replay
            }
        } else if (method == "SetStreamSource" || method == "SetIndices") {
            const bool bStream = method == "SetStreamSource";
            r.kind = bStream ? ReplayCall::Kind::Stream : ReplayCall::Kind::Indices;
            const CDrawRecord* pDraw = call.nDrawsBefore < log.DrawCount() ? &log.Draw(call.nDrawsBefore) : nullptr;
            bTaken = pDraw != nullptr && pDraw->pVertexBuffer != nullptr;
            if (bTaken) {
                r.pStream = const_cast<IDirect3DVertexBuffer8*>(pDraw->pVertexBuffer);
                r.pIndices = const_cast<IDirect3DIndexBuffer8*>(pDraw->pIndexBuffer);
                r.b = pDraw->nStreamStride;
            }
        } else if (method == "SetMaterial") {
            r.kind = ReplayCall::Kind::Material;
            if (pNext != nullptr)
                r.material = pNext->state.material;
            else
                bTaken = dev.GetMaterial(&r.material) == D3D_OK;
        } else if (method == "SetLight") {
            r.kind = ReplayCall::Kind::Light;
            bTaken = pNext != nullptr && call.a < platform::d3d::kD3DLightSlots;
            if (bTaken) r.light = pNext->state.lights[call.a];
        } else if (method == "SetViewport") {
            r.kind = ReplayCall::Kind::Viewport;
            if (pNext != nullptr)
                r.viewport = pNext->state.viewport;
            else
                bTaken = dev.GetViewport(&r.viewport) == D3D_OK;
        } else if (method == "SetClipPlane") {
            r.kind = ReplayCall::Kind::ClipPlane;
            bTaken = pNext != nullptr && call.a < platform::d3d::kD3DMaxClipPlanes;
            if (bTaken) std::memcpy(r.plane, pNext->state.clipPlanes[call.a], sizeof r.plane);
        } else if (method.starts_with("Draw") || method == "BeginScene" || method == "EndScene") {
            continue;  // the draws come from their own records; the replay brackets its own scene
        } else {
            bTaken = false;
        }
        if (bTaken)
            out.push_back(r);
        else
            ++leftOut[call.szMethod];
    }
    flushDraws(log.DrawCount());
    return out;
}

// Issues the replay to the device; the number of draws it could issue (indexed draws from user
// memory keep no indices in the log and are left out).
int RunReplay(const std::vector<ReplayCall>& replay, IDirect3DDevice8& dev) {
    int nDraws = 0;
    for (const ReplayCall& r : replay) {
        switch (r.kind) {
            case ReplayCall::Kind::RenderState:
                (void)dev.SetRenderState(static_cast<D3DRENDERSTATETYPE>(r.a), r.b);
                break;
            case ReplayCall::Kind::StageState:
                (void)dev.SetTextureStageState(r.a, static_cast<D3DTEXTURESTAGESTATETYPE>(r.b), r.c);
                break;
            case ReplayCall::Kind::VertexShader:
                (void)dev.SetVertexShader(r.a);
                break;
            case ReplayCall::Kind::PixelShader:
                (void)dev.SetPixelShader(r.a);
                break;
            case ReplayCall::Kind::LightEnable:
                (void)dev.LightEnable(r.a, static_cast<BOOL>(r.b));
                break;
            case ReplayCall::Kind::Transform:
                (void)dev.SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(r.a), &r.matrix);
                break;
            case ReplayCall::Kind::Texture:
                (void)dev.SetTexture(r.a, r.pTexture);
                break;
            case ReplayCall::Kind::Stream:
                (void)dev.SetStreamSource(r.a, r.pStream, r.b);
                break;
            case ReplayCall::Kind::Indices:
                (void)dev.SetIndices(r.pIndices, r.a);
                break;
            case ReplayCall::Kind::Material:
                (void)dev.SetMaterial(&r.material);
                break;
            case ReplayCall::Kind::Light:
                (void)dev.SetLight(r.a, &r.light);
                break;
            case ReplayCall::Kind::Viewport:
                (void)dev.SetViewport(&r.viewport);
                break;
            case ReplayCall::Kind::ClipPlane:
                (void)dev.SetClipPlane(r.a, r.plane);
                break;
            case ReplayCall::Kind::Draw: {
                const CDrawRecord& d = r.draw;
                const std::string_view method(d.szMethod);
                HRESULT hr = D3DERR_INVALIDCALL;
                if (method == "DrawPrimitive")
                    hr = dev.DrawPrimitive(d.type, d.nStartVertex, d.nPrimitives);
                else if (method == "DrawIndexedPrimitive")
                    hr = dev.DrawIndexedPrimitive(d.type, d.nMinIndex, d.nMaxIndex - d.nMinIndex + 1, d.nStartIndex,
                                                  d.nPrimitives);
                else if (method == "DrawPrimitiveUP" && !d.upVertices.empty())
                    hr = dev.DrawPrimitiveUP(d.type, d.nPrimitives, d.upVertices.data(), d.nStride);
                nDraws += hr == D3D_OK ? 1 : 0;
                break;
            }
        }
    }
    return nDraws;
}

// Opens the demo map for a benchmark and looks at it; false (the benchmark skipped) when it does not load.
bool OpenTheMap(DemoMapScene& scene, benchmark::State& state) {
    if (!scene.Open()) {
        scene.Close();
        state.SkipWithError("the demo map did not load");
        return false;
    }
    LookAtTheMap(scene.App());
    return true;
}

void BM_RenderSceneOverReplayedCallsRatio(benchmark::State& state) {
    DemoMapScene scene;
    if (!OpenTheMap(scene, state)) return;
    CGameApp& app = scene.App();
    IDirect3DDevice8& dev = *app.m_pd3dDevice;
    CCallLog* pLog = platform::d3d::GetMutableCallLog(&dev);
    Clock::duration ours{}, replayed{};
    std::size_t nDraws = 0;
    int nReplayedDraws = 0;
    std::map<std::string, int> leftOut;
    for (auto _ : state) {
        pLog->Clear();
        (void)app.BeginScene();
        Clock::time_point t0 = Clock::now();
        Render::RenderScene();
        ours += Clock::now() - t0;
        (void)app.EndScene();

        // The replay holds copies of what it needs of the frame, so the log starts empty for it.
        nDraws = pLog->DrawCount();
        leftOut.clear();
        const std::vector<ReplayCall> replay = BuildReplay(*pLog, dev, leftOut);
        pLog->Clear();

        (void)dev.BeginScene();
        t0 = Clock::now();
        nReplayedDraws = RunReplay(replay, dev);
        replayed += Clock::now() - t0;
        (void)dev.EndScene();
    }
    pLog->Clear();
    state.counters["draws"] = static_cast<double>(nDraws);
    state.counters["replayed_draws"] = nReplayedDraws;
    std::string label = "left out:";
    for (const auto& [method, n] : leftOut) label += " " + method + " x" + std::to_string(n);
    state.SetLabel(label);
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(replayed.count());
    scene.Close();
}
BENCHMARK(BM_RenderSceneOverReplayedCallsRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DofDepthTargetOverSceneRatio(benchmark::State& state) {
    DemoMapScene scene;
    if (!OpenTheMap(scene, state)) return;
    CGameApp& app = scene.App();
    CCallLog* pLog = platform::d3d::GetMutableCallLog(app.m_pd3dDevice.get());
    CSurface backBuffer, backDepth;
    (void)app.GetRenderTarget(&backBuffer);
    (void)app.GetDepthStencilSurface(&backDepth);
    // The screen size the frame function knows; the fixture's device leaves it unset.
    app.m_d3dsdBackBuffer.Width = 256;
    app.m_d3dsdBackBuffer.Height = 192;
    g_bPostProcessAvailable = 1;
    // The chain's targets as a device reset at that size makes them, for the device's shader
    // versions.
    const CDisplaySettings savedSettings = g_DisplaySettings;
    g_DisplaySettings.m_nWidth = 256;
    g_DisplaySettings.m_nHeight = 192;
    D3DCAPS8 caps{};
    if (app.m_pd3dDevice->GetDeviceCaps(&caps) == D3D_OK) (void)StoreDeviceCaps(&caps);
    if (PostProcess::CreateTargets() != 1 || PostProcess::UpdateDofFocus() != 1) {
        state.SkipWithError("the depth-of-field targets could not be made");
    } else {
        Clock::duration sceneTime{}, depthTime{};
        for (auto _ : state) {
            pLog->Clear();
            (void)app.BeginScene();
            const Clock::time_point t0 = Clock::now();
            Render::RenderScene();
            const Clock::time_point t1 = Clock::now();
            (void)PostProcess::RenderDepthTarget();
            depthTime += Clock::now() - t1;
            sceneTime += t1 - t0;
            (void)app.SetRenderTarget(&backBuffer, &backDepth);
            (void)app.EndScene();
        }
        state.counters["ratio"] =
            static_cast<double>(depthTime.count()) / static_cast<double>(sceneTime.count());
    }
    pLog->Clear();
    g_bPostProcessAvailable = 0;
    (void)PostProcess::ReleaseTargets();
    g_DisplaySettings = savedSettings;
    backBuffer.Attach(nullptr);
    backDepth.Attach(nullptr);
    scene.Close();
}
BENCHMARK(BM_DofDepthTargetOverSceneRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
