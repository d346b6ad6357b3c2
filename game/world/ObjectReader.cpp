/*
 * Builds the level's static scenery from StaticObject.dat. ReadObject feeds the lines to handlers
 * chosen by key: a name line loads or reuses a model and places an object, and the transform lines
 * after it adjust that object through the shared ObjectState. PrepareStaticObjects then works on
 * the finished object lists, setting up the control device, bomb sites, team skins and light maps
 * before packing all geometry into one shared pair of buffers. The current data folder is global
 * state that many steps switch, so each step sets the folder it needs, and a successful run ends
 * in the maps folder.
 */
#include "game/world/ObjectReader.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Vector4.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "engine/texture/TextureManager.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/leveldata/LevelData.h"
#include "game/loading/EngineData.h"
#include "game/loading/LoadingLog.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingScreen.h"
#include "game/loading/ReplaceTextureLetter.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelContainers.h"
#include "game/world/MapFileSyntax.h"
#include "game/world/StaticModels.h"
#include "models/char/CharMesh.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"

#include <kv/win32/MessageBox.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kTextureFolder = 2;
constexpr int kSoundFolder = 4;
constexpr int kMapsFolder = 5;
constexpr int kStaticMeshFolder = 6;
constexpr int kMapFileGroup = 5;
constexpr int kStandardMeshGroup = 6;

// Carries the current object from one line to the next, since transform lines do not say which
// object they mean. Standard and tree objects are tracked separately, so a line of one kind never
// moves an object of the other. The pointers do not own anything.
struct ObjectState {
    CStandardMeshObject* pStandard = nullptr;
    CTreeMeshObject* pTree = nullptr;
    bool bFailed = false;  // a model could not be used: the rest of the file is not read
};

// Writes nMode only when it returns true; callers test the result before relying on the value.
bool HasSessionMode(int& nMode) {
    if (g_pClientSession == nullptr) return false;
    nMode = g_pClientSession->room.mode;
    return true;
}

// Once the flag is set, the handlers ignore every later line and ReadObject returns -1. The return
// type is void so that handlers can leave with a single return statement.
void FailWithBox(ObjectState& state, const char* szPath, const char* szCaption) {
    MessageBoxA(nullptr, szPath, szCaption, MB_OK);
    state.bFailed = true;
}

void OnStandardName(ObjectState& state, const MapLine& line) {
    if (state.bFailed) return;
    char szName[kMapFieldSize] = {};
    // Drops a line whose word is present but could not be taken into the buffer. A line without
    // any word passes this test and goes on.
    if (!line.Word(szName) && line.HasWord()) return;
    int nMode = 0;
    // Tested on the name in the file, before any model is read.
    if (HasSessionMode(nMode) && nMode != 4 && std::strstr(szName, "SkynetCtrl") != nullptr) {
        // With both pointers null, the transform lines that belong to the skipped object find no
        // target and have no effect, instead of moving the object placed before it.
        state.pStandard = nullptr;
        state.pTree = nullptr;
        return;
    }
    // Each model file is read once per name; further objects with that name share the mesh.
    CStandardMesh* pMesh = FindStandardMesh(szName);
    if (pMesh == nullptr) {
        char szPath[256];
        std::snprintf(szPath, sizeof szPath, "StandardMesh\\%s.smf", szName);
        LoadingLog("Read  %s File start", szPath);
        SetCurrentDataFolder(kStaticMeshFolder);
        DataFilePtr pFile = OpenMapDataFile(szPath);
        if (!pFile) return FailWithBox(state, szPath, "ReadObject");
        if (!g_FileCodeTable.CheckFile(kStandardMeshGroup, 0, szPath, szPath))
            return FailWithBox(state, szPath, "ReadObject :: CheckFile");
        auto pNew = std::make_unique<CStandardMesh>();
        // The model comes from the stream that is already open, so the current folder can point at
        // the textures while Load runs.
        SetCurrentDataFolder(kTextureFolder);
        if (pNew->Load(pFile->m_pStream, GetGameRenderer(), g_pTextureManager, 0) < 0)
            LoadingLog("%s does not load", szPath);
        SetCurrentDataFolder(kStaticMeshFolder);
        pFile.reset();
        // Ownership passes from the unique_ptr to the global list, and the object placed below
        // refers to the mesh by plain pointer.
        g_StandardMeshes.push_back(pNew.release());
        pMesh = g_StandardMeshes.back();
        LoadingLog("Read  %s File end", szPath);
    }
    // Placed with a default transform; the Position, Rotate and Scale lines that follow fill it
    // in.
    state.pStandard = PlaceStandardMeshObject(pMesh, CTransform());
}

