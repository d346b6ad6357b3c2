// CHudWnd::Render of a battle in full swing against submitting the quads that same frame drew
// straight through the device's DrawPrimitiveUP, each a frame on the GL device at 1024 x 768
// (llvmpipe under SDL's offscreen video driver) from BeginScene to Present.
//
// The battle: 32 soldiers of the command handlers' recording world (the own one alive on foot, 31
// others on a ring round it), 10 demo cars of the regression scene settled on its ground
// and handed to that world as its units (four of them ridden), three control points, three radar
// events, ten chat lines, five message lines and five kill entries, an announcement, the radar on,
// in a locked room whose line the display writes. The frame time stands at 0 while it runs, so
// every frame draws the same lists, events and announcement.
//
// The raw side replays the display frame's own DrawPrimitiveUP calls (vertex bytes, stride,
// primitive type), logged by the device for one frame before the timing, with the vertex format
// and the two texture stages each was drawn with, and no other state. The counter "ratio" is the display's
// time over that replay: what reading the battle, laying out the panels, the radar and the text, and the
// state changes add to the draws. "draws" counts the replayed draws a frame, "radar_draws" those of the
// masked radar's layers; "other_draws" the frame's draws of other kinds, which the replay leaves out (0 while
// the display draws only from user memory).
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/GlBenchWindow.h"
#include "bench/support/SoldierBenchScene.h"
#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUISkin.h"
#include "game/tables/tests/ItemTableText.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "physics/unit/PhysicUnit.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr int kSoldiers = kRoomSlots;  // the own slot 0 and 31 others
constexpr int kCars = 10;
constexpr int kRiddenCars = 4;
constexpr int kControlPoints = 3;
constexpr float kBoxSize = 4096.0f;
constexpr float kOwnX = 0.0f, kOwnZ = 0.0f, kEyeHeight = 60.0f;

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;

// Runs a table script of the installation; false when it did not run.
bool RunTable(const char* szPath) {
    RunScriptFile(szPath);
    return GetScriptStatus().find("SUCCESS") != std::string::npos;
}

// The demo map's overview picture, written beside the interface's textures as the display's pixel
// tests place it; null when it cannot be made or loaded.
CBaseTexture* LoadOverview(soldier_bench::SoldierScene& scene, CRenderer& renderer) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        if (row.strFolder != "Maps" || row.strName.find("Textures\\Minimap.dds") == std::string::npos)
            continue;
        std::string bytes;
        if (!row.make(bytes) || !scene.tree.WriteFile("Texture/UI/Temp/RadarMap.dds", bytes)) return nullptr;
        SetCurrentDataFolder(kTextureFolder);
        CBaseTexture* pTexture = GUI::GetTexture(GUI::LoadTexture(&renderer, "UI\\Temp\\RadarMap.dds"));
        SetCurrentDataFolder(kRootFolder);
        return pTexture;
    }
    return nullptr;
}

// The sprites draw on the application's renderer: the benchmark's while it runs, so that every
// quad of the frame lands in the one log.
struct CGameRendererScope {
    explicit CGameRendererScope(CRenderer& renderer) { room_fakes::SetGameRenderer(&renderer); }
    ~CGameRendererScope() { room_fakes::SetGameRenderer(nullptr); }
    CGameRendererScope(const CGameRendererScope&) = delete;
    CGameRendererScope& operator=(const CGameRendererScope&) = delete;
};

// One draw of the recorded frame, as the replay submits it.
struct CRecordedDraw {
    DWORD dwFormat = 0;
    IDirect3DBaseTexture8* pTextures[2] = {};
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT nPrimitives = 0;
    UINT nStride = 0;
    std::vector<BYTE> vertices;
};

struct CRecordedFrame {
    std::vector<CRecordedDraw> draws;
    std::size_t nOtherDraws = 0;
    std::size_t nMaskedRadarDraws = 0;
};

