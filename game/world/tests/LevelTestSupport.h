#pragma once
// A generated installation with a recording device for the level loader's tests: the content tree,
// the data folders, a level texture manager, the item table, the file-code table the test lists, a
// log window, and the release of everything the readers made.
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/DataManager.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/app/GameApp.h"
#include "game/datakey/DataTableKey.h"
#include "game/filecodes/Crc32.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/leveldata/LevelData.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadTimer.h"
#include "game/loading/LoadingScreen.h"
#include "game/loading/tests/LoadingTestSupport.h"
#include "game/options/GameOption.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/world/CableManager.h"
#include "game/world/LevelContainers.h"
#include "game/world/LevelReader.h"
#include "game/world/LevelTextures.h"
#include "game/world/TerrainReader.h"
#include "game/world/tests/fakes/LevelLoadOwnersFake.h"
#include "models/deco/Decoration.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"
#include "render/water/Water.h"
#include "models/static/TreeMeshObject.h"
#include "models/terrain/Terrain.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/FileCodesWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"
#include "tools/kvcontent/formats/TransientUnitWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace level_test {

template <typename T>
void DeleteAll(std::vector<T*>& items) {
    for (T* p : items) delete p;
    items.clear();
}

// Everything the readers made, freed placed objects first; the level texture manager renewed.
inline void ReleaseLevel() {
    // The tree is never derived from: its visitor base has virtual calls but no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
    delete g_pSceneTree;
#pragma GCC diagnostic pop
    g_pSceneTree = nullptr;
    DeleteAll(g_StandardMeshObjects);
    DeleteAll(g_TreeMeshObjects);
    DeleteAll(g_StandardMeshes);
    DeleteAll(g_TreeMeshes);
    for (CDecoration* p : g_Decorations) p->Release();
    DeleteAll(g_Decorations);
    for (CTerrain*& pLink : g_pTerrainLinks) {
        delete pLink;
        pLink = nullptr;
    }
    if (g_pTerrain) g_pTerrain->Release();
    delete g_pTerrain;
    g_pTerrain = nullptr;
    delete g_pSkyBox;
    g_pSkyBox = nullptr;
    delete g_pSkyBoxMesh;
    g_pSkyBoxMesh = nullptr;
    if (g_pStaticObjectRenderer) g_pStaticObjectRenderer->Release();
    delete g_pStaticObjectRenderer;
    g_pStaticObjectRenderer = nullptr;
    delete g_pCableManager;
    g_pCableManager = nullptr;
    delete g_pPhysicWorld;
    g_pPhysicWorld = nullptr;
    DeleteAll(g_Occlusions);
    DeleteAll(g_Lights);
    DeleteAll(LevelData::ControlPoints);
    DeleteAll(g_ControlPointDefaults);
    DeleteAll(g_PlayerSpawns);
    DeleteAll(g_ObjectSpawns);
    DeleteAll(g_BombSites);
    DeleteAll(g_Ladders);
    // The water the terrain reader set up: its surface, ocean frames and targets.
    ReleaseWater(g_pGameApp);
    SetEnvironmentMap(nullptr);
    SetSpecularCubeMap(nullptr);
    g_pMinimapTexture = g_pMapNameTexture = g_pOmniGlowTexture = g_pSpotGlowTexture = nullptr;
    g_pScopeTexture = g_pStingerScopeTexture = g_pPanzerScopeTexture = g_pRpgScopeTexture = nullptr;
    delete g_pTextureManager;
    g_pTextureManager = new CTextureManager();
    g_bLevelLoaded.store(0);
    g_bLevelLoading.store(0);
}

inline formats::FileCodeRow CodeRow(const std::string& name, const std::string& bytes) {
    return {name, NameCrc32(name.c_str()), UpdateCrc32(0, bytes.data(), bytes.size())};
}