void OnTreeName(ObjectState& state, const MapLine& line) {
    if (state.bFailed) return;
    char szName[kMapFieldSize] = {};
    if (!line.Word(szName) && line.HasWord()) return;
    CTreeMesh* pMesh = FindTreeMesh(szName);
    if (pMesh == nullptr) {
        char szPath[256];
        std::snprintf(szPath, sizeof szPath, "TreeMesh\\%s.tmf", szName);
        LoadingLog("Read  %s File start", szPath);
        SetCurrentDataFolder(kStaticMeshFolder);
        DataFilePtr pFile = OpenMapDataFile(szPath);
        if (!pFile) return FailWithBox(state, szPath, "ReadObject");
        auto pNew = std::make_unique<CTreeMesh>();
        SetCurrentDataFolder(kTextureFolder);
        if (pNew->Load(pFile->m_pStream, GetGameRenderer(), g_pTextureManager, 0) < 0)
            LoadingLog("%s does not load", szPath);
        SetCurrentDataFolder(kStaticMeshFolder);
        pFile.reset();
        g_TreeMeshes.push_back(pNew.release());
        pMesh = g_TreeMeshes.back();
        LoadingLog("Read  %s File end", szPath);
    }
    // Held by the unique_ptr until its size is known, so an object that is too large is freed on
    // return and never enters the list. Its mesh stays loaded for later use.
    auto pObject = std::make_unique<CTreeMeshObject>(pMesh);
    int nVertices = 0;
    int nIndices = 0;
    (void)pObject->GetGeometrySize(&nVertices, &nIndices);
    if (nVertices > kMaxStaticObjectVertices) {
        LoadingLog("%s: %d vertices are more than one object may have, not placed", szName, nVertices);
        // Makes the following transform lines for this tree do nothing.
        state.pTree = nullptr;
        return;
    }
    g_TreeMeshObjects.push_back(pObject.release());
    state.pTree = g_TreeMeshObjects.back();
}

// The setter is a template argument, so each instantiation is an ordinary function whose address
// fits the key table, and one body serves position, rotation and scale.
template <void (MapLine::*Set)(CTransform&) const>
void OnStandardTransform(ObjectState& state, const MapLine& line) {
    if (!state.bFailed && state.pStandard) (line.*Set)(state.pStandard->m_Transform);
}
template <void (MapLine::*Set)(CTransform&) const>
void OnTreeTransform(ObjectState& state, const MapLine& line) {
    if (!state.bFailed && state.pTree) (line.*Set)(state.pTree->m_Transform);
}

// A name line has to precede its transform lines: after Name A, Position, Name B, Position, the
// second position goes to B. A transform that comes before any name of its kind is ignored.
constexpr MapKey<ObjectState> kObjectKeys[] = {
    {"StandardMesh.Name", &OnStandardName},
    {"TreeMesh.Name", &OnTreeName},
    {"StandardMesh.Position", &OnStandardTransform<&MapLine::Position>},
    {"StandardMesh.Rotate", &OnStandardTransform<&MapLine::Rotation>},
    {"StandardMesh.Scale", &OnStandardTransform<&MapLine::Scale>},
    {"TreeMesh.Position", &OnTreeTransform<&MapLine::Position>},
    {"TreeMesh.Rotate", &OnTreeTransform<&MapLine::Rotation>},
    {"TreeMesh.Scale", &OnTreeTransform<&MapLine::Scale>},
};

// The search is case-sensitive and matches anywhere in the name: "bomb" is found in "old_bomb1"
// but not in "Bomb1". An object without a mesh never matches.
bool NameContains(const CStandardMeshObject* pObject, const char* szText) {
    return pObject->m_pStandardMesh != nullptr &&
           std::strstr(pObject->m_pStandardMesh->m_szName, szText) != nullptr;
}

