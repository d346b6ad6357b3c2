// The demo map "Montana", installed once more as "MARIEN" for the bomb channel's rooms: each with
// the ten description files, the terrain's raw files, the map's textures and its banner; and the
// level's shared glow and scope textures and the bomb beep in packs of their own. Models, the sky
// boxes, the decoration, the car and the item table are placed by their own writers.
#include <kv/testing/ImageWriter.h>
#include <kv/testing/WavWriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/BannerPictureWriter.h"
#include "tools/kvcontent/formats/MapFileWriter.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace kvcontent {
namespace {

using formats::MapFileLine;

// The map's rim: a bank kDemoMapRimQuads quads wide rising evenly to kDemoMapRimHeight above the
// hills on the map's edge. The copies of the ground drawn beyond the edge are scenery without
// collision, so without the bank a vehicle driven over the edge would fall through them. Its
// quads are slippery for wheels (property bit 0x10): a car driven on up the bank cannot climb it
// and slides back onto the flat on its wheels, where tyres that grip would carry it up the slope
// until it rolls over.
constexpr float kDemoMapRimHeight = 140.0f;
constexpr int kDemoMapRimQuads = 3;
constexpr std::int32_t kSlipperyForWheels = 0x10;
constexpr std::int32_t kDeadZone = 8;

const formats::TerrainGridDesc& DemoGrid() {
    static const formats::TerrainGridDesc grid{1, 1, kDemoMapQuads, kDemoMapQuads, kDemoMapQuadSize};
    return grid;
}

std::vector<MapFileLine> InitLines() {
    // The grid keys come before PatchSize, and OffsetPos after it: both depend on the order.
    return {{"", "Montana: the demo map, one patch of 16 x 16 quads of 64"},
            {"Terrain.ColPatch", "1"},
            {"Terrain.RowPatch", "1"},
            {"Terrain.Col", "16"},
            {"Terrain.Row", "16"},
            {"Terrain.PatchSize", "64"},
            {"Terrain.HeightScale", "100"},
            {"Terrain.DevideSector", "4"},
            {"Terrain.File", "height.raw"},
            {"Terrain.MaterialMap", "material.raw"},
            {"Terrain.PropertyMap", "property.raw"},
            {"Terrain.Repeat", "True"},
            {"Camera.Position", "512 400 -200"},
            // The client puts its camera on this point until the own soldier is in (the round's
            // first frames) and after a round: a soldier's eye height over the map's middle, between
            // the crate and the car. On the ground the eye would lie in the flat ground's plane, which
            // then does not show, and the water below would be cut by the near plane.
            {"Camera.LookAt", "512 36 512"},
            {"Light.LightDirection", "0.3 0.8 0.52"},
            // Half: the terrain, objects and decals double it in their colour stages, so 0.5 shows
            // their textures as they are (1 would double the grass to a glare).
            {"Light.GlobalAmbient", "0.5 0.5 0.5"},
            {"Light.Ambient", "0.4 0.4 0.4"},
            {"Light.Diffuse", "0.8 0.8 0.75"},
            {"Light.Specular", "0.2 0.2 0.2"},
            {"Shadow.ShadowAmbient", "0.5"},
            {"Fog.NearDistance", "2000"},
            {"Fog.FarDistance", "6000"},
            {"Fog.Color", "0.62 0.7 0.78"},
            // The water at (0.48 - 0.5) x 100 = -2, just below the flat ground: it shows in the basin.
            {"Water.Enable", "True"},
            {"Water.HeightRatio", "0.48"},
            {"Water.Stage1ScrollDirectionX", "0.03"},
            {"Water.Stage1ScrollDirectionY", "0.02"},
            {"Water.Stage2ScrollDirectionX", "-0.02"},
            {"Water.Stage2ScrollDirectionY", "0.01"},
            {"Water.WaterTextureScale", "4"},
            {"Water.ShallowColor", "0.25/0.5/0.55"},
            {"Water.DeepColor", "0/0.08/0.14"},
            {"Minimap.OffsetPos", "0/0/0/1024/0/1024"}};
}

std::vector<MapFileLine> ControlPointLines() {
    // One point for each team in opposite corners, a neutral one on the eastern hills nobody holds
    // yet (team -1), and the first team's forward point on its side of the middle. The two home
    // points take a minute to capture, not the usual ten seconds: the second team has no other
    // point to come back at, and a raider passing through its spawn does not take it at once.
    return {{"ControlPoint.Name", "CP-1"},
            {"ControlPoint.Position", "256/0/256"},
            {"ControlPoint.Team", "0"},
            {"ControlPoint.Radius", "200"},
            {"ControlPoint.Time", "60"},
            {"ControlPoint.Name", "CP-2"},
            {"ControlPoint.Position", "768/0/768"},
            {"ControlPoint.Team", "1"},
            {"ControlPoint.Radius", "200"},
            {"ControlPoint.Time", "60"},
            {"ControlPoint.Name", "CP-3"},
            {"ControlPoint.Position", "768/0/512"},
            {"ControlPoint.Team", "-1"},
            {"ControlPoint.Radius", "150"},
            {"ControlPoint.Name", "CP-4"},
            {"ControlPoint.Position", "640/0/256"},
            {"ControlPoint.Team", "0"},
            {"ControlPoint.Radius", "150"}};
}

std::vector<MapFileLine> PlayerSpawnLines() {
    // All where the ground is flat to the corners of its quads (height 0, x and z 384 to 640), a
    // soldier's height (40) and more clear of the models and the car: A and B face the crate from
    // either side, C (the neutral point's) stands east of the ladder, D (the forward point's) south
    // of it. The round's opening turns the view 50 degrees to the player's left, so each
    // heading is that much to the right of what the player is to face once it ends: A and B the
    // crate, C and D along +z.
    return {{"PlayerSpawn.Name", "Spawn-A"},
            {"PlayerSpawn.Position", "480/0/400"},
            {"PlayerSpawn.Euler", "0/310/0"},
            {"PlayerSpawn.ControlPointName", "CP-1"},
            {"PlayerSpawn.Id", "0"},
            {"PlayerSpawn.Name", "Spawn-B"},
            {"PlayerSpawn.Position", "480/0/624"},
            {"PlayerSpawn.Euler", "0/130/0"},
            {"PlayerSpawn.ControlPointName", "CP-2"},
            {"PlayerSpawn.Id", "1"},
            {"PlayerSpawn.Name", "Spawn-C"},
            {"PlayerSpawn.Position", "632/0/512"},
            {"PlayerSpawn.Euler", "0/310/0"},
            {"PlayerSpawn.ControlPointName", "CP-3"},
            {"PlayerSpawn.Id", "2"},
            {"PlayerSpawn.Name", "Spawn-D"},
            {"PlayerSpawn.Position", "624/0/392"},
            {"PlayerSpawn.Euler", "0/310/0"},
            {"PlayerSpawn.ControlPointName", "CP-4"},
            {"PlayerSpawn.Id", "3"}};
}

std::vector<MapFileLine> ObjectSpawnLines(bool bFragment) {
    // The car (a hull 142 long and 100 wide, turned to run along x) stands in the north-east corner
    // of the flat ground, east of the first bomb site and clear of every spawn and of the ways the
    // soldiers walk from them; the stone target lies south of it.
    std::vector<MapFileLine> lines = {{"ObjectSpawn.Name", "Car-1"},
                                      {"ObjectSpawn.Target", "CAR_Demo"},
                                      {"ObjectSpawn.Position", "610/0/650"},
                                      {"ObjectSpawn.Euler", "0/90/0"}};
    if (bFragment)
        lines.insert(lines.end(), {{"ObjectSpawn.Name", "Stone-1"},
                                   {"ObjectSpawn.Target", "Fragment_Stone"},
                                   {"ObjectSpawn.Position", "660/0/560"}});
    return lines;
}

// A number and an "x/y/z" point of a map file.
std::string MapNumber(float f) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%g", static_cast<double>(f));
    return sz;
}
std::string MapPoint(float x, float y, float z) {
    return MapNumber(x) + "/" + MapNumber(y) + "/" + MapNumber(z);
}

