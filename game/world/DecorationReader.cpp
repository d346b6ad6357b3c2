/*
 * Turns the decoration list of a map into CDecoration objects, and later computes how bright their
 * samples are. Lines go through the key table with one DecorationState: a name line is remembered,
 * a density line builds a kind from that name, and the keys after it adjust the kind built last.
 * Finished kinds pass to g_Decorations, which both public functions walk, so CalcDecorationColor
 * has work only after ReadDecoration. It also reads the terrain, the scene tree and the light
 * globals as they stand at the call.
 */
#include "game/world/DecorationReader.h"

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/loading/LoadingLog.h"
#include "game/loading/LoadingScreen.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelContainers.h"
#include "models/deco/Decoration.h"
#include "models/mesh/MeshNode.h"
#include "models/terrain/Terrain.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kTextureFolder = 2;

struct DecorationState {
    char szName[kMapFieldSize] = {};  // kept until the next Name line
    // Not owned: points at the entry CreateKind last added to g_Decorations, null until the first
    // one.
    CDecoration* pCurrent = nullptr;
};

// Builds the kind and appends it even when its mesh or bitmap cannot be loaded. The ambient colour
// is copied here, so a later change of g_vGlobalAmbient does not reach the kind through this code.
void CreateKind(DecorationState& s, int nDensity) {
    auto pDecoration = std::make_unique<CDecoration>(GetGameRenderer(), g_pTerrain, nDensity);
    pDecoration->colour[0] = g_vGlobalAmbient.x;
    pDecoration->colour[1] = g_vGlobalAmbient.y;
    pDecoration->colour[2] = g_vGlobalAmbient.z;
    // The 8 extra bytes hold the four-character extension behind the longest name.
    char szFile[kMapFieldSize + 8];
    std::snprintf(szFile, sizeof szFile, "%s.dmf", s.szName);
    if (DataFilePtr pFile = OpenMapDataFile(szFile)) {
        // The node is destroyed at the end of this block, so SetMesh must not keep the pointer.
        auto pNode = std::make_unique<CMeshNode>();
        if (pNode->Read(pFile->m_pStream)) (void)pDecoration->SetMesh(GetGameRenderer(), pNode.get());
    }
    std::snprintf(szFile, sizeof szFile, "%s.bmp", s.szName);
    (void)pDecoration->LoadDensityMap(g_pTerrain, szFile);
    g_Decorations.push_back(pDecoration.release());
    s.pCurrent = g_Decorations.back();
}

constexpr MapKey<DecorationState> kDecorationKeys[] = {
    {"Decoration.Name",
     [](DecorationState& s, const MapLine& line) {
         char szName[kMapFieldSize] = {};
         // Copied only after a successful read, so a line without a word leaves the previous name
         // in force.
         if (line.Word(szName)) std::memcpy(s.szName, szName, sizeof szName);
     }},
    {"Decoration.Density",
     [](DecorationState& s, const MapLine& line) {
         int nDensity = 0;
         if (!line.Int(nDensity)) return;
         // Every sample of every terrain cell keeps up to this many instance matrices.
         if (nDensity < 0 || nDensity > kMaxDecorationDensity) {
             LoadingLog("Deco.dat: density %d of %s is outside 0 to %d, no kind made", nDensity, s.szName,
                        kMaxDecorationDensity);
             return;
         }
         CreateKind(s, nDensity);
     }},
    {"Decoration.FarClip",
     [](DecorationState& s, const MapLine& line) {
         // Ignored while no kind exists; this holds for the keys below too.
         if (s.pCurrent) (void)line.Float(s.pCurrent->farClip);
     }},
    {"Decoration.MeshScale",
     [](DecorationState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->meshScale);
     }},
    {"Decoration.EnableAnimation",
     [](DecorationState& s, const MapLine& line) {
         int nValue = 0;
         if (s.pCurrent && line.Int(nValue)) s.pCurrent->SetEnableAnimation(nValue);
     }},
    {"Decoration.AnimationSpeed",
     [](DecorationState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->swaySpeed);
     }},
    {"Decoration.AnimationEnd",
     [](DecorationState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->swayLimit);
     }},
};

