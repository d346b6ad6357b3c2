#pragma once
// The groups of rows that BuildContentTree joins, one file each, so that every format's rows sit
// beside the code that makes them.
#include "tools/kvcontent/ContentTree.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvcontent {

// The bytes a writer made, as a row's contents.
inline std::string ToString(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// version.cfg at the root (the only row outside the data folders).
void AddVersionRows(std::vector<CContentRow>& rows);
// System\Engine.ini and System\Serverlist.list.
void AddSettingsRows(std::vector<CContentRow>& rows);
// Data\Dodum13.fnt, Dodum13_b.fnt, HYHeadLineM13.fnt and MS PGothic13.fnt: the interface fonts.
void AddFontRows(std::vector<CContentRow>& rows);
// Data\textdata_eng.lua, textdata_kor.lua, texturedata_eng.lua, texturedata_kor.lua.
void AddTableRows(std::vector<CContentRow>& rows);
// The textures below Texture, packed and loose.
void AddTextureRows(std::vector<CContentRow>& rows);
// Sound\sound.fpk and Data\extra.fpk: the sound lists and their waves.
void AddSoundRows(std::vector<CContentRow>& rows);
// Data\CAR_Demo.phy and Data\NACA 0012 (symmetrical).afl.
void AddPhysicsRows(std::vector<CContentRow>& rows);
// Data\FIXED_DemoGun.phy, MOTORCYCLE_DemoBike.phy and TANK_DemoTank.phy, the tank's track models
// (StaticMesh\Vehicle\Tank_DemoTank_Track_L.pkf and _R.pkf) and their texture.
void AddGroundUnitRows(std::vector<CContentRow>& rows);
// StaticMesh\Effect: the three demo exports, one of them packed.
void AddModelRows(std::vector<CContentRow>& rows);
// Data\items.bin, weapondata.bin and branch.bin, enciphered with the data-table key.
void AddItemTableRows(std::vector<CContentRow>& rows);
// Data\Unifilterword and Data\FileCodes.bin, which lists it, Data\CAR_Demo.phy (and the stone's
// physics file when the tree holds it) in group 7, the demo standard meshes in group 6 and the
// demo map's checked files in group 5. Called after the demo map's rows.
void AddFileCodeRows(std::vector<CContentRow>& rows);

// Animation\3rd_motion.chf, 1st_motion01.chf and 3rd_motion.cvf, and their textures loose in
// Texture with their team variants.
void AddCharacterRows(std::vector<CContentRow>& rows);

// StaticMesh\StandardMesh, TreeMesh and SkyBox: the demo's standard meshes (the crate packed),
// the pine, the demo map's sky box, and their textures loose in Texture.
void AddStaticMeshRows(std::vector<CContentRow>& rows);
// The bytes of a demo standard mesh by its model name ("kv_crate", ...); empty for another name.
std::string WriteDemoStandardMesh(const char* szModel);
// The model names of the demo standard meshes, as the level loader passes them.
std::vector<std::string> DemoStandardMeshNames();
// The demo map: the first of the map list, whose name also names its sky box.
constexpr const char* kDemoMapName = "Montana";
// The same ground under the name of the map list's first small map (kind 3), the one a room of the
// bomb channel opens with: so the demo installation holds a map a bomb round can be played on.
constexpr const char* kDemoBombMapName = "MARIEN";
// The names the demo map is installed under, kDemoMapName first.
std::vector<std::string> DemoMapNames();

// Maps\kv_ground: the flat walk and physics test ground's heights, material map and property map,
// loose, for a grid of kTestGround* (the scenes give the grid, as a map's "Init.dat" would).
void AddTestGroundRows(std::vector<CContentRow>& rows);
constexpr int kTestGroundPatches = 8;  // patches along each side
constexpr int kTestGroundQuads = 32;   // quads along each side of a patch
constexpr float kTestGroundQuadSize = 16.0f;
// The ground (4096 units square) is flat at height 0 but for three additions from z = 1600, which
// the flat scenes leave alone: a ramp of kTestGroundRampDegrees rising along +x from x = 32 to 256
// and falling again to 480, over z from 1600 to 1984; a basin whose floor lies at -150 over x from
// 576 to 1216 and z from 1600 to 3520 (below the regression scene's water at -50: some 29 by 86
// metres of water, room for a boat to reach its top speed and turn); and one slippery quad
// (property bit 4, 0x10) from (1280, 1792) to (1296, 1808). Every other quad's property is 0. The
// strip from x = 1792 eastwards is clear ground the whole length of the ground, a runway.
constexpr float kTestGroundRampDegrees = 10.0f;
constexpr float kTestGroundRampStart = 32.0f;
constexpr float kTestGroundRampTop = 256.0f;
constexpr float kTestGroundRampEnd = 480.0f;
constexpr float kTestGroundAdditionsZ[2] = {1600.0f, 1984.0f};
constexpr float kTestGroundBasinX[2] = {576.0f, 1216.0f};
constexpr float kTestGroundBasinZ[2] = {1600.0f, 3520.0f};
constexpr float kTestGroundBasinFloor = -150.0f;
constexpr int kTestGroundSlipperyQuad[2] = {80, 112};  // quad x, quad z
constexpr std::int32_t kTestGroundSlipperyBit = 0x10;
// The height of the ground at (x, z), and the property code of quad (qx, qz).
[[nodiscard]] float TestGroundHeight(float x, float z);
[[nodiscard]] std::int32_t TestGroundProperty(int qx, int qz);

// Maps\Montana: the demo map's ten description files (loose), its terrain files and textures, and
// in packs of their own the level's glow and scope textures (Texture\kv_level.fpk) and the bomb
// beep (Sound\kv_beep.fpk). Called after every other row, since the stone spawn is listed only
// when the tree holds its physics file.
void AddDemoMapRows(std::vector<CContentRow>& rows);
constexpr int kDemoMapQuads = 16;  // one patch of 16 x 16 quads
constexpr float kDemoMapQuadSize = 64.0f;
// The map's water lies at kDemoMapWaterHeight, just below the flat middle at 0; it shows in a
// basin on the camera's side of the crate: the grid points (384, 512) and (448, 512) lie
// kDemoMapBasinDepth deep, and the ground rises to 0 one quad away from them.
constexpr float kDemoMapWaterHeight = -2.0f;
constexpr float kDemoMapBasinCentre[2] = {416.0f, 512.0f};
constexpr float kDemoMapBasinDepth = 40.0f;
// The height the demo map's height file holds at (x, z).
[[nodiscard]] float DemoMapHeight(float x, float z);
// The map's one cable hangs between the tops of two posts ("kv_pole") on the western hills, at
// these (x, z), clear of the spawns' ways; it sags kDemoCableWeight x its length into its curve.
constexpr float kDemoCablePoles[2][2] = {{320.0f, 320.0f}, {320.0f, 704.0f}};
constexpr float kDemoCableWeight = 0.05f;
constexpr const char* kFragmentPhysicsFile = "Fragment_Stone.phy";
// The description files in reading order, and those the level loader checks (file-code group 5).
std::vector<std::string> DemoMapFiles();
std::vector<std::string> DemoMapCheckedFiles();
// The text of one description file ("Init.dat", ...); empty for another name.
std::string DemoMapFileText(const char* szFile, bool bFragmentSpawn);
// Whether the rows hold Data\Fragment_Stone.phy, which the stone spawn needs.
bool DemoMapHasFragmentSpawn(const std::vector<CContentRow>& rows);
// A larger map for measuring the level load, never part of the installation: the demo map laid out
// nCols x nRows times side by side under the name map (its terrain a patch a tile, each tile with
// the demo's placed objects, vehicle spawns, lights, occlusion boxes and cables moved onto it; the
// control points, player spawns, decoration and sounds as the demo's), with its textures and a sky
// box of its name. ScaledDemoMapFileText gives one of its description files, as the file-code
// table lists them.
void AddScaledDemoMapRows(std::vector<CContentRow>& rows, const std::string& map, int nCols, int nRows,
                          bool bFragmentSpawn);
std::string ScaledDemoMapFileText(const char* szFile, int nCols, int nRows, bool bFragmentSpawn);

// A texture row in the pack szPack of the Texture folder (entry szName, "Sprite\x.dds") whose bytes
// make() draws, with the sprite-picture writer (formats/SpritePictureWriter.h).
void AddPackedPicture(std::vector<CContentRow>& rows, const char* szName, const char* szPack,
                      std::function<std::string()> make);
// Texture\sprite.fpk: the particle effects' pictures, first "Sprite\smk.dds".
void AddSpriteRows(std::vector<CContentRow>& rows);
// The guns' pictures in Texture\sprite.fpk: the muzzle flashes' star discs and side streaks, the
// cannon's grey puffs and its flash.
void AddGunSpriteRows(std::vector<CContentRow>& rows);
// The explosions' and fires' pictures in Texture\sprite.fpk: fire balls, black and grey smoke, dirt,
// stone chips, the flash, the jets' and sparks' streaks, the fire ring and the licking flames.
void AddExplosionSpriteRows(std::vector<CContentRow>& rows);
// A translucent billowing smoke puff in the tint (0xRRGGBB), drawn from the seed.
std::string WriteFractalSmokePicture(std::uint32_t dwTint, std::uint32_t nSeed);
// The bullet impacts', the blood's and the vehicles' and water's pictures in Texture\sprite.fpk.
void AddImpactWaterSpriteRows(std::vector<CContentRow>& rows);
// The rain sheets, the splash and screen-drop atlases and the sun flare in Texture\sprite.fpk.
void AddRainFlareSpriteRows(std::vector<CContentRow>& rows);
constexpr const char* kSpritePack = "sprite.fpk";
// Texture\decal.fpk: the 24 decal pictures, "Decal\Blood01.dds" to "Decal\c_dirt_b.dds".
void AddDecalRows(std::vector<CContentRow>& rows);
constexpr const char* kDecalPack = "decal.fpk";

// The lines of Data\Unifilterword, its title line first.
std::vector<std::u16string> WordListLines();
// Data\Shader: the shader texts, loose.
void AddShaderRows(std::vector<CContentRow>& rows);
// Data\textdataW_Jpn.txt: the Japanese text table as UTF-16 script text.
void AddJapaneseRows(std::vector<CContentRow>& rows);
// The demo car's part meshes, the rotor export, the flags and their textures.
void AddVehiclePartRows(std::vector<CContentRow>& rows);
// Data\Explosion_<vehicle>.phy for every demo vehicle, Data\Fragment_Stone.phy and
// Data\RAG_KV_TWIST.phy with the wrecks' and the stone's part meshes.
void AddTransientUnitRows(std::vector<CContentRow>& rows);
// Those physics files' names with their makers (the file-code table lists them).
std::vector<std::pair<std::string, std::function<bool(std::string&)>>> TransientPhysicsFiles();
// The demo aeroplane, helicopter and boat: physics files, part meshes and info models.
void AddAirWaterUnitRows(std::vector<CContentRow>& rows);

// Texture\Water, loose: "ocean\ocean_h1.tga" to "ocean_h30.tga" (a height map that tiles in space and
// from the last frame to the first, in alpha and grey), "water_normal.tga" (the ripple normals of
// the same field, 0.5 + 0.5 n per channel, z in blue) and "water.dds".
void AddWaterRows(std::vector<CContentRow>& rows);
constexpr int kWaterFrameCount = 30;
constexpr int kWaterHeightMapSide = 32;
constexpr int kWaterNormalMapSide = 64;
// The pixels of height frame nFrame (0 to 29) and of the normal map, 0xAARRGGBB, top row first;
// the file name of a height frame under Texture.
std::vector<std::uint32_t> WaterHeightFramePixels(int nFrame);
std::vector<std::uint32_t> WaterNormalPixels();
std::string WaterHeightFrameName(int nFrame);

// The texture ids the texture tables assign, with the file each names (relative to Texture).
struct CTextureId {
    std::string strId;
    std::string strName;
    std::string strKoreanName = {};  // the Korean table's file when it names another; empty: the same
};
std::vector<CTextureId> TextureIds();

}  // namespace kvcontent