// Where a cable post stands: on the ground at its point, sunk a little so that no edge of its
// foot floats over the slope.
std::string CablePolePosition(int nPole) {
    const float x = kDemoCablePoles[nPole][0], z = kDemoCablePoles[nPole][1];
    return MapPoint(x, DemoMapHeight(x, z) - 1.0f, z);
}

// The cable's end at the top of a post.
std::string CableEnd(int nPole) {
    const float x = kDemoCablePoles[nPole][0], z = kDemoCablePoles[nPole][1];
    return MapPoint(x, DemoMapHeight(x, z) - 1.0f + formats::kDemoCablePoleHeight, z);
}

std::vector<MapFileLine> StaticObjectLines() {
    // Each name is the name the model's file stores, so every model is shared by name. The supply
    // boxes and the second bomb site stand behind the first spawn, out of its view; the third bomb
    // site too, behind it on its left well within a bomb site's reach (100: the spawn stands 43
    // from it, not at the edge of its reach), so that a charge can be planted from the spawn: away
    // from the crate the weapons are tried on and the ground their rounds and grenades fall on,
    // and from the way a soldier walks off the spawn turning right. The cable's two posts stand on
    // the western hills.
    return {{"StandardMesh.Name", "kv_pole"},       {"StandardMesh.Position", CablePolePosition(0)},
            {"StandardMesh.Name", "kv_pole"},       {"StandardMesh.Position", CablePolePosition(1)},
            {"StandardMesh.Name", "kv_crate"},      {"StandardMesh.Position", "480/0/512"},
            {"StandardMesh.Rotate", "0/30/0"},      {"StandardMesh.Name", "kv_ladder"},
            {"StandardMesh.Position", "560/0/512"}, {"StandardMesh.Name", "kv_bomb"},
            {"StandardMesh.Position", "512/0/600"}, {"StandardMesh.Name", "armobox"},
            {"StandardMesh.Position", "440/0/330"}, {"StandardMesh.Name", "medibox"},
            {"StandardMesh.Position", "520/0/330"}, {"StandardMesh.Name", "kv_bomb"},
            {"StandardMesh.Position", "300/0/250"}, {"StandardMesh.Name", "kv_bomb"},
            {"StandardMesh.Position", "440/0/385"}, {"TreeMesh.Name", "kv_pine"},
            {"TreeMesh.Position", "400/0/640"},     {"TreeMesh.Scale", "1.5/1.5/1.5"}};
}

