/*
 * Builds the level's ground and surroundings from the map's folder. Init.dat is checked and parsed
 * into a description first, and an incomplete one ends the load before a terrain is made. Then
 * come the heights, the quad maps, the textures, optional mirrored copies and the sky, followed by
 * water, rain and flare. Results go into globals, and the current data folder is shared state that
 * the helpers switch, so their order matters. Fog render states are only requested here and are
 * set later by ApplyLevelFogStates on the main thread.
 */
#include "game/world/TerrainReader.h"

#include "engine/camera/Camera.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/loading/LoadingLog.h"
#include "render/passes/Flare.h"
#include "render/water/RainObjects.h"
#include "render/water/Water.h"
#include "game/loading/LoadingScreen.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelContainers.h"
#include "game/world/LevelTextures.h"
#include "models/ase/AseModel.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"

#include <strings.h>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr int kMapsFolder = 5;
constexpr int kStaticMeshFolder = 6;
constexpr int kMapFileGroup = 5;
constexpr int kCellQuads = 16;

// A material or property map into the terrain's array of one code per quad: a shorter file
// leaves the rest 0, a longer one is cut.
void ReadQuadMap(const char* szMapName, const char* szFile, std::int32_t* pCodes, std::size_t nQuads) {
    char szPath[512];
    // The path is relative, so the Maps folder must be current.
    std::snprintf(szPath, sizeof szPath, "%s\\%s", szMapName, szFile);
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile || pCodes == nullptr) return;
    // Four bytes for each quad, zeroed beforehand so that the part a short file does not fill
    // reads as 0.
    std::vector<unsigned char> bytes(nQuads * 4, 0);
    const std::size_t nRead = std::fread(bytes.data(), 1, bytes.size(), pFile->m_pStream);
    if (nRead < bytes.size())
        LoadingLog("%s is %zu bytes short, the rest reads as 0", szPath, bytes.size() - nRead);
    // Puts each code together with its lowest byte first, whatever the machine's byte order: the
    // bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. The unsigned casts keep the shift by 24 out of the
    // sign bit.
    for (std::size_t i = 0; i < nQuads; ++i)
        pCodes[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[4 * i]) |
                                              static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                                              static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                                              static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
}

CBaseTexture* LoadLevelTexture(const char* szName) {
    if (g_pTextureManager == nullptr) return nullptr;
    const int nIndex = g_pTextureManager->LoadTexture(GetGameRenderer(), szName);
    // A negative index means the load failed; callers then store null as the texture.
    return nIndex >= 0 ? g_pTextureManager->GetTexture(nIndex) : nullptr;
}

CBaseTexture* LoadLevelCubeTexture(const char* szName) {
    if (g_pTextureManager == nullptr) return nullptr;
    const int nIndex = g_pTextureManager->LoadCubeTexture(GetGameRenderer(), szName);
    return nIndex >= 0 ? g_pTextureManager->GetTexture(nIndex) : nullptr;
}

void LoadTerrainTextures(const char* szMapName, CTerrain& terrain) {
    // Expects the Maps folder to be current and leaves it so; only the shared specular cube map
    // comes from the Texture folder.
    LoadingLog("Read Terrain Texture");
    char szFolder[300];
    std::snprintf(szFolder, sizeof szFolder, "%s\\Textures", szMapName);
    char szName[400];
    std::snprintf(szName, sizeof szName, "%s\\Detail.dds", szFolder);
    terrain.detailTexture = LoadLevelTexture(szName);
    std::snprintf(szName, sizeof szName, "%s\\Minimap.dds", szFolder);
    g_pMinimapTexture = LoadLevelTexture(szName);
    std::snprintf(szName, sizeof szName, "%s\\Env.dds", szFolder);
    SetEnvironmentMap(LoadLevelCubeTexture(szName));
    SetCurrentDataFolder(kTextureFolder);
    SetSpecularCubeMap(LoadLevelCubeTexture("CubeSpecular.dds"));
    // The patch textures below are named relative to Maps, so the folder has to be set back before
    // the loop.
    SetCurrentDataFolder(kMapsFolder);
    for (int i = 0; i < terrain.patchesZ; ++i)
        for (int j = 0; j < terrain.patchesX; ++j) {
            // A literal 0 stands before each number: row 10, column 0 is "tx010x00.dds".
            std::snprintf(szName, sizeof szName, "%s\\tx0%dx0%d.dds", szFolder, i, j);
            // A patch whose file does not load gets a null texture, and the loop goes on with the
            // next one.
            terrain.PatchAt(i, j)->texture = LoadLevelTexture(szName);
        }
}

