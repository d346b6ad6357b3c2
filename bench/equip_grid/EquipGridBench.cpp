// CEquipGrid::Render of the lobby's grid (frames, branch panel, slots, tabs, money line and the
// preview soldier turned, lit and drawn) against CChar::RenderModel of the same preview soldier
// alone, one frame each, on the recording device inside one scene, with the demo installation's
// atlases and fonts. The counter "ratio" is the grid's time over the soldier's: what the grid's
// own drawing adds to the model it shows.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUISkin.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/shop/services/BattleHud.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

// The heads-up display rule the inventory screen applies when it closes; no inventory is drawn here.
void BattleHud::ApplyHudRule() {}

namespace {

// The demo installation as the data folders, its grid atlases named, its fonts made on the device.
bool OpenInstallation(platform::testing::TempInstallTree& tree, CRenderer& renderer, std::string& strError) {
    if (!kvcontent::PlaceContentTree(tree.WindowsRoot(), strError)) return false;
    (void)g_DataManager.finalize();
    if (SetupDataFolders() != 1 || !InitScript()) {
        strError = "cannot open the installation";
        return false;
    }
    const char* szAtlases =
        "tex15 = 'UI\\\\Temp\\\\EquipFrame.dds' tex14 = 'UI\\\\Temp\\\\EquipList.dds' "
        "tex11 = 'UI\\\\Temp\\\\EquipRows.dds'";
    if (std::string(RunScriptString(szAtlases)) != "::PROCESS SUCCESS" || g_GUISkin.CreateFonts(&renderer, nullptr) != 1) {
        strError = "cannot name the atlases or make the fonts";
        return false;
    }
    return true;
}

void BM_EquipGridRender(benchmark::State& state) {
    // The grid lays itself out by the application object's renderer: the benchmark draws with it.
    CRenderer& renderer = room_fakes::Renderer();
    platform::testing::TempInstallTree tree;
    std::string strError;
    if (!OpenInstallation(tree, renderer, strError) || !equip_grid_test::LoadDemoTables()) {
        state.SkipWithError(strError.empty() ? "cannot load the demo tables" : strError.c_str());
        return;
    }
    CCharMesh mesh;
    if (char_test::LoadDesc(mesh, formats::MakeThirdPersonSoldier()) != 1) {
        state.SkipWithError("cannot load the soldier");
        return;
    }
    g_pThirdPersonMesh[0] = &mesh;
    g_pClientSession = new CClientSession();
    g_pClientSession->ParseSlotFlags("T,F,F,F");
    g_pClientSession->ownSlot.ridoz = 20000;
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.016f;
    {
        CEquipGrid grid;
        CChar* pSoldier = nullptr;
        if (grid.Create(&renderer) == 1 && grid.SetState(CGUIWindow::kStateShown) == 1) pSoldier = grid.GetPreview();
        if (pSoldier == nullptr) {
            state.SkipWithError("no preview soldier");
        } else {
            platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(renderer.m_pd3dDevice.get());
            double fGrid = 0.0, fModel = 0.0;
            (void)renderer.BeginScene();
            for (auto _ : state) {
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(grid.Render(&renderer));
                const auto t1 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(pSoldier->RenderModel(&renderer, -1, 0));
                const auto t2 = std::chrono::steady_clock::now();
                fGrid += std::chrono::duration<double>(t1 - t0).count();
                fModel += std::chrono::duration<double>(t2 - t1).count();
                if (pLog != nullptr) pLog->Clear();  // the log would grow with every frame
            }
            (void)renderer.EndScene();
            if (fModel > 0) state.counters["ratio"] = fGrid / fModel;
        }
        (void)grid.SetState(CGUIWindow::kStateHidden);
    }
    g_fFrameTime = fSavedFrameTime;
    delete g_pClientSession;
    g_pClientSession = nullptr;
    g_pThirdPersonMesh[0] = nullptr;
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
    (void)g_DataManager.finalize();
}
BENCHMARK(BM_EquipGridRender)->Unit(benchmark::kMicrosecond);

}  // namespace