std::vector<MapFileLine> OcclusionLines() {
    return {{"Occlusion.Name", "Wall-1"},  {"Occlusion.Width", "48"},
            {"Occlusion.Height", "40"},    {"Occlusion.Position", "700/20/300"},
            {"Occlusion.Euler", "0/90/0"}, {"Occlusion.Scale", "1/1/1"}};
}

std::vector<MapFileLine> CableLines() {
    // From post to post, sagging a little: a cable hung in the air without them, or one dipping
    // into the ground, shows as a black line across the view.
    return {{"Cable.Name", "Line-1"},   {"Cable.Start", CableEnd(0)},
            {"Cable.End", CableEnd(1)}, {"Cable.Weight", MapNumber(kDemoCableWeight)},
            {"Cable.Thickness", "0.5"}, {"Cable.Segment", "10"}};
}

std::vector<MapFileLine> LightLines() {
    return {{"Light.Name", "Lamp-1"},
            {"Light.Type", "Omni"},
            {"Light.Position", "480/40/512"},
            {"Light.Color", "1/0.9/0.7"},
            {"Light.Falloff0", "200"},
            {"Light.Falloff1", "400"},
            {"Light.Drawable", "1"},
            {"Light.Name", "Spot-1"},
            {"Light.Type", "Spot"},
            {"Light.Position", "560/60/512"},
            {"Light.Euler", "90/0/0"},
            {"Light.Theta", "25"},
            {"Light.Phi", "40"},
            {"Light.Drawable", "1"}};
}

std::vector<MapFileLine> DecoLines() {
    return {{"Decoration.Name", "kv_grass"},     {"Decoration.Density", "4"},
            {"Decoration.FarClip", "1500"},      {"Decoration.MeshScale", "1"},
            {"Decoration.EnableAnimation", "1"}, {"Decoration.AnimationSpeed", "20"},
            {"Decoration.AnimationEnd", "10"}};
}

std::vector<MapFileLine> SoundLines() {
    // Entry 0 of the ambient list, in Sound\sound.fpk.
    return {{"Sound.Path", "Ambient\\a00.wav"}, {"Sound.Radius", "400"}, {"Sound.Position", "512/20/512"}};
}

std::string MapFileText(const std::string& file, bool bFragment) {
    if (file == "Init.dat") return formats::WriteMapFile(InitLines());
    if (file == "ControlPointTemplate.dat") return formats::WriteMapFile(ControlPointLines());
    if (file == "PlayerSpawnTemplate.dat") return formats::WriteMapFile(PlayerSpawnLines());
    if (file == "ObjectSpawnTemplate.dat") return formats::WriteMapFile(ObjectSpawnLines(bFragment));
    if (file == "StaticObject.dat") return formats::WriteMapFile(StaticObjectLines());
    if (file == "Occlusion.dat") return formats::WriteMapFile(OcclusionLines());
    if (file == "Cable.dat") return formats::WriteMapFile(CableLines());
    if (file == "Light.dat") return formats::WriteMapFile(LightLines());
    if (file == "Deco.dat") return formats::WriteMapFile(DecoLines());
    if (file == "Sound.dat") return formats::WriteMapFile(SoundLines());
    return {};
}