// One install tree for the whole program (it is written once), a recording device as the game
// application, and the table of file codes each test lists. It needs none of the stand-ins of the
// level's other owners, so a program that links the real ones can use it too.
class InstallFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pTree = new platform::testing::TempInstallTree();
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(s_pTree->WindowsRoot(), strError)) << strError;
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }

    void SetUp() override {
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_EQ(SetupDataFolders(), 1);
        platform::d3d::SetBackendForTests(Backend());
        m_app.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_NE(m_app.m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
        AdjustPresentation(pp);
        IDirect3DDevice8* pDevice = nullptr;
        ASSERT_EQ(m_app.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice),
                  D3D_OK);
        m_app.m_pd3dDevice.reset(pDevice);
        // The shared capabilities, as the application stores them when its device objects are made.
        D3DCAPS8 caps{};
        ASSERT_EQ(pDevice->GetDeviceCaps(&caps), D3D_OK);
        caps.MaxVertexBlendMatrices = 0;
        (void)StoreDeviceCaps(&caps);
        g_pGameApp = &m_app;
        g_pTextureManager = new CTextureManager();
        g_Option.m_nEnableLightmap = 0;
        // The vehicles' numbers come from the tree's item table, as the start-up loads it.
        SetCurrentDataFolder(7);
        ASSERT_EQ(LoadDataByScriptFile("items.bin", kDataScriptItems, kDataTableKey), 1);
        ListDemoCodes();
    }
    void TearDown() override {
        ReleaseLevel();
        delete g_pTextureManager;
        g_pTextureManager = nullptr;
        g_pGameApp = nullptr;
        g_FileCodeTable.Clear();
        g_ItemTable.Clear();
        (void)m_app.ReleaseDevice();
        const D3DCAPS8 none{};
        (void)StoreDeviceCaps(&none);
        platform::d3d::SetBackendForTests(nullptr);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }

    // The device the readers create their textures and buffers on: the recording one, or a real
    // one for a fixture that draws the level (it names the backend and gives the window and size).
    virtual const char* Backend() const { return "record"; }
    virtual void AdjustPresentation(D3DPRESENT_PARAMETERS&) {}

    // Writes a file below the installation ("Maps/Test/Init.dat").
    void Write(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(s_pTree->WriteFile(relative, bytes)) << relative;
    }
    // Lists a map file in group 5 with its contents and reloads the table.
    void ListMapFile(const std::string& map, const std::string& file, const std::string& bytes) {
        m_groups[5].push_back(CodeRow(map + "\\" + file, bytes));
        LoadCodes();
    }
    // Writes a map file and lists it in group 5 (the checked ones).
    void WriteChecked(const std::string& map, const std::string& file, const std::string& text) {
        Write("Maps/" + map + "/" + file, text);
        ListMapFile(map, file, text);
    }
    void ListDemoCodes() {
        m_groups.clear();
        // The map's files as the tree wrote them: with the stone spawn once the tree holds its file.
        const bool bFragment = kvcontent::DemoMapHasFragmentSpawn(kvcontent::BuildContentTree());
        for (const std::string& file : kvcontent::DemoMapCheckedFiles())
            m_groups[5].push_back(CodeRow(std::string(kvcontent::kDemoMapName) + "\\" + file,
                                          kvcontent::DemoMapFileText(file.c_str(), bFragment)));
        for (const std::string& model : kvcontent::DemoStandardMeshNames())
            m_groups[6].push_back(
                CodeRow("StandardMesh\\" + model + ".smf", kvcontent::WriteDemoStandardMesh(model.c_str())));
        std::string car;
        ASSERT_TRUE(formats::WriteDemoCarPhy(car));
        m_groups[7].push_back(CodeRow("CAR_Demo.phy", car));
        if (bFragment) {
            std::string stone;
            ASSERT_TRUE(formats::WriteFragmentPhy(stone));
            m_groups[7].push_back(CodeRow(kvcontent::kFragmentPhysicsFile, stone));
        }
        LoadCodes();
    }
    void LoadCodes() {
        std::vector<formats::FileCodeGroup> groups;
        for (const auto& [nGroup, rows] : m_groups) groups.push_back({nGroup, rows});
        std::string bytes;
        ASSERT_TRUE(formats::WriteFileCodes(groups, kDataTableKey, bytes));
        Write("System/codes.bin", bytes);
        FILE* pFile =
            kv_fopen(platform::fs::NativeToWindows(s_pTree->NativePath("System/codes.bin")).c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        g_FileCodeTable.Load(pFile, kDataTableKey);
        std::fclose(pFile);
    }

    static platform::testing::TempInstallTree* s_pTree;
    CGameApp m_app;
    std::map<int, std::vector<formats::FileCodeRow>> m_groups;
    platform::testing::MessageBoxRecorder m_boxes;
    std::string m_strSavedDir;
};

inline platform::testing::TempInstallTree* InstallFixture::s_pTree = nullptr;

// The installation with the recording stand-ins of the level's other owners (water, rain, flare,
// the character handles, the unit glue), emptied before each test.
class LevelFixture : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        level_fake::Reset();
    }
};

inline int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

}  // namespace level_test