// Fills g_ControlDevice from an object whose model has a "Bone_ray" helper. The break leaves only
// the helper loop, so with several such objects the last one in the list determines the values;
// with none, the device is left unchanged.
void FindControlDevice() {
    for (const CStandardMeshObject* pObject : g_StandardMeshObjects) {
        if (!NameContains(pObject, "SkynetCtrl")) continue;
        for (const auto& pHelper : pObject->m_pStandardMesh->m_Helpers) {
            if (!pHelper || strcasecmp(pHelper->m_szName, "Bone_ray") != 0) continue;
            const CVector3& p = pObject->m_Transform.position;
            g_ControlDevice.position[0] = p.x;
            g_ControlDevice.position[1] = p.y;
            g_ControlDevice.position[2] = p.z;
            g_ControlDevice.state[0] = 0;
            g_ControlDevice.state[1] = 0;
            // Row 3 of the helper matrix is its translation, a point in the model's own space. The
            // object's world matrix then turns it into the point in the level.
            const CVector3 vPoint(pHelper->m_Matrix.m[3][0], pHelper->m_Matrix.m[3][1],
                                  pHelper->m_Matrix.m[3][2]);
            const CVector4 vRay = pObject->m_Transform.world.Transform(vPoint);
            g_ControlDevice.rayPoint[0] = vRay.x;
            g_ControlDevice.rayPoint[1] = vRay.y;
            g_ControlDevice.rayPoint[2] = vRay.z;
            break;
        }
    }
}

// Creates one site for each placed object whose model name contains "bomb". It appends without
// clearing the list, so a repeated call would add the same sites again.
void AddBombSites() {
    for (const CStandardMeshObject* pObject : g_StandardMeshObjects) {
        if (!NameContains(pObject, "bomb")) continue;
        auto* pSite = new BombSite();
        pSite->x = pObject->m_Transform.position.x;
        pSite->y = pObject->m_Transform.position.y;
        pSite->z = pObject->m_Transform.position.z;
        SoundDesc desc;
        desc.m_fPitch = 1.0f;
        desc.m_fVolume = 1.0f;
        desc.m_fDistance = 10.0f;
        desc.m_fRadius = 1000.0f;
        desc.m_nLoop = 1;
        std::snprintf(desc.m_szName, sizeof desc.m_szName, "%s", "Common\\Effect\\KV_beep.wav");
        desc.m_nFolder = kSoundFolder;
        // The site is added even when there is no sound manager or the sound data cannot be
        // loaded; only the emitter is then left out.
        if (g_pSoundManager != nullptr && LoadSoundData(&desc) != nullptr)
            pSite->pBeep = g_pSoundManager->CreateEmitter(desc, pObject->m_Transform.position, false);
        g_BombSites.push_back(pSite);
    }
}

void Replace(CCharMesh* pMesh, const char* szText, char cLetter) {
    if (pMesh != nullptr) (void)ReplaceTextureLetter(pMesh, szText, cLetter);
}

// LoadTextures runs with whatever data folder is current, so callers switch to the texture folder
// first.
void ReloadTextures(CCharMesh* pMesh) {
    if (pMesh != nullptr) (void)pMesh->LoadTextures(GetGameRenderer(), g_pCharTextureManager);
}

// Variant A: the team letters of the usual skins.
void SkinLettersA() {
    Replace(g_pThirdPersonMesh[0], "_p", 'b');
    Replace(g_pThirdPersonMesh[1], "_p", 'g');
    Replace(g_pFirstPersonMesh[0], "_D", 'Y');
    Replace(g_pFirstPersonMesh[1], "_D", 'G');
    SetCurrentDataFolder(kTextureFolder);
    ReloadTextures(g_pThirdPersonMesh[1]);
}

// Variant B: the demolition skins.
void SkinLettersB() {
    // The pairs mirror variant A: where A searches for "_p" and sets 'b', this searches for "_b"
    // and sets 'p', and likewise for the other three meshes.
    Replace(g_pThirdPersonMesh[0], "_b", 'p');
    Replace(g_pThirdPersonMesh[1], "_g", 'p');
    Replace(g_pFirstPersonMesh[0], "_Y", 'D');
    Replace(g_pFirstPersonMesh[1], "_G", 'D');
    SetCurrentDataFolder(kTextureFolder);
    for (int nTeam = 0; nTeam < 2; ++nTeam) {
        ReloadTextures(g_pFirstPersonMesh[nTeam]);
        ReloadTextures(g_pThirdPersonMesh[nTeam]);
    }
}

// The offline training room has the level's bomb sites whatever the channel, so that a charge can
// be planted there as in a bomb round.
bool IsTrainingRoom() {
    return g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
}