std::string Dds(std::uint32_t nSide, std::uint32_t (*pixel)(std::uint32_t x, std::uint32_t y)) {
    return formats::WriteSpriteDds(nSide, pixel);
}

// The first point of each map line keyed strKey ("x/y/z"), as x and z.
std::vector<std::array<float, 2>> LinePoints(const std::vector<MapFileLine>& lines,
                                             const std::string& strKey) {
    std::vector<std::array<float, 2>> points;
    for (const MapFileLine& line : lines) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (line.key == strKey && std::sscanf(line.value.c_str(), "%f/%f/%f", &x, &y, &z) == 3)
            points.push_back({x, z});
    }
    return points;
}

// The level seen from above, drawn from the map's own data: the world point of texel (x, y), 4 units a
// texel with north (the far z) at the top, as the radar and the spawn map lay the picture over the
// level's box.
constexpr float kMinimapUnitsPerTexel = 4.0f;
struct OverviewThings {
    std::vector<std::array<float, 2>> trees, crates, cars;
    float fWaterHeight = 0.0f;
};

const OverviewThings& Overview() {
    static const OverviewThings things = [] {
        OverviewThings t;
        const std::vector<MapFileLine> statics = StaticObjectLines();
        t.trees = LinePoints(statics, "TreeMesh.Position");
        // The crate's position is the line after its name.
        for (std::size_t i = 0; i + 1 < statics.size(); ++i)
            if (statics[i].key == "StandardMesh.Name" && statics[i].value == "kv_crate") {
                const std::vector<MapFileLine> one{statics[i + 1]};
                for (const auto& p : LinePoints(one, "StandardMesh.Position")) t.crates.push_back(p);
            }
        t.cars = LinePoints(ObjectSpawnLines(false), "ObjectSpawn.Position");
        // The water's height: (ratio - 0.5) x the height scale.
        float fRatio = 0.5f, fScale = 0.0f;
        for (const MapFileLine& line : InitLines()) {
            if (line.key == "Water.HeightRatio") fRatio = std::strtof(line.value.c_str(), nullptr);
            if (line.key == "Terrain.HeightScale") fScale = std::strtof(line.value.c_str(), nullptr);
        }
        t.fWaterHeight = (fRatio - 0.5f) * fScale;
        return t;
    }();
    return things;
}

// The overview picture: the level from above (the hills' grass lighter the higher it lies, the pond
// where the ground lies under the water, the pine's crown, the crate and the car at their places),
// a grid every 32 texels, a red corner over the dead zone, and the compass letters half way to the
// edges (north at the top, the level's far z; inside the radar's round mask), so that a turned or
// mirrored radar shows at once. The letters are 5 x 7 cells drawn 4 texels to a cell.
std::uint32_t MinimapPixel(std::uint32_t x, std::uint32_t y) {
    static constexpr std::uint8_t kGlyphs[4][7] = {
        {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11},  // N
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
        {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11},  // W
    };
    // Top-left texel of each letter: N top centre, E right, S bottom, W left.
    static constexpr std::uint32_t kAt[4][2] = {{118, 50}, {182, 114}, {118, 178}, {54, 114}};
    for (int g = 0; g < 4; ++g) {
        if (x < kAt[g][0] || y < kAt[g][1]) continue;
        const std::uint32_t cx = (x - kAt[g][0]) / 4, cy = (y - kAt[g][1]) / 4;
        if (cx < 5 && cy < 7 && (kGlyphs[g][cy] >> (4 - cx) & 1u) != 0) return 0xFFFFFFFFu;
    }
    if (x % 32 == 0 || y % 32 == 0) return 0xFF2A552Au;
    if (x > 208 && y < 48) return 0xFFC04040u;

    const OverviewThings& things = Overview();
    const float wx = (static_cast<float>(x) + 0.5f) * kMinimapUnitsPerTexel;
    const float wz = (256.0f - static_cast<float>(y) - 0.5f) * kMinimapUnitsPerTexel;
    // The car: its hull, 142 long and 100 wide, running along x, red with a dark windscreen and roof.
    for (const auto& c : things.cars) {
        const float dx = wx - c[0], dz = wz - c[1];
        if (std::fabs(dx) <= 71.0f && std::fabs(dz) <= 50.0f) {
            if (std::fabs(dx) >= 64.0f || std::fabs(dz) >= 44.0f) return 0xFF401818u;  // its outline
            if (dx > 8.0f && dx < 28.0f) return 0xFF283038u;                           // windscreen
            return 0xFFB03028u;
        }
    }
    // The crate, turned 30 degrees and drawn a little larger than its 16 so that it shows: planks.
    for (const auto& c : things.crates) {
        const float dx = wx - c[0], dz = wz - c[1];
        const float a = 30.0f * 3.14159265f / 180.0f;
        const float u = dx * std::cos(a) - dz * std::sin(a), v = dx * std::sin(a) + dz * std::cos(a);
        if (std::fabs(u) <= 14.0f && std::fabs(v) <= 14.0f)
            return std::fabs(u) >= 10.0f || std::fabs(v) >= 10.0f ? 0xFF5A3A18u : 0xFFB07A3Cu;
    }
    // The pine's crown, dark green, darker towards its trunk.
    for (const auto& t : things.trees) {
        const float d = std::sqrt((wx - t[0]) * (wx - t[0]) + (wz - t[1]) * (wz - t[1]));
        if (d <= 30.0f) return d <= 6.0f ? 0xFF4A3018u : (d <= 18.0f ? 0xFF1E4A1Eu : 0xFF2A5E26u);
    }
    // The pond where the ground lies under the water, deeper blue where it is deeper.
    const float fGround = DemoMapHeight(wx, wz);
    if (fGround < things.fWaterHeight) {
        const float fDepth = std::min((things.fWaterHeight - fGround) / 30.0f, 1.0f);
        const auto mix = [fDepth](float fShallow, float fDeep) {
            return static_cast<std::uint32_t>(fShallow + (fDeep - fShallow) * fDepth);
        };
        return 0xFF000000u | mix(70.0f, 30.0f) << 16 | mix(130.0f, 70.0f) << 8 | mix(190.0f, 150.0f);
    }
    // Grass, lighter on the hills.
    const float fLift = std::clamp(fGround / 200.0f, 0.0f, 1.0f);
    return 0xFF000000u | static_cast<std::uint32_t>(60.0f + 40.0f * fLift) << 16 |
           static_cast<std::uint32_t>(122.0f + 38.0f * fLift) << 8 |
           static_cast<std::uint32_t>(60.0f + 20.0f * fLift);
}