void LoadSkyBox(const char* szMapName) {
    // The model comes from the StaticMesh folder and its textures from the Texture folder, so the
    // folder changes between the two loads.
    SetCurrentDataFolder(kStaticMeshFolder);
    g_pSkyBoxMesh = new CStandardMesh();
    CAseModel ase;
    char szPath[300];
    std::snprintf(szPath, sizeof szPath, "SkyBox\\%s.ase", szMapName);
    // Not fatal: the mesh and the sky object are still created, so g_pSkyBox is set either way.
    if (ase.Load(szPath) < 0) LoadingLog("%s does not load; the sky stays empty", szPath);
    SetCurrentDataFolder(kTextureFolder);
    CRenderer* pRenderer = GetGameRenderer();
    (void)g_pSkyBoxMesh->BuildFromAse(&ase, pRenderer, g_pTextureManager, 0);
    g_pSkyBox = new CStandardMeshObject(g_pSkyBoxMesh, pRenderer);
    // Lit from straight above with full ambient: the sky is drawn at full brightness.
    const CVector3 vUp(0.0f, 1.0f, 0.0f);
    const CVector3 vWhite(1.0f, 1.0f, 1.0f);
    const CVector3 vBlack(0.0f, 0.0f, 0.0f);
    (void)g_pSkyBox->CalcLighting(&vUp, &vWhite, &vBlack, &vBlack);
    (void)g_pSkyBox->CreateBuffers(pRenderer);
    // Leaves the root folder current, not Maps; the water, rain and flare loads in ReadTerrain
    // start from there.
    SetCurrentDataFolder(kRootFolder);
    ase.Free();
}

}  // namespace

void CreateTerrainLinks() {
    const CTerrain* pTerrain = g_pTerrain;
    // Needs the terrain created first, as the copies' places come from its grid; without one it
    // does nothing.
    if (pTerrain == nullptr) return;
    // X and Z are the terrain's full side lengths; each copy is shifted by multiples of them.
    const float X =
        static_cast<float>(pTerrain->quadsX) * static_cast<float>(pTerrain->patchesX) * pTerrain->quadSize;
    const float Z =
        static_cast<float>(pTerrain->quadsZ) * static_cast<float>(pTerrain->patchesZ) * pTerrain->quadSize;
    struct Placement {
        float sx, sz, tx, tz;
    };
    // Eight copies surround the terrain, each mirrored on the axes where it lies outside. A scale
    // of -1 with a shift of 2 * X maps x to 2 * X - x: with X = 512, the point 500 lands at 524,
    // so both grids meet at 512. With a shift of 0 the copy covers -X to 0.
    const Placement placements[kTerrainLinkCount] = {
        {-1, -1, 0, 2 * Z}, {1, -1, 0, 2 * Z}, {-1, -1, 2 * X, 2 * Z}, {-1, 1, 0, 0},
        {-1, 1, 2 * X, 0},  {-1, -1, 0, 0},    {1, -1, 0, 0},          {-1, -1, 2 * X, 0},
    };
    for (int i = 0; i < kTerrainLinkCount; ++i) {
        CMatrix4 world = CMatrix4::Identity();
        world.m[0][0] = placements[i].sx;
        world.m[2][2] = placements[i].sz;
        // The shift sits in the fourth row, as matrices for row vectors have it.
        world.m[3][0] = placements[i].tx;
        world.m[3][2] = placements[i].tz;
        g_pTerrainLinks[i] = new CTerrain();
        g_pTerrainLinks[i]->InitLinkedCopy(pTerrain, &world);
    }
    // Each edge link reaches the cell of the same patch and cell in the copy on that side. The copy
    // is mirrored on that axis, so its cell's seam edge is the same side of its own grid.
    constexpr int kCopyOfSide[4] = {1, 6, 3, 4};
    for (int pz = 0; pz < pTerrain->patchesZ; ++pz)
        for (int px = 0; px < pTerrain->patchesX; ++px)
            for (int cz = 0; cz < pTerrain->cellsZ; ++cz)
                for (int cx = 0; cx < pTerrain->cellsX; ++cx) {
                    TerrainCell* pCell = pTerrain->PatchAt(pz, px)->CellAt(cz, cx);
                    for (int side = 0; side < 4; ++side) {
                        // A side that already has a neighbour is inside the terrain; only the open
                        // outer edges are joined to a copy.
                        if (pCell->neighbours[side] != nullptr) continue;
                        CTerrainPatch* pCopyPatch = g_pTerrainLinks[kCopyOfSide[side]]->PatchAt(pz, px);
                        if (pCopyPatch == nullptr || !pCopyPatch->cells) continue;
                        TerrainCell* pOther = pCopyPatch->CellAt(cz, cx);
                        pCell->neighbours[side] = pOther;
                        // The link is made in both directions, but an existing link of the copy's
                        // cell is kept.
                        if (pOther->neighbours[side] == nullptr) pOther->neighbours[side] = pCell;
                    }
                }
}

