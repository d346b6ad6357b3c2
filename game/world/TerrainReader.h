#pragma once
// "Init.dat": the map's ground and environment. The terrain grid with its height, material and
// property files, the camera's start, the level's light, fog and water values and the map's area
// on the minimap; then the terrain with its textures, the mirrored copies around it, the sky box,
// the environment cubes, the water, rain and flare, and the fog states. Loading thread, with the
// Maps folder current.
#include "game/leveldata/WaterValues.h"
#include "game/world/MapFileSyntax.h"

#include <atomic>
#include <cstdint>

class CRenderer;


// Grid limits checked before anything is made.
inline constexpr int kMaxTerrainPatches = 64;  // patches along a side
inline constexpr int kMaxTerrainQuads = 256;   // quads along a patch side

// The reader's own values of the file.
struct TerrainDesc {
    int colPatch = 0;  // patches along z
    int rowPatch = 0;  // patches along x
    int col = 0;       // quads along z of a patch
    int row = 0;       // quads along x of a patch
    float patchSize = 0.0f;
    float heightScale = 0.0f;
    char file[kMapFieldSize] = {};
    char materialMap[kMapFieldSize] = {};
    char propertyMap[kMapFieldSize] = {};
    bool bRepeat = false;
    unsigned nSeen = 0;  // which of the required values the file gave (bits)

    // The four grid values, PatchSize, HeightScale and the three file names were all given, and
    // the grid lies within the limits with a positive patch size.
    [[nodiscard]] bool IsComplete() const;
};

// 1; -1 when the file fails its file-code check (group 5), cannot be opened, lacks a required
// value or gives a grid outside the limits, or when the terrain cannot be made of it.
[[nodiscard]] int16_t ReadTerrain(const char* szMapName);

// Set by ReadTerrain: the level's fixed fog states (density 0, table mode none, vertex mode
// linear, range fog off, fog on) are due. Render states belong to the device's thread, so the
// main thread applies them with ApplyLevelFogStates once the level is handed over.
extern std::atomic<bool> g_bLevelFogStatesDue;
// Sets the fog states when they are due and clears the flag. Main thread.
void ApplyLevelFogStates(CRenderer* pRenderer);

// The key lines alone: the reader's values into desc, the environment values into their globals
// (tests and fuzzing; nothing is built).
void ReadTerrainLines(IMapLineSource& source, TerrainDesc& desc);

// The eight mirrored copies of g_pTerrain in g_pTerrainLinks and the links of the terrain's edge
// cells across the seams.
void CreateTerrainLinks();