CRecordedFrame Record(const platform::d3d::CCallLog& log) {
    CRecordedFrame frame;
    for (std::size_t k = 0; k < log.DrawCount(); ++k) {
        const platform::d3d::CDrawRecord& draw = log.Draw(k);
        if (std::strcmp(draw.szMethod, "DrawPrimitiveUP") != 0) {
            ++frame.nOtherDraws;
            continue;
        }
        const platform::d3d::CStateSnapshot& at = log.StateAtDraw(k);
        CRecordedDraw r;
        r.dwFormat = at.state.fvf;
        // The log keeps the interfaces without a reference; the display's textures outlive the run.
        for (int s = 0; s < 2; ++s) r.pTextures[s] = const_cast<IDirect3DBaseTexture8*>(at.textures[s]);
        r.type = draw.type;
        r.nPrimitives = draw.nPrimitives;
        r.nStride = draw.nStride;
        r.vertices = draw.upVertices;
        if (r.dwFormat == ingame::kRadarFvf) ++frame.nMaskedRadarDraws;
        frame.draws.push_back(std::move(r));
    }
    return frame;
}

// The recorded draws again, binding a format or texture only where it changes.
void Replay(IDirect3DDevice8& device, const CRecordedFrame& frame) {
    DWORD dwFormat = 0;  // no draw has format 0: the first one sets its own
    IDirect3DBaseTexture8* pBound[2] = {};
    for (DWORD s = 0; s < 2; ++s) (void)device.SetTexture(s, nullptr);
    for (const CRecordedDraw& r : frame.draws) {
        if (r.dwFormat != dwFormat) (void)device.SetVertexShader(dwFormat = r.dwFormat);
        for (DWORD s = 0; s < 2; ++s)
            if (r.pTextures[s] != pBound[s]) (void)device.SetTexture(s, pBound[s] = r.pTextures[s]);
        (void)device.DrawPrimitiveUP(r.type, r.nPrimitives, r.vertices.data(), r.nStride);
    }
}

// The room, its 32 slots in two teams of 16 (the own slot 0 in team 0, its master) and the session.
void FillRoom(CClientSession& session) {
    session.room.roomNumber = 17;
    session.room.roomKind = 0;
    session.room.roomState = 2;
    session.room.locked = 1;
    session.room.masterSlot = 0;
    std::snprintf(session.room.title, sizeof session.room.title, "%s", "Night assault on the harbour");
    std::snprintf(session.room.password, sizeof session.room.password, "%s", "harbour");
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot) {
        CRoomPlayerSlot& slot = g_RoomSlots[nSlot];
        slot.slotIndex = nSlot;
        slot.team = slot.sideTeam = nSlot < kRoomSlots / 2 ? 0 : 1;
        slot.roundStats.health = 40 + 2 * nSlot;
        slot.roundStats.scoreA = nSlot;
        std::snprintf(slot.profile.nickname, sizeof slot.profile.nickname, "Soldier%02d", nSlot);
    }
    session.ownSlot = g_RoomSlots[0];
    g_pClientSession = &session;
    g_ChannelType = 0;
}

// The lists a busy minute leaves: ten chat lines from both teams, five messages, five kills.
void FillLists(CHudWnd& hud) {
    char szLine[CHudWnd::kLineSize] = {};
    for (int i = 0; i < CHudWnd::kChatLines; ++i) {
        (void)std::snprintf(szLine, sizeof szLine, "Soldier%02d >> cover the east gate, tank %d coming round",
                            3 * i, i);
        (void)hud.PushChatHistory(szLine, 255, 255, i % 2 == 0 ? 255 : 128);
    }
    for (int i = 0; i < CHudWnd::kMessageLines; ++i) {
        (void)std::snprintf(szLine, sizeof szLine, "Control point %c is under attack",
                            'A' + i % kControlPoints);
        (void)hud.AddMessageLine(szLine, 255, 200, 0);
    }
    for (int i = 0; i < CHudWnd::kKillEntries; ++i)
        (void)hud.AddKill(g_RoomSlots[i].profile.nickname, i,
                          g_RoomSlots[kRoomSlots - 1 - i].profile.nickname, i % 2, i == 4 ? 1 : 0, 1);
    const float events[3][3] = {{300.0f, 0.0f, 200.0f}, {-500.0f, 0.0f, 100.0f}, {100.0f, 0.0f, -700.0f}};
    for (short k = 0; k < 3; ++k) hud.AddGameEvent(k, events[k]);
    hud.SetAnnouncement(1);
}

