/*
 * Loads one map from start to finish and publishes it to the main thread. ReadLevelData runs the
 * table of readers, which leave their results in globals such as g_pTerrain and
 * g_StandardMeshObjects; the scene tree and the ladders are then built from those, so both must
 * come after the table. File paths depend on the current data folder, which is therefore set again
 * between stages. A failed reader or a stop request leaves through EndFailed, and g_bLevelLoaded
 * is set only at the end of a full run. HandOverLevel is separate because it touches the renderer.
 */
#include "game/world/LevelReader.h"

#include "Collision/brush/BspBrush.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataFolders.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadTimer.h"
#include "game/loading/LoadingLog.h"
#include "game/loading/LoadingScreen.h"
#include "game/loading/LoadingThread.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemTable.h"
#include "game/world/AmmoInventory.h"
#include "game/world/DecorationReader.h"
#include "game/world/LevelContainers.h"
#include "game/world/LevelLoadOwners.h"
#include "game/world/LevelTextures.h"
#include "game/world/MapFileSyntax.h"
#include "game/world/ObjectReader.h"
#include "game/world/PhysicDataReader.h"
#include "game/world/SimpleReaders.h"
#include "game/world/SoundReader.h"
#include "game/world/TemplateReaders.h"
#include "game/world/TerrainReader.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "render/effects/DamageEffect.h"
#include "render/water/Water.h"

#include <kv/win32/MessageBox.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

std::atomic<std::uint32_t> g_nLevelLoadPauseMs{5000};

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr int kMapsFolder = 5;
// The longest single sleep, and so about the longest a stop request waits during the pause; the
// default 5000 ms is slept as 100 slices.
constexpr std::uint32_t kPauseSliceMs = 50;

// The reader steps in their order; the first one takes the map name, the others read
// g_szLevelName.
struct ReaderStep {
    const char* szName;
    // A negative result ends the load; zero and above count as success.
    int16_t (*read)();
};

// ReadTerrain takes the map name, so this wrapper gives it the parameterless form the table needs.
int16_t ReadTerrainOfLevel() {
    return ReadTerrain(g_szLevelName);
}

constexpr ReaderStep kReaderSteps[] = {
    {"ReadTerrain", &ReadTerrainOfLevel},
    {"ReadControlPointTemplate", &ReadControlPointTemplate},
    {"ReadPlayerSpawnTemplate", &ReadPlayerSpawnTemplate},
    {"ReadObjectSpawnTemplate", &ReadObjectSpawnTemplate},
    {"ReadObject", &ReadObject},
    {"ReadOcclusion", &ReadOcclusion},
    {"ReadCable", &ReadCable},
    {"ReadPhysicData", &ReadPhysicData},
    {"ReadLight", &ReadLight},
    {"ReadDecoration", &ReadDecoration},
};

// Ends a load that failed or was asked to stop: the level stays unloaded, and its step times are
// not reported with the next load's.
int16_t EndFailed() {
    g_LevelLoadTimer.Clear();
    // g_bLevelLoaded was already cleared when the load began. Nothing the earlier steps created is
    // freed here.
    g_bLevelLoading.store(0, std::memory_order_release);
    return -1;
}

// Sleeps the pause in slices; false when a stop was asked meanwhile.
bool Pause() {
    std::uint32_t nLeft = g_nLevelLoadPauseMs.load();
    while (nLeft > 0) {
        if (IsLoadStopRequested()) return false;
        // Taking the smaller value keeps the unsigned subtraction below from wrapping: 120 ms is
        // slept as 50, 50 and 20.
        const std::uint32_t nSlice = std::min(nLeft, kPauseSliceMs);
        Sleep(nSlice);
        nLeft -= nSlice;
    }
    // Catches a request made during the last slice; with a pause of 0 this is the only check.
    return !IsLoadStopRequested();
}

// A texture that can't be loaded gives null and does not fail the level load, so users of these
// pointers must accept null.
CBaseTexture* LoadLevelTexture(const char* szName) {
    if (g_pTextureManager == nullptr) return nullptr;
    const int nIndex = g_pTextureManager->LoadTexture(GetGameRenderer(), szName);
    return nIndex >= 0 ? g_pTextureManager->GetTexture(nIndex) : nullptr;
}