// Atomic because the loading thread sets it and the main thread clears it.
std::atomic<bool> g_bLevelFogStatesDue{false};

void ApplyLevelFogStates(CRenderer* pRenderer) {
    // The renderer is tested first, so a call without one leaves the request pending. The exchange
    // clears the flag, so each request is applied once.
    if (pRenderer == nullptr || !g_bLevelFogStatesDue.exchange(false)) return;
    const float fDensity = 0.0f;
    DWORD dwDensity = 0;
    // Direct3D takes the fog density as the float's bits in a DWORD; a plain cast would convert
    // the number instead.
    std::memcpy(&dwDensity, &fDensity, sizeof dwDensity);
    (void)pRenderer->SetRenderState(D3DRS_FOGDENSITY, dwDensity);
    (void)pRenderer->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    (void)pRenderer->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    (void)pRenderer->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_FOGENABLE, TRUE);
}

int16_t ReadTerrain(const char* szMapName) {
    LoadingLog("Read Terrain Start");
    char szPath[512];
    std::snprintf(szPath, sizeof szPath, "%s\\Init.dat", szMapName);
    // Comes before parsing, because the key handlers write straight into globals and a rejected
    // file must not change them.
    if (!g_FileCodeTable.CheckFile(kMapFileGroup, 0, szPath, szPath)) return -1;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return -1;
    TerrainDesc desc;
    {
        CDataFileLineSource source(pFile.get());
        ReadTerrainLines(source, desc);
        // The source reads through this file, so it closes only after the last line.
        pFile.reset();
    }
    if (!desc.IsComplete()) {
        LoadingLog(
            "%s: the grid (1 to %d patches of 1 to %d quads a side, a positive patch size), the height "
            "scale and the three file names are required",
            szPath, kMaxTerrainPatches, kMaxTerrainQuads);
        return -1;
    }

    g_pTerrain = new CTerrain();
    LoadingLog("Create Terrain");
    if (!g_pTerrain->Create(GetGameRenderer(), g_pTextureManager, desc.colPatch, desc.rowPatch, desc.col,
                            desc.row, desc.patchSize, kCellQuads) ||
        g_pTerrain->patches.empty()) {
        LoadingLog("%s: a terrain of this grid cannot be made", szPath);
        // A failed Create that still left patches is only logged and loading goes on; without
        // patches there is nothing to fill, so the load ends.
        if (g_pTerrain->patches.empty()) return -1;
    }
    g_pTerrain->heightScale = desc.heightScale;

    char szFile[512];
    std::snprintf(szFile, sizeof szFile, "%s\\%s", szMapName, desc.file);
    (void)g_pTerrain->ReadHeightFile(szFile);
    LoadingLog("ReadHeightFile");
    // Widened before multiplying, so the product is not limited to int. With row and col 64 and 4
    // patches a side it is 65,536 quads, and each map file should then hold 262,144 bytes.
    const std::size_t nQuads = static_cast<std::size_t>(desc.row) * static_cast<std::size_t>(desc.col) *
                               static_cast<std::size_t>(desc.rowPatch) *
                               static_cast<std::size_t>(desc.colPatch);
    ReadQuadMap(szMapName, desc.materialMap, g_pTerrain->materialMap.get(), nQuads);
    ReadQuadMap(szMapName, desc.propertyMap, g_pTerrain->propertyMap.get(), nQuads);

    LoadTerrainTextures(szMapName, *g_pTerrain);
    LoadingLog("Create Dummy Link");
    // Placed after Create, whose patches and cells the links join.
    if (desc.bRepeat) CreateTerrainLinks();
    LoadSkyBox(szMapName);

    LoadingLog("Read Environment Start");
    (void)InitWater(GetGameRenderer(), g_pTextureManager);
    (void)InitRain(GetGameRenderer(), g_pTextureManager);
    (void)LoadFlare(GetGameRenderer(), g_pTextureManager);
    LoadingLog("Read Environment Done");
    // Render states are the device thread's: the main thread sets them (ApplyLevelFogStates).
    g_bLevelFogStatesDue.store(true);
    LoadingLog("Read Terrain Done");
    return 1;
}