std::string EnvCube() {
    std::array<std::vector<CDdsLevel>, 6> faces;
    const std::uint32_t colours[6] = {0xFF8098B0u, 0xFF8098B0u, 0xFFB0C8E0u,
                                      0xFF506040u, 0xFF8098B0u, 0xFF8098B0u};
    for (int nFace = 0; nFace < 6; ++nFace) {
        CDdsLevel level;
        level.nWidth = level.nHeight = 4;
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 4; ++k)
                level.bytes.push_back(static_cast<char>((colours[nFace] >> (8 * k)) & 0xFF));
        faces[static_cast<std::size_t>(nFace)] = {level};
    }
    return WriteCubeDds(21, faces);
}

void AddMapRow(std::vector<CContentRow>& rows, const std::string& map, const std::string& name,
               EContentRole eRole, std::function<std::string()> make) {
    rows.push_back({"Maps", map + "\\" + name, "", eRole, [make](std::string& bytes) {
                        bytes = make();
                        return !bytes.empty();
                    }});
}

// The detail texture's fine grey grain.
std::uint32_t DetailPixel(std::uint32_t x, std::uint32_t y) {
    return (x + y) % 3 == 0 ? 0xFF8A8A8Au : 0xFF9C9C9Cu;
}

// A ground tile's texture: grass with lighter tufts.
std::uint32_t GrassPixel(std::uint32_t x, std::uint32_t y) {
    return (x * 7 + y * 3) % 11 == 0 ? 0xFF5DA04Au : 0xFF3F7F35u;
}

// The pictures every demo map's ground keeps beside its tiles: the detail texture, the overview
// and the environment cube.
void AddGroundPictureRows(std::vector<CContentRow>& rows, const std::string& map) {
    AddMapRow(rows, map, "Textures\\Detail.dds", EContentRole::Texture, [] { return Dds(16, &DetailPixel); });
    AddMapRow(rows, map, "Textures\\Minimap.dds", EContentRole::Texture,
              [] { return Dds(256, &MinimapPixel); });
    AddMapRow(rows, map, "Textures\\Env.dds", EContentRole::CubeTexture, [] { return EnvCube(); });
}

void AddPackedTexture(std::vector<CContentRow>& rows, const char* szName,
                      std::uint32_t (*pixel)(std::uint32_t, std::uint32_t)) {
    AddPackedPicture(rows, szName, "kv_level.fpk", [pixel] { return Dds(16, pixel); });
}