// Bomb sites and skins are decided separately. Sites need channel type 1 with room mode 0, or the
// training room. For skins, any other channel type takes variant A, while type 1 follows the room
// mode: 0 gives A, 1 gives B, and another mode or no session leaves the letters alone.
void BombSitesAndSkins() {
    int nMode = 0;
    const bool bBombRound = g_ChannelType == 1 && HasSessionMode(nMode) && nMode == 0;
    if (bBombRound || IsTrainingRoom()) AddBombSites();
    if (g_ChannelType != 1) return SkinLettersA();
    if (!HasSessionMode(nMode)) return;
    if (nMode == 0) {
        SkinLettersA();
    } else if (nMode == 1) {
        SkinLettersB();
    }
}

void LoadLightMaps() {
    // Done before the early return, so the maps folder is current even when light maps are
    // switched off.
    SetCurrentDataFolder(kMapsFolder);
    if (g_Option.m_nEnableLightmap == 0 || g_pTextureManager == nullptr) return;
    char szFolder[300];
    std::snprintf(szFolder, sizeof szFolder, "%s\\ObjectLightMap", g_szLevelName);
    for (CStandardMeshObject* pObject : g_StandardMeshObjects) {
        const char* szModel = pObject->m_pStandardMesh != nullptr ? pObject->m_pStandardMesh->m_szName : "";
        // The light map is found by model name and truncated world position: a model "House" at x
        // 12.7 and z -3.9 looks for House_12_-3. Moving an object across a whole unit therefore
        // changes the file it needs, and equal models within the same unit share one.
        const int nX = static_cast<int>(pObject->m_Transform.world.m[3][0]);
        const int nZ = static_cast<int>(pObject->m_Transform.world.m[3][2]);
        int nIndex = -1;
        // The dds file is tried only when the tga could not be loaded. If both fail, the index
        // stays negative and the object gets no light map.
        for (const char* szExtension : {"tga", "dds"}) {
            char szName[512];
            std::snprintf(szName, sizeof szName, "%s\\%s_%d_%d.%s", szFolder, szModel, nX, nZ, szExtension);
            LoadingLog("Read  %s File", szName);
            nIndex = g_pTextureManager->LoadTextureEx(GetGameRenderer(), szName, -1, -1, 0, -1, D3DFMT_DXT1,
                                                      D3DPOOL_MANAGED, -1, -1);
            if (nIndex >= 0) break;
        }
        pObject->m_pLightMap = nIndex >= 0 ? g_pTextureManager->GetTexture(nIndex) : nullptr;
    }
}