// The mean of the two triangle normals of the terrain quad, not renormalised; false outside.
bool QuadNormal(const CTerrain& terrain, int nRow, int nColumn, CVector3& vOut) {
    // Negative indices must be refused before the division, which truncates toward zero: -1 / 16
    // is 0 and would pass as the first patch.
    if (terrain.quadsZ <= 0 || terrain.quadsX <= 0 || nRow < 0 || nColumn < 0) return false;
    // The quotient picks the patch, the remainder the quad in it: with 16 quads a side, row 35 is
    // quad 3 of patch 2.
    const int pz = nRow / terrain.quadsZ;
    const int px = nColumn / terrain.quadsX;
    if (pz >= terrain.patchesZ || px >= terrain.patchesX) return false;
    const CTerrainPatch* pPatch = terrain.PatchAt(pz, px);
    if (pPatch == nullptr || !pPatch->planes) return false;
    const CPlane& a = pPatch->PlaneOf(nRow % terrain.quadsZ, nColumn % terrain.quadsX, 0);
    const CPlane& b = pPatch->PlaneOf(nRow % terrain.quadsZ, nColumn % terrain.quadsX, 1);
    // Two unit normals that differ average to less than unit length, so a folded quad gets a
    // little less light: (0, 1, 0) and (0.6, 0.8, 0) give (0.3, 0.9, 0), about 0.95 long.
    vOut = CVector3((a.a + b.a) * 0.5f, (a.b + b.b) * 0.5f, (a.c + b.c) * 0.5f);
    return true;
}

}  // namespace

int16_t ReadDecoration() {
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, "Deco.dat")) return 0;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return 0;
    DecorationState state;
    CDataFileLineSource source(pFile.get());
    ReadMapLines<DecorationState>(source, "Deco.dat", kDecorationKeys, state);
    pFile.reset();
    // Texture loading waits until the text file is done with, because it changes the current
    // folder. The loop covers the whole list, including kinds that were there before this call.
    SetCurrentDataFolder(kTextureFolder);
    for (CDecoration* pDecoration : g_Decorations)
        (void)pDecoration->LoadTextures(GetGameRenderer(), g_pTextureManager);
    return 1;
}

int16_t CalcDecorationColor() {
    if (g_Decorations.empty()) return 0;
    const float fAmbient = (g_vAmbient.x + g_vAmbient.y + g_vAmbient.z) * 0.33333334f;
    const float fDiffuseSum = g_vDiffuse.x + g_vDiffuse.y + g_vDiffuse.z;
    const CVector3 L = g_vLightDirection;
    for (CDecoration* pDecoration : g_Decorations) {
        if (!pDecoration->cellGroups) continue;
        const int nGroups = pDecoration->cellRows * pDecoration->cellColumns;
        for (int g = 0; g < nGroups; ++g) {
            DecorationCellGroup& group = pDecoration->cellGroups[g];
            if (!group.samples) continue;
            for (int k = 0; k < kDecorationSamplesPerCell; ++k) {
                DecorationSample& sample = group.samples[k];
                const CVector3& P = sample.position;
                bool bHit = false;
                if (g_pSceneTree != nullptr) {
                    // The ray runs from 2000 units out along the light direction to a point 0.5
                    // above the sample, so that it stops short of the ground the sample stands on.
                    g_pSceneTree->RayTrace(
                        CVector3(P.x + L.x * 2000.0f, P.y + L.y * 2000.0f, P.z + L.z * 2000.0f),
                        CVector3(P.x, P.y + 0.5f, P.z), CSceneHirerachyTree::kRayTriangle);
                    // The result lives in the tree and must be read before the next RayTrace.
                    // Without a tree nothing casts a shadow.
                    bHit = g_pSceneTree->m_bHit;
                }
                CVector3 n;
                // A sample whose quad has no normal is treated like a shadowed one.
                if (bHit || g_pTerrain == nullptr || !QuadNormal(*g_pTerrain, sample.row, sample.column, n)) {
                    sample.brightness = fAmbient;
                    continue;
                }
                float d = n.Dot(L);
                // A quad facing away from the light gets the ambient value, not less.
                if (d < 0.0f) d = 0.0f;
                // With a diffuse colour of 0.8 in each channel (sum 2.4), d = 0.5 and ambient 0.3,
                // this is 0.5 * 0.85 * 2.4 / 3 + 0.3 = 0.64. The result is not capped at 1 here.
                sample.brightness = d * 0.85f * fDiffuseSum * 0.33333334f + fAmbient;
            }
        }
    }
    return 1;
}