// A soft round glow: white in the middle fading to transparent at the rim.
std::uint32_t Glow(std::uint32_t x, std::uint32_t y) {
    const int dx = static_cast<int>(x) * 2 - 15;
    const int dy = static_cast<int>(y) * 2 - 15;
    const int d2 = dx * dx + dy * dy;
    const std::uint32_t a = d2 >= 225 ? 0u : static_cast<std::uint32_t>(255 - d2 * 255 / 225);
    return a << 24 | 0xFFFFE0u;
}

// A scope: black outside a clear circle, with a cross hair.
std::uint32_t Scope(std::uint32_t x, std::uint32_t y) {
    const int dx = static_cast<int>(x) * 2 - 15;
    const int dy = static_cast<int>(y) * 2 - 15;
    if (x == 7 || y == 7) return 0xFF000000u;
    return dx * dx + dy * dy >= 196 ? 0xFF000000u : 0x00000000u;
}

}  // namespace

float DemoMapHeight(float x, float z) {
    const float fSide = static_cast<float>(kDemoMapQuads) * kDemoMapQuadSize;
    // The basin: kDemoMapBasinDepth at its two grid points, rising to 0 one quad away from them.
    const float dx = std::max(std::fabs(x - kDemoMapBasinCentre[0]) - kDemoMapQuadSize * 0.5f, 0.0f);
    const float dz = std::fabs(z - kDemoMapBasinCentre[1]);
    const float fBasin = kDemoMapBasinDepth * std::max(0.0f, 1.0f - (dx + dz) / kDemoMapQuadSize);
    // The rim: rising from nothing kDemoMapRimQuads quads in from the edge to its full height on it.
    const float fInside = std::min(std::min(x, fSide - x), std::min(z, fSide - z));
    const float fRimWidth = static_cast<float>(kDemoMapRimQuads) * kDemoMapQuadSize;
    const float fRim = kDemoMapRimHeight * std::max(0.0f, 1.0f - fInside / fRimWidth);
    return formats::HillsAroundFlatSquare(x, z, fSide, fSide) - fBasin + fRim;
}

std::vector<std::string> DemoMapFiles() {
    return {"Init.dat",
            "ControlPointTemplate.dat",
            "PlayerSpawnTemplate.dat",
            "ObjectSpawnTemplate.dat",
            "StaticObject.dat",
            "Occlusion.dat",
            "Cable.dat",
            "Light.dat",
            "Deco.dat",
            "Sound.dat"};
}

std::vector<std::string> DemoMapNames() {
    return {kDemoMapName, kDemoBombMapName};
}

std::vector<std::string> DemoMapCheckedFiles() {
    return {"Init.dat", "ControlPointTemplate.dat", "PlayerSpawnTemplate.dat", "ObjectSpawnTemplate.dat",
            "StaticObject.dat"};
}

std::string DemoMapFileText(const char* szFile, bool bFragmentSpawn) {
    return MapFileText(szFile, bFragmentSpawn);
}

bool DemoMapHasFragmentSpawn(const std::vector<CContentRow>& rows) {
    for (const CContentRow& row : rows)
        if (row.strFolder == "Data" && row.strName == kFragmentPhysicsFile) return true;
    return false;
}

namespace {

// One of the demo maps: its description files, terrain files, textures and banner in Maps\<map>.
void AddOneDemoMap(std::vector<CContentRow>& rows, const std::string& map, bool bFragment) {
    std::string strBanner = map;
    for (char& c : strBanner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& file : DemoMapFiles())
        AddMapRow(rows, map, file, EContentRole::MapFile,
                  [file, bFragment] { return MapFileText(file, bFragment); });
    AddMapRow(rows, map, "height.raw", EContentRole::TerrainHeights,
              [] { return formats::WriteHeightFile(DemoGrid(), &DemoMapHeight); });
    AddMapRow(rows, map, "material.raw", EContentRole::QuadMap, [] {
        return formats::WriteQuadMap(std::vector<std::int32_t>(kDemoMapQuads * kDemoMapQuads, 0));
    });
    AddMapRow(rows, map, "property.raw", EContentRole::QuadMap, [] {
        // The rim's bank slippery for wheels, and a dead zone over the 3 x 3 quads of the far corner.
        std::vector<std::int32_t> codes(kDemoMapQuads * kDemoMapQuads, 0);
        for (int z = 0; z < kDemoMapQuads; ++z)
            for (int x = 0; x < kDemoMapQuads; ++x) {
                const int nFromEdge =
                    std::min(std::min(x, kDemoMapQuads - 1 - x), std::min(z, kDemoMapQuads - 1 - z));
                std::int32_t& code = codes[static_cast<std::size_t>(z * kDemoMapQuads + x)];
                if (nFromEdge < kDemoMapRimQuads) code |= kSlipperyForWheels;
                if (x >= kDemoMapQuads - 3 && z >= kDemoMapQuads - 3) code |= kDeadZone;
            }
        return formats::WriteQuadMap(codes);
    });
    AddGroundPictureRows(rows, map);
    AddMapRow(rows, map, "Textures\\tx00x00.dds", EContentRole::Texture, [] { return Dds(32, &GrassPixel); });
    // The round intro's banner (drawn 400 x 100 on a 1024 x 768 screen).
    AddMapRow(rows, map, "MapName.dds", EContentRole::Texture,
              [strBanner] { return formats::WriteBannerPicture(strBanner.c_str(), 256, 64, 34); });
}

}  // namespace