// A soldier in every slot on a ring round the own one (slot 0, the viewed, local soldier) at the
// origin, inside the radar's reach.
void PlaceSoldiers() {
    for (int nSlot = 0; nSlot < kSoldiers; ++nSlot) {
        const float fAngle = 6.2831853f * static_cast<float>(nSlot) / static_cast<float>(kSoldiers);
        const float fRadius = 200.0f + 25.0f * static_cast<float>(nSlot % 8);
        float x = kOwnX + fRadius * std::sin(fAngle), z = kOwnZ + fRadius * std::cos(fAngle);
        if (nSlot == 0) x = kOwnX, z = kOwnZ;
        CChar& soldier = command_fakes::AddChar(nSlot, CVector3(x, 0.0f, z));
        soldier.m_fYaw = 11.25f * static_cast<float>(nSlot);
    }
    command_fakes::State& world = command_fakes::Get();
    world.localChar = world.localIndex = world.localPlayer = 0;
    g_pLocalChar = world.chars[0].get();
}

// The demo cars in a row, settled by one frame of the scene, as the recording world's units; the
// first four ridden, two by each team. False when one cannot be placed.
bool PlaceCars(testscene::CRegressionScene& scene) {
    std::string strReason;
    std::vector<CPhysicUnit*> cars;
    for (int i = 0; i < kCars; ++i) {
        const CVector3 vAt(-700.0f + 150.0f * static_cast<float>(i), 2.0f,
                           -300.0f + 60.0f * static_cast<float>(i));
        CPhysicUnit* pCar = scene.AddUnit("CAR_Demo", vAt, 30.0f * static_cast<float>(i), strReason);
        if (pCar == nullptr) return false;
        cars.push_back(pCar);
    }
    scene.Frame(testscene::MakeInput(false, false, false, false));
    command_fakes::AddUnits(kCars);
    for (int i = 0; i < kCars; ++i) {
        command_fakes::Get().units[static_cast<std::size_t>(i)].body = cars[static_cast<std::size_t>(i)];
        if (i < kRiddenCars)
            cars[static_cast<std::size_t>(i)]->Seats[0].Rider = i % 2 == 0 ? 2 + i : kRoomSlots / 2 + i;
    }
    return true;
}