void LoadLevelTextures() {
    // From the map's own folder, whatever folder the last reader left current.
    SetCurrentDataFolder(kMapsFolder);
    char szPath[512];
    g_pMapNameTexture =
        MapFilePath(szPath, sizeof szPath, "MapName.dds") ? LoadLevelTexture(szPath) : nullptr;
    // The glow array: owned here, kept across maps, freed by ClearGameData; without it (no
    // memory) the light update and the glow pass do nothing.
    if (g_LightGlowVertices == nullptr)
        g_LightGlowVertices = new (std::nothrow) SpriteVertex[kLightGlowVertexCount];
    SetCurrentDataFolder(kTextureFolder);
    g_pOmniGlowTexture = LoadLevelTexture("Sprite\\omni_light.dds");
    g_pSpotGlowTexture = LoadLevelTexture("Sprite\\spot_light.dds");
    g_pScopeTexture = LoadLevelTexture("InGame\\Scope.dds");
    g_pStingerScopeTexture = LoadLevelTexture("InGame\\Stinger_scope.dds");
    g_pPanzerScopeTexture = LoadLevelTexture("InGame\\Panzer_scope.dds");
    g_pRpgScopeTexture = LoadLevelTexture("InGame\\Rpg-7_scope.dds");
    SetCurrentDataFolder(kRootFolder);
}

// The patch and cell counts come from the main terrain even when pTerrain is a linked copy, so a
// copy must have the same grid. Patches that are absent or have no cells are skipped. Raising maxY
// changes the cell itself, not a copy made for the tree: with water at 5, a cell topping out at 3
// becomes 5 and one at 8 stays.
void InsertTerrainCells(CSceneHirerachyTree& tree, CTerrain* pTerrain, const CTerrain& main, bool bWater,
                        float fWater) {
    for (int pz = 0; pz < main.patchesZ; ++pz)
        for (int px = 0; px < main.patchesX; ++px) {
            CTerrainPatch* pPatch = pTerrain->PatchAt(pz, px);
            if (pPatch == nullptr || !pPatch->cells) continue;
            for (int cz = 0; cz < main.cellsZ; ++cz)
                for (int cx = 0; cx < main.cellsX; ++cx) {
                    TerrainCell* pCell = pPatch->CellAt(cz, cx);
                    // The water surface counts as part of the cell when the view is culled.
                    if (bWater && pCell->maxY < fWater) pCell->maxY = fWater;
                    tree.AddPatch(pTerrain, pCell);
                }
        }
}

// Normalises the first three rows (the scale is removed; the translation row stays).
void NormaliseAxes(CMatrix4& m) {
    for (int r = 0; r < 3; ++r) {
        const float fLength =
            std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
        // A row of almost no length is left as it is, since dividing by it would give infinite or
        // NaN axes. Otherwise (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
        if (fLength < 1e-6f) continue;
        for (int c = 0; c < 3; ++c) m.m[r][c] /= fLength;
    }
}

}  // namespace

int16_t GenerateSceneHierachyTree() {
    if (g_pTerrain == nullptr) return -1;
    g_pSceneTree = new CSceneHirerachyTree();
    float fWater = 0.0f;
    // The surface height is asked for only when water is enabled; if either test fails, no cell is
    // raised.
    const bool bWater = g_bWaterEnable != 0 && GetWaterSurfaceHeight(&fWater);
    if (!bWater) fWater = 0.0f;
    InsertTerrainCells(*g_pSceneTree, g_pTerrain, *g_pTerrain, bWater, fWater);
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) InsertTerrainCells(*g_pSceneTree, pLink, *g_pTerrain, bWater, fWater);
    for (CStandardMeshObject* pObject : g_StandardMeshObjects) g_pSceneTree->AddStandardMeshObject(pObject);
    for (CTreeMeshObject* pObject : g_TreeMeshObjects) g_pSceneTree->AddTreeMeshObject(pObject);
    (void)g_pSceneTree->Generate();
    return 1;
}

int FindLadders() {
    int nFound = 0;
    for (CStandardMeshObject* pObject : g_StandardMeshObjects) {
        const CStandardMesh* pMesh = pObject->m_pStandardMesh;
        // The match is case-sensitive and may sit anywhere in the name: "old_ladder2" passes,
        // "Ladder" does not.
        if (pMesh == nullptr || std::strstr(pMesh->m_szName, "ladder") == nullptr) continue;
        // Held by the unique_ptr until it is complete, so each continue below discards the
        // unfinished record.
        auto pLadder = std::make_unique<LadderInfo>();
        pLadder->pObject = pObject;
        // The record borrows these brushes from the mesh and points at the placed object, so it
        // must not be used after either is deleted.
        for (const auto& pBrush : pMesh->m_Brushes)
            if (pBrush &&
                (pBrush->m_nKind == CBspBrush::kKindVolume0 || pBrush->m_nKind == CBspBrush::kKindVolume1))
                pLadder->nodes.push_back(pBrush.get());
        if (pLadder->nodes.size() != 2) continue;
        const CMeshBone* pUp = nullptr;
        const CMeshBone* pDown = nullptr;
        // One forward pass that looks for the lower bone only after the upper one is found. With
        // the order "Bone_lad_01", "Bone_lad_Up" and nothing more, pDown stays null and the ladder
        // is dropped.
        for (const auto& pBone : pMesh->m_Helpers) {
            if (!pBone) continue;
            if (pUp == nullptr) {
                if (std::strcmp(pBone->m_szName, "Bone_lad_Up") == 0) pUp = pBone.get();
            } else if (std::strcmp(pBone->m_szName, "Bone_lad_01") == 0) {
                pDown = pBone.get();
                break;
            }
        }
        if (pUp == nullptr || pDown == nullptr) continue;
        // Combining the bone with the object's world matrix gives each placement its own ends,
        // even when several share one mesh. The world matrix can carry a scale, which is why the
        // axes are normalised afterwards.
        pLadder->top = pUp->m_Matrix.Multiply(pObject->m_Transform.world);
        pLadder->bottom = pDown->m_Matrix.Multiply(pObject->m_Transform.world);
        NormaliseAxes(pLadder->top);
        NormaliseAxes(pLadder->bottom);
        g_Ladders.push_back(pLadder.release());
        ++nFound;
    }
    return nFound;
}