namespace {

// The demo map laid out nCols x nRows times side by side (a copy per tile of its ground, placed
// objects, vehicle spawns, lights, occlusion boxes and cables), for measuring how the level load
// grows with a map. Not part of the installation.
struct ScaledMap {
    int nCols = 1, nRows = 1;
    [[nodiscard]] float Side() const { return static_cast<float>(kDemoMapQuads) * kDemoMapQuadSize; }
};

// Lines that place something ("x/y/z" or "x y z" values of these keys) move with their tile.
bool MovesWithTile(const std::string& key) {
    static const char* const kKeys[] = {".Position", "Cable.Start", "Cable.End"};
    for (const char* szKey : kKeys) {
        const std::string k = szKey;
        if (key.size() >= k.size() && key.compare(key.size() - k.size(), k.size(), k) == 0) return true;
    }
    return false;
}

std::string MovedPoint(const std::string& value, float dx, float dz) {
    float x = 0, y = 0, z = 0;
    char sep = '/';
    if (std::sscanf(value.c_str(), "%f/%f/%f", &x, &y, &z) != 3) {
        if (std::sscanf(value.c_str(), "%f %f %f", &x, &y, &z) != 3) return value;
        sep = ' ';
    }
    return MapNumber(x + dx) + sep + MapNumber(y) + sep + MapNumber(z + dz);
}

// The lines once per tile, moved by the tile's offset; names get the tile's number.
std::vector<MapFileLine> Tiled(const ScaledMap& scaled, const std::vector<MapFileLine>& lines) {
    std::vector<MapFileLine> out;
    for (int r = 0; r < scaled.nRows; ++r)
        for (int c = 0; c < scaled.nCols; ++c) {
            const float dx = static_cast<float>(c) * scaled.Side(),
                        dz = static_cast<float>(r) * scaled.Side();
            const int nTile = r * scaled.nCols + c;
            for (MapFileLine line : lines) {
                if (MovesWithTile(line.key)) line.value = MovedPoint(line.value, dx, dz);
                const std::string suffix = ".Name";
                const bool bName =
                    line.key.size() > suffix.size() &&
                    line.key.compare(line.key.size() - suffix.size(), suffix.size(), suffix) == 0;
                // Models are named by their file; only the names of spawns, lights and the like change.
                if (bName && nTile > 0 && line.key.rfind("StandardMesh", 0) != 0 &&
                    line.key.rfind("TreeMesh", 0) != 0)
                    line.value += "-" + std::to_string(nTile);
                out.push_back(line);
            }
        }
    return out;
}

std::vector<MapFileLine> ScaledInitLines(const ScaledMap& scaled) {
    std::vector<MapFileLine> lines = InitLines();
    const float fWidth = scaled.Side() * static_cast<float>(scaled.nCols);
    const float fDepth = scaled.Side() * static_cast<float>(scaled.nRows);
    for (MapFileLine& line : lines) {
        if (line.key.empty())
            line.value = "the demo map tiled " + std::to_string(scaled.nCols) + " x " +
                         std::to_string(scaled.nRows) + " times";
        // Column patches lie along z, row patches along x.
        if (line.key == "Terrain.ColPatch") line.value = std::to_string(scaled.nRows);
        if (line.key == "Terrain.RowPatch") line.value = std::to_string(scaled.nCols);
        if (line.key == "Minimap.OffsetPos")
            line.value = "0/0/0/" + MapNumber(fWidth) + "/0/" + MapNumber(fDepth);
    }
    return lines;
}

std::string ScaledMapText(const ScaledMap& scaled, const std::string& file, bool bFragment) {
    if (file == "Init.dat") return formats::WriteMapFile(ScaledInitLines(scaled));
    if (file == "ObjectSpawnTemplate.dat")
        return formats::WriteMapFile(Tiled(scaled, ObjectSpawnLines(bFragment)));
    if (file == "StaticObject.dat") return formats::WriteMapFile(Tiled(scaled, StaticObjectLines()));
    if (file == "Occlusion.dat") return formats::WriteMapFile(Tiled(scaled, OcclusionLines()));
    if (file == "Cable.dat") return formats::WriteMapFile(Tiled(scaled, CableLines()));
    if (file == "Light.dat") return formats::WriteMapFile(Tiled(scaled, LightLines()));
    return MapFileText(file, bFragment);  // control points, player spawns, decoration and sound as the demo's
}

}  // namespace