// Works in two passes: the first adds up the sizes of all objects so that the buffers can be
// created once at full size, the second lights each object and writes it behind the previous one.
// Objects must not be added or removed between the passes, or the totals no longer fit.
void BuildSharedGeometry() {
    int nVertexTotal = 0;
    int nIndexTotal = 0;
    for (CStandardMeshObject* pObject : g_StandardMeshObjects) {
        int nVertices = 0;
        int nIndices = 0;
        (void)pObject->GetGeometrySize(&nVertices, &nIndices);
        nVertexTotal += nVertices;
        nIndexTotal += nIndices;
    }
    for (CTreeMeshObject* pObject : g_TreeMeshObjects) {
        int nVertices = 0;
        int nIndices = 0;
        (void)pObject->GetGeometrySize(&nVertices, &nIndices);
        nVertexTotal += nVertices;
        nIndexTotal += nIndices;
    }
    // Averages the three colour channels into one brightness and raises it by 1.35: a light of
    // (0.5, 0.5, 0.5) gives 0.675. The global ambient colour then tints it, so the light's own hue
    // is lost and only its strength counts.
    const float fAmbient = (g_vAmbient.x + g_vAmbient.y + g_vAmbient.z) * 0.33333334f * 1.35f;
    const float fDiffuse = (g_vDiffuse.x + g_vDiffuse.y + g_vDiffuse.z) * 0.33333334f * 1.35f;
    const CVector3 vAmbient(g_vGlobalAmbient.x * fAmbient, g_vGlobalAmbient.y * fAmbient,
                            g_vGlobalAmbient.z * fAmbient);
    const CVector3 vDiffuse(g_vGlobalAmbient.x * fDiffuse, g_vGlobalAmbient.y * fDiffuse,
                            g_vGlobalAmbient.z * fDiffuse);
    // A level without static objects creates no renderer here, so g_pStaticObjectRenderer keeps
    // the value it had.
    if (g_StandardMeshObjects.empty() && g_TreeMeshObjects.empty()) return;

    g_pStaticObjectRenderer = new CStaticObjectRenderer();
    (void)g_pStaticObjectRenderer->Create(GetGameRenderer(), kStaticVertexFormat, sizeof(StaticVertex),
                                          nVertexTotal, 2, nIndexTotal);
    BYTE* pVertexBytes = nullptr;
    BYTE* pIndexBytes = nullptr;
    // Any result other than 0 means there is no memory to fill. The renderer object remains in the
    // global pointer, but no object is written into it.
    if (g_pStaticObjectRenderer->Lock(&pVertexBytes, &pIndexBytes) != 0) {
        LoadingLog("DataLoad::ReadObject: the shared static buffers cannot be locked");
        return;
    }
    auto* pVertices = reinterpret_cast<StaticVertex*>(pVertexBytes);
    // Indices are 16 bits wide, which limits how many vertices a single index can reach.
    auto* pIndices = reinterpret_cast<std::uint16_t*>(pIndexBytes);
    int nBaseVertex = 0;
    int nStartIndex = 0;
    int nObject = 0;
    for (CStandardMeshObject* pObject : g_StandardMeshObjects) {
        (void)pObject->CalcLighting(&g_vLightDirection, &vAmbient, &vDiffuse, &g_vSpecular);
        // nObject advances for every object, filled or not, so the number matches the position in
        // g_StandardMeshObjects.
        if (pObject->FillBuffers(nBaseVertex, pVertices, nStartIndex, pIndices, g_pStaticObjectRenderer,
                                 nObject++) > 0) {
            // The offsets move only after a successful fill. An object with 100 vertices and 150
            // indices puts the next at 100 and 150; one that wrote nothing leaves its place to the
            // next object.
            nBaseVertex += pObject->m_nVertexCount;
            nStartIndex += pObject->m_nIndexCount;
        }
    }
    for (CTreeMeshObject* pObject : g_TreeMeshObjects) {
        (void)pObject->CalcLighting(&g_vLightDirection, &vAmbient, &vDiffuse, &g_vSpecular);
        if (pObject->FillBuffers(nBaseVertex, pVertices, nStartIndex, pIndices, g_pStaticObjectRenderer) >
            0) {
            // A tree has a solid part and a pass part, and both occupy the shared buffers, so both
            // counts are added.
            nBaseVertex += pObject->m_nSolidVertexCount + pObject->m_nPassVertexCount;
            nStartIndex += pObject->m_nSolidIndexCount + pObject->m_nPassIndexCount;
        }
    }
    (void)g_pStaticObjectRenderer->Unlock();
    LoadingLogTo(kLoadingLogGame, "DataLoad::ReadObject End");
}

}  // namespace

// Requires that all objects are placed with their final transforms, because helper points, site
// positions, light map names and the shared geometry are all taken from them. The control device
// is looked up only in room mode 4, the one session mode in which OnStandardName keeps its model.
int16_t PrepareStaticObjects() {
    int nMode = 0;
    if (HasSessionMode(nMode) && nMode == 4) FindControlDevice();
    BombSitesAndSkins();
    LoadLightMaps();
    BuildSharedGeometry();
    SetCurrentDataFolder(kMapsFolder);
    return 1;
}

// Returns -1 when the path, the file or its check fails, or when a handler marked the state as
// failed. In the last case, objects placed before the failure remain in the global lists, and none
// of the preparation steps run.
int16_t ReadObject() {
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, "StaticObject.dat")) return -1;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return -1;
    // Checked before the first line is read, so a file that is refused places no objects.
    if (!g_FileCodeTable.CheckFile(kMapFileGroup, 0, szPath, szPath)) return -1;
    SetCurrentDataFolder(kStaticMeshFolder);
    ObjectState state;
    CDataFileLineSource source(pFile.get());
    ReadMapLines<ObjectState>(source, "StaticObject.dat", kObjectKeys, state);
    // The handlers leave the static mesh folder current, so the maps folder is restored here,
    // ahead of the failure return as well.
    SetCurrentDataFolder(kMapsFolder);
    pFile.reset();
    if (state.bFailed) return -1;
    return PrepareStaticObjects();
}