int16_t ReadLevelData(const char* szMapName) {
    LoadingLog("=============LevelDataLoading start=============");
    LoadingLog("%s", szMapName);
    // Cleared before any reader runs, because the main thread walks the level's containers only
    // while this flag is set.
    g_bLevelLoaded.store(0, std::memory_order_release);
    g_bLevelLoading.store(1, std::memory_order_release);
    if (!Pause()) return EndFailed();

    SetCurrentDataFolder(kMapsFolder);
    // Set only after the pause, so a load stopped during it keeps the previous name. A name over
    // 255 characters is cut.
    std::snprintf(g_szLevelName, 256, "%s", szMapName);

    for (std::size_t i = 0; i < std::size(kReaderSteps); ++i) {
        if (IsLoadStopRequested()) return EndFailed();
        const ReaderStep& step = kReaderSteps[i];
        g_LevelLoadTimer.Start(step.szName);
        if (step.read() < 0) {
            MessageBoxA(nullptr, "failed_function", step.szName, MB_OK);
            LoadingLog("failed_function");
            // The step's timer is still running here; EndFailed clears it.
            return EndFailed();
        }
        LoadingLog("%s done", step.szName);
        g_LevelLoadTimer.Stop();
        // A reader may leave another folder current, so the next one is given the maps folder
        // again.
        if (i + 1 < std::size(kReaderSteps)) SetCurrentDataFolder(kMapsFolder);
    }
    if (IsLoadStopRequested()) return EndFailed();

    g_LevelLoadTimer.Start("GenerateSceneHierachyTree");
    (void)GenerateSceneHierachyTree();
    LoadingLog("GenerateSceneHierachyTree done");
    g_LevelLoadTimer.Stop();
    g_LevelLoadTimer.Start("CalcDecorationColor");
    (void)CalcDecorationColor();
    g_LevelLoadTimer.Stop();
    g_LevelLoadTimer.Start("LinkControlPointPlayerSpawn");
    LinkControlPointPlayerSpawn();
    g_LevelLoadTimer.Stop();

    LoadLevelTextures();
    if (IsLoadStopRequested()) return EndFailed();

    g_LevelLoadTimer.Start("loadladder");
    LoadingLog("Read Ladder Info Data");
    (void)FindLadders();
    g_LevelLoadTimer.Stop();
    SetCurrentDataFolder(kRootFolder);

    g_LevelLoadTimer.Start("ReadSound");
    // A failure here ends the load like a failed table step, but is only logged, with no message
    // box.
    if (ReadSound(szMapName) < 0) {
        LoadingLog("failed_function");
        return EndFailed();
    }
    LoadingLog("ReadSound done");
    g_LevelLoadTimer.Stop();
    if (IsLoadStopRequested()) return EndFailed();

    if (g_pAmmoInventory != nullptr) (void)g_pAmmoInventory->Refill(g_ItemTable, 0);
    LoadingLog("Alloc Character Handle start");
    g_LevelLoadTimer.Start("CharData::AllocHandle");
    Owners::AllocCharacterHandles();
    g_LevelLoadTimer.Stop();
    LoadingLog("Alloc Character Handle end");
    g_DamageEffect.Trigger(DAMAGEEFFECT_FADE, 1);

    // The release store makes everything written above visible to a thread that reads the flag as
    // set with an acquire load, so any new loading work belongs before it.
    g_bLevelLoaded.store(1, std::memory_order_release);
    // Cleared after g_bLevelLoaded is set, so a successful load never ends with a moment where
    // both flags are zero.
    g_bLevelLoading.store(0, std::memory_order_release);
    LoadingLog("=============LevelDataLoading done=============");
    g_LevelLoadTimer.Report("ReadLevelData");
    return 1;
}

void HandOverLevel() {
    // Render states are the device thread's: the readers only marked the fog states due.
    ApplyLevelFogStates(GetGameRenderer());
}
