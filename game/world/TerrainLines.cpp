// The key table of "Init.dat": the reader's own values and the level's environment values.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/world/LevelContainers.h"
#include "game/world/TerrainReader.h"
#include "models/renderstate/SharedRenderStates.h"

#include <strings.h>
#include <array>
#include <cstring>

// Init.dat may replace this and the values below; a key absent from the file leaves the value
// already held.
std::int16_t g_bWaterEnable = 1;
float g_fWaterHeightRatio = 0.35f;
float g_fWaterStage1ScrollX = 0.1f;
float g_fWaterStage1ScrollY = -0.65f;
float g_fWaterStage2ScrollX = 0.1f;
float g_fWaterStage2ScrollY = -0.65f;
float g_fWaterTextureScale = 1.0f;
float g_fFogNear = 0.0f;
float g_fFogFar = 0.0f;

namespace {

// One bit for each required value, set when its line is read. IsComplete uses them to tell a value
// that was given from a default.
enum : unsigned {
    kSeenColPatch = 1u << 0,
    kSeenRowPatch = 1u << 1,
    kSeenCol = 1u << 2,
    kSeenRow = 1u << 3,
    kSeenPatchSize = 1u << 4,
    kSeenHeightScale = 1u << 5,
    kSeenFile = 1u << 6,
    kSeenMaterialMap = 1u << 7,
    kSeenPropertyMap = 1u << 8,
    // Nine bits, 0 to 8, make 511. A new required key needs its own bit and a higher shift here,
    // or IsComplete will not ask for it.
    kSeenAll = (1u << 9) - 1,
};

// Field and bit are template arguments, so one body serves the four grid counts. The bit is set
// only when the number parses; the range is tested later in IsComplete.
template <int TerrainDesc::*Field, unsigned Bit>
void OnGridValue(TerrainDesc& d, const MapLine& line) {
    if (line.Int(d.*Field)) d.nSeen |= Bit;
}

// Takes only fields of exactly kMapFieldSize characters; a word that Word refuses leaves the bit
// unset, and the terrain is then rejected as incomplete.
template <char (TerrainDesc::*Field)[kMapFieldSize], unsigned Bit>
void OnFileName(TerrainDesc& d, const MapLine& line) {
    if (line.Word(d.*Field)) d.nSeen |= Bit;
}

// Reads three numbers parted by blanks. The array starts with the vector's current values, so a
// component that is not read keeps its old value.
void BlankVector(const MapLine& line, CVector3& v) {
    float f[3] = {v.x, v.y, v.z};
    (void)line.Floats(' ', f, 3);
    v = CVector3(f[0], f[1], f[2]);
}

// The same for numbers parted by slashes, the form the water colours use.
void SlashVector(const MapLine& line, CVector3& v) {
    float f[3] = {v.x, v.y, v.z};
    (void)line.Floats('/', f, 3);
    v = CVector3(f[0], f[1], f[2]);
}

// For keys that belong to the file's format but have no effect here, so they stay listed in the
// table.
void Ignore(TerrainDesc&, const MapLine&) {}

// The target's address is a template argument, which works only for variables with static storage
// such as the globals above.
template <float* Global>
void OnGlobalFloat(TerrainDesc&, const MapLine& line) {
    (void)line.Float(*Global);
}

constexpr MapKey<TerrainDesc> kInitKeys[] = {
    {"Terrain.ColPatch", &OnGridValue<&TerrainDesc::colPatch, kSeenColPatch>},
    {"Terrain.RowPatch", &OnGridValue<&TerrainDesc::rowPatch, kSeenRowPatch>},
    {"Terrain.Col", &OnGridValue<&TerrainDesc::col, kSeenCol>},
    {"Terrain.Row", &OnGridValue<&TerrainDesc::row, kSeenRow>},
    {"Terrain.PatchSize",
     [](TerrainDesc& d, const MapLine& line) {
         // This line has to come after the four grid counts, because the area is worked out at
         // once. A row of 64, rowPatch 4 and patchSize 2 give a maximum x of 512.
         if (!line.Float(d.patchSize)) return;
         d.nSeen |= kSeenPatchSize;
         // The map's area from the grid values read so far; "Minimap.OffsetPos" may replace it.
         g_vMapMin = CVector3(0.0f, 0.0f, 0.0f);
         // Row values run along x and col values along z; the floats are multiplied, so large
         // counts cannot overflow an int.
         g_vMapMax = CVector3(static_cast<float>(d.row) * static_cast<float>(d.rowPatch) * d.patchSize, 0.0f,
                              static_cast<float>(d.col) * static_cast<float>(d.colPatch) * d.patchSize);
     }},
    {"Terrain.HeightScale",
     [](TerrainDesc& d, const MapLine& line) {
         if (line.Float(d.heightScale)) d.nSeen |= kSeenHeightScale;
     }},
    {"Terrain.DevideSector", &Ignore},
    {"Terrain.File", &OnFileName<&TerrainDesc::file, kSeenFile>},
    {"Terrain.MaterialMap", &OnFileName<&TerrainDesc::materialMap, kSeenMaterialMap>},
    {"Terrain.PropertyMap", &OnFileName<&TerrainDesc::propertyMap, kSeenPropertyMap>},
    {"Terrain.Repeat",
     [](TerrainDesc& d, const MapLine& line) {
         char szWord[kMapFieldSize] = {};
         // Letter case does not matter here: "true" also turns the repeat on. The key is optional
         // and has no seen bit.
         if (line.Word(szWord)) d.bRepeat = strcasecmp(szWord, "True") == 0;
     }},
    {"Camera.Position", &Ignore},
    {"Camera.LookAt",
     [](TerrainDesc&, const MapLine& line) {
         BlankVector(line, g_vCameraLookAt);
         if (g_pCamera != nullptr)
             g_pCamera->SetPosition(g_vCameraLookAt.x, g_vCameraLookAt.y, g_vCameraLookAt.z);
     }},
    {"Light.LightDirection",
     [](TerrainDesc&, const MapLine& line) {
         BlankVector(line, g_vLightDirection);
         SetLightDirection(&g_vLightDirection);
     }},
    {"Light.GlobalAmbient", [](TerrainDesc&, const MapLine& line) { BlankVector(line, g_vGlobalAmbient); }},
    {"Light.Ambient", [](TerrainDesc&, const MapLine& line) { BlankVector(line, g_vAmbient); }},
    {"Light.Diffuse", [](TerrainDesc&, const MapLine& line) { BlankVector(line, g_vDiffuse); }},
    {"Light.Specular", [](TerrainDesc&, const MapLine& line) { BlankVector(line, g_vSpecular); }},
    {"Shadow.ShadowAmbient", &Ignore},
    {"Shadow.ShadowCullY", &Ignore},
    {"Shadow.ShadowIntensity", &Ignore},
    {"Fog.NearDistance", &OnGlobalFloat<&g_fFogNear>},
    {"Fog.FarDistance", &OnGlobalFloat<&g_fFogFar>},
    {"Fog.Color", [](TerrainDesc&, const MapLine& line) { BlankVector(line, g_vFogColor); }},
    {"Water.Enable",
     [](TerrainDesc&, const MapLine& line) {
         char szWord[kMapFieldSize] = {};
         // Letter case matters here: only "True" gives 1, and any other word, "true" included,
         // gives 0.
         if (line.Word(szWord)) g_bWaterEnable = std::strcmp(szWord, "True") == 0 ? 1 : 0;
     }},
    {"Water.HeightRatio", &OnGlobalFloat<&g_fWaterHeightRatio>},
    {"Water.Stage1ScrollDirectionX", &OnGlobalFloat<&g_fWaterStage1ScrollX>},
    {"Water.Stage1ScrollDirectionY", &OnGlobalFloat<&g_fWaterStage1ScrollY>},
    {"Water.Stage2ScrollDirectionX", &OnGlobalFloat<&g_fWaterStage2ScrollX>},
    {"Water.Stage2ScrollDirectionY", &OnGlobalFloat<&g_fWaterStage2ScrollY>},
    {"Water.WaterTextureScale", &OnGlobalFloat<&g_fWaterTextureScale>},
    {"Water.ShallowColor",
     [](TerrainDesc&, const MapLine& line) { SlashVector(line, g_vWaterShallowColor); }},
    {"Water.DeepColor", [](TerrainDesc&, const MapLine& line) { SlashVector(line, g_vWaterDeepColor); }},
    {"Minimap.OffsetPos",
     [](TerrainDesc&, const MapLine& line) {
         // Minimum x, y, z come first, then maximum x, y, z, parted by slashes. As it starts from
         // the current area, the line should follow Terrain.PatchSize, which would otherwise
         // overwrite it.
         float f[6] = {g_vMapMin.x, g_vMapMin.y, g_vMapMin.z, g_vMapMax.x, g_vMapMax.y, g_vMapMax.z};
         (void)line.Floats('/', f, 6);
         g_vMapMin = CVector3(f[0], f[1], f[2]);
         g_vMapMax = CVector3(f[3], f[4], f[5]);
     }},
};

}  // namespace

bool TerrainDesc::IsComplete() const {
    // The bits prove that a value was read and the ranges that it can be used, since the counts
    // later size the terrain and its maps. A patch size that is not a number fails as well,
    // because its comparison with 0 is false.
    return (nSeen & kSeenAll) == kSeenAll && colPatch >= 1 && colPatch <= kMaxTerrainPatches &&
           rowPatch >= 1 && rowPatch <= kMaxTerrainPatches && col >= 1 && col <= kMaxTerrainQuads &&
           row >= 1 && row <= kMaxTerrainQuads && patchSize > 0.0f;
}

void ReadTerrainLines(IMapLineSource& source, TerrainDesc& desc) {
    ReadMapLines<TerrainDesc>(source, "Init.dat", kInitKeys, desc);
}