std::string ScaledDemoMapFileText(const char* szFile, int nCols, int nRows, bool bFragmentSpawn) {
    return ScaledMapText(ScaledMap{nCols, nRows}, szFile, bFragmentSpawn);
}

void AddScaledDemoMapRows(std::vector<CContentRow>& rows, const std::string& map, int nCols, int nRows,
                          bool bFragment) {
    const ScaledMap scaled{std::max(nCols, 1), std::max(nRows, 1)};
    for (const std::string& file : DemoMapFiles())
        AddMapRow(rows, map, file, EContentRole::MapFile,
                  [scaled, file, bFragment] { return ScaledMapText(scaled, file, bFragment); });
    const formats::TerrainGridDesc grid{scaled.nRows, scaled.nCols, kDemoMapQuads, kDemoMapQuads,
                                        kDemoMapQuadSize};
    AddMapRow(rows, map, "height.raw", EContentRole::TerrainHeights, [scaled, grid] {
        // Each tile's ground is the demo map's, rim and all.
        return formats::WriteHeightFile(grid, [scaled](float x, float z) {
            const float fSide = scaled.Side();
            const float fx = x >= fSide * static_cast<float>(scaled.nCols) ? fSide : std::fmod(x, fSide);
            const float fz = z >= fSide * static_cast<float>(scaled.nRows) ? fSide : std::fmod(z, fSide);
            return DemoMapHeight(fx, fz);
        });
    });
    const std::size_t nQuads =
        static_cast<std::size_t>(kDemoMapQuads * kDemoMapQuads * scaled.nCols * scaled.nRows);
    for (const char* szMap : {"material.raw", "property.raw"})
        AddMapRow(rows, map, szMap, EContentRole::QuadMap,
                  [nQuads] { return formats::WriteQuadMap(std::vector<std::int32_t>(nQuads, 0)); });
    AddGroundPictureRows(rows, map);
    for (int i = 0; i < scaled.nRows; ++i)
        for (int j = 0; j < scaled.nCols; ++j) {
            char szName[64];
            std::snprintf(szName, sizeof szName, "Textures\\tx0%dx0%d.dds", i, j);
            AddMapRow(rows, map, szName, EContentRole::Texture, [] { return Dds(32, &GrassPixel); });
        }
    AddMapRow(rows, map, "MapName.dds", EContentRole::Texture,
              [map] { return formats::WriteBannerPicture(map.c_str(), 256, 64, 34); });
    rows.push_back(
        {"StaticMesh", "SkyBox\\" + map + ".ase", "", EContentRole::AseExport, [](std::string& bytes) {
             bytes = formats::WriteAse(formats::MakeDemoSkyAse());
             return !bytes.empty();
         }});
}

void AddDemoMapRows(std::vector<CContentRow>& rows) {
    // The stone spawn needs its physics file; without it the map could not load.
    const bool bFragment = DemoMapHasFragmentSpawn(rows);
    for (const std::string& map : DemoMapNames()) AddOneDemoMap(rows, map, bFragment);
    AddPackedTexture(rows, "Sprite\\omni_light.dds", &Glow);
    AddPackedTexture(rows, "Sprite\\spot_light.dds", &Glow);
    for (const char* szScope : {"InGame\\Scope.dds", "InGame\\Stinger_scope.dds", "InGame\\Panzer_scope.dds",
                                "InGame\\Rpg-7_scope.dds"})
        AddPackedTexture(rows, szScope, &Scope);
    rows.push_back(
        {"Sound", "Common\\Effect\\KV_beep.wav", "kv_beep.fpk", EContentRole::Wave, [](std::string& bytes) {
             // A short 1 kHz beep.
             const std::vector<std::int16_t> samples = formats::MakeTone(22050, 1, 1000.0, 2205, 0.5);
             const std::vector<std::uint8_t> wave = formats::WritePcmWave(22050, 1, 16, samples);
             bytes.assign(wave.begin(), wave.end());
             return !bytes.empty();
         }});
}

}  // namespace kvcontent