void BM_HudRenderOverRawQuads(benchmark::State& state) {
    bench_support::CGlBenchWindow window("KvHudBench");
    soldier_bench::SoldierScene scene;
    std::string strError;
    if (!scene.Open(strError, &window, 1024, 768)) {
        state.SkipWithError(strError.c_str());
        return;
    }
    CRenderer& renderer = scene.renderer;
    renderer.m_d3dsdBackBuffer.Width = 1024;
    renderer.m_d3dsdBackBuffer.Height = 768;
    const CGameRendererScope gameRenderer(renderer);
    // The interface's texts, atlas names and fonts (as the client loads them, from the root), and the
    // demo item table the panels' pages follow.
    SetCurrentDataFolder(kRootFolder);
    if (!InitScript() || !RunTable("Data\\textdata_eng.lua") || !RunTable("Data\\texturedata_eng.lua") ||
        tables_test::LoadItemTableText(formats::DemoItemTable()) != 1 ||
        g_GUISkin.CreateFonts(&renderer, nullptr) != 1) {
        state.SkipWithError("cannot load the atlas names, the item table or the fonts");
        return;
    }
    command_fakes::Reset();
    if (!PlaceCars(*scene.pScene)) {
        state.SkipWithError("cannot place the demo cars");
        return;
    }
    CClientSession session;
    FillRoom(session);
    PlaceSoldiers();
    CCamera camera;
    g_pCamera = &camera;
    camera.SetEye(kOwnX, kEyeHeight, kOwnZ);
    camera.SetTarget(kOwnX, kEyeHeight, kOwnZ + 100.0f);
    g_bLevelLoaded = 1;

    std::vector<ControlPoint> points(kControlPoints);
    for (int i = 0; i < kControlPoints; ++i) {
        points[i].transform.position = CVector3(-600.0f + 600.0f * static_cast<float>(i), 0.0f, 500.0f);
        points[i].team = i - 1;
        LevelData::ControlPoints.push_back(&points[i]);
    }
    g_vMapMin = CVector3(-kBoxSize / 2, -100.0f, -kBoxSize / 2);
    g_vMapMax = CVector3(kBoxSize / 2, 1000.0f, kBoxSize / 2);
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.0f;
    {
        CHudWnd hud;
        if (hud.Create(&renderer) != 1) {
            state.SkipWithError("the display refused its window");
        } else {
            g_pMinimapTexture = LoadOverview(scene, renderer);
            (void)hud.SetState(CGUIWindow::kStateShown);
            FillLists(hud);
            IDirect3DDevice8& device = *renderer.m_pd3dDevice;
            (void)renderer.BeginScene();
            CRecordedFrame frame;
            if (platform::d3d::SetCallLogging(&device, true)) {
                (void)hud.Render(&renderer);
                if (const platform::d3d::CCallLog* pLog = platform::d3d::GetCallLog(&device))
                    frame = Record(*pLog);
                (void)platform::d3d::SetCallLogging(&device, false);
            }
            (void)renderer.EndScene();
            (void)device.Present(nullptr, nullptr, nullptr, nullptr);
            if (frame.nMaskedRadarDraws == 0 || g_pMinimapTexture == nullptr) {
                state.SkipWithError("the frame drew no masked radar");
            } else {
                double fHud = 0.0, fRaw = 0.0;
                for (auto _ : state) {
                    const auto t0 = std::chrono::steady_clock::now();
                    (void)renderer.BeginScene();
                    benchmark::DoNotOptimize(hud.Render(&renderer));
                    (void)renderer.EndScene();
                    (void)device.Present(nullptr, nullptr, nullptr, nullptr);
                    const auto t1 = std::chrono::steady_clock::now();
                    (void)renderer.BeginScene();
                    Replay(device, frame);
                    (void)renderer.EndScene();
                    (void)device.Present(nullptr, nullptr, nullptr, nullptr);
                    const auto t2 = std::chrono::steady_clock::now();
                    fHud += std::chrono::duration<double>(t1 - t0).count();
                    fRaw += std::chrono::duration<double>(t2 - t1).count();
                }
                if (fRaw > 0) state.counters["ratio"] = fHud / fRaw;
                state.counters["ours_us"] = fHud * 1e6 / static_cast<double>(state.iterations());
                state.counters["raw_us"] = fRaw * 1e6 / static_cast<double>(state.iterations());
                state.counters["draws"] = static_cast<double>(frame.draws.size());
                state.counters["other_draws"] = static_cast<double>(frame.nOtherDraws);
                state.counters["radar_draws"] = static_cast<double>(frame.nMaskedRadarDraws);
            }
            for (DWORD s = 0; s < 2; ++s) (void)device.SetTexture(s, nullptr);
            (void)hud.SetState(CGUIWindow::kStateHidden);
        }
    }
    g_fFrameTime = fSavedFrameTime;
    g_pMinimapTexture = nullptr;
    g_vMapMin = g_vMapMax = CVector3(0.0f, 0.0f, 0.0f);
    LevelData::ControlPoints.clear();
    g_pCamera = nullptr;
    g_pLocalChar = nullptr;
    g_bLevelLoaded = 0;
    command_fakes::Reset();
    g_pClientSession = nullptr;
    ResetAllSlots(nullptr);
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
    GUI::g_GUIWindowList.clear();
    GUI::g_pGUITextureManager.reset();
    g_ItemTable.Clear();
}
BENCHMARK(BM_HudRenderOverRawQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
