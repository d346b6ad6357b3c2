#pragma once
// Writes tree meshes (".tmf") and standard meshes (".smf"): the 15-byte version text, then for a
// standard mesh the int32 fileValue and its level-of-detail nodes, for a tree mesh its name, box,
// solid nodes and pass-through nodes; both end with the static tail. Also makes the demo
// installation's meshes and the sky box export, which tests, fuzz seeds and the content
// generator share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/MeshWriter.h"
#include "tools/kvcontent/formats/StaticTailWriter.h"

namespace formats {

// The version text both kinds open with, with its terminator.
using StaticVersion = std::array<char, 15>;
[[nodiscard]] StaticVersion StaticMeshVersion();

struct SmfDesc {
    StaticVersion version = StaticMeshVersion();
    std::int32_t fileValue = 128;
    std::vector<MeshNodeDesc> lods;  // level 0 first
    StaticTailDesc tail;
};

struct TmfDesc {
    StaticVersion version = StaticMeshVersion();
    std::string name;  // repeated by the tail, whose value the reader keeps
    Vec3 boxMin{};
    Vec3 boxMax{};
    std::vector<MeshNodeDesc> solid;
    std::vector<MeshNodeDesc> passThrough;
    StaticTailDesc tail;
};

// The file bytes. With pFieldEnds, the offset after every field (each node and tail field
// counting as one) is appended, so tests can cut the file at each boundary.
[[nodiscard]] std::string WriteSmf(const SmfDesc& smf, std::vector<std::size_t>* pFieldEnds = nullptr);
[[nodiscard]] std::string WriteTmf(const TmfDesc& tmf, std::vector<std::size_t>* pFieldEnds = nullptr);

// A triangle with a texture coordinate pair per corner, in world axes.
struct TexturedTriangle {
    WorldTriangle corners;
    std::array<std::array<float, 2>, 3> uv{};
    std::int32_t materialId = 0;
    std::int16_t flag = -1;
};

// A node of separate corners per triangle (so each face keeps its own normal), channel 0 from the
// corners' coordinates, faces grouped by material id in ascending order (the triangles must come
// in that order) and list draw groups. Empty name on failure.
[[nodiscard]] MeshNodeDesc MakeTexturedNode(const std::string& name,
                                            const std::vector<TexturedTriangle>& triangles,
                                            const MaterialRecordDesc& material);
// The neighbour table of the triangles as the decal code walks it: for each face and edge the
// first other face that shares the edge's two corner positions, or -1.
[[nodiscard]] std::vector<std::array<std::int32_t, 3>> TriangleAdjacency(
    const std::vector<WorldTriangle>& triangles);
// The twelve triangles of the box lo..hi with each side's texture spanning it once.
[[nodiscard]] std::vector<TexturedTriangle> TexturedBox(const Vec3& lo, const Vec3& hi);
// An enabled material over szTexture with the nine states in their stored order.
[[nodiscard]] MaterialRecordDesc TextureMaterial(const std::string& name, const std::string& texture,
                                                 const std::array<std::int32_t, 9>& states = {0, 0, 5, 0, 6,
                                                                                              5, 1, 1, 2});

// The demo meshes. The crate: a textured box whose +z side takes a "(/R)" sub-material, a second
// LOD node, a box hull, the helper "Dummy_top" and the adjacency of its 12 faces.
[[nodiscard]] SmfDesc MakeDemoCrateSmf();
// An alpha-blended glass pane, drawn from both sides.
[[nodiscard]] SmfDesc MakeDemoPaneSmf();
// A pine: one solid trunk node (a triangular prism whose top cap face carries the flag "f") and
// two pass-through crowns of crossed quads with an alpha-tested texture.
[[nodiscard]] TmfDesc MakeDemoPineTmf();
// The ladder: rails 4 wide, 20 high and 0.5 deep with a solid hull, its climbing volumes (24 high)
// in front (-z, entered from below) and behind (+z, entered from above), and the frames "Bone_lad_Up" (the
// top: X across, Y into the ladder, Z up, 7 in front of the top) and then "Bone_lad_01" (the exit
// point, 10 behind the top, clear of the back volume), in the mesh's axes.
inline constexpr float kDemoLadderHalfWidth = 2.0f;
inline constexpr float kDemoLadderHalfDepth = 0.25f;
inline constexpr float kDemoLadderHeight = 20.0f;
inline constexpr float kDemoLadderHangDistance = 7.0f;
inline constexpr float kDemoLadderExitDistance = 10.0f;
[[nodiscard]] SmfDesc MakeDemoLadderSmf();
// The bomb site's box.
[[nodiscard]] SmfDesc MakeDemoBombSmf();
// A supply box a soldier stands next to: "armobox" (ammunition) or "medibox" (medical), a crate
// 16 wide and 12 high with its hull, over the crate's texture.
[[nodiscard]] SmfDesc MakeDemoSupplyBoxSmf(const std::string& name);
// The control points' flag pole.
[[nodiscard]] SmfDesc MakeDemoFlagPoleSmf();
// A wooden post kDemoCablePoleHeight high, with its hull, that the demo map's cable hangs from.
inline constexpr float kDemoCablePoleHeight = 72.0f;
[[nodiscard]] SmfDesc MakeDemoCablePoleSmf();
// The walk-test ground's obstacles: a wall 40 high, a flat ledge 10 high and ramps rising along
// +x at the given slope, each with its hull.
[[nodiscard]] SmfDesc MakeDemoWallSmf();
[[nodiscard]] SmfDesc MakeDemoStepSmf();
[[nodiscard]] SmfDesc MakeDemoRampSmf(const std::string& name, float fDegrees);
// The sky box: an inward-facing box with the sky gradient and a cloud band in an "AB" material.
// The box's sides are cut in kDemoSkyCells squares a side; each corner's v is DemoSkyV of its
// direction from the middle (the texture's rows from kDemoSkyZenithV hold the sky from straight up
// down to the horizon; the rows above it the clouds, which the band shows). The band is a ring
// round the eye at one height above the horizon all round, its rows between the clouds the sky's
// own colour at their height and its clouds thinning out towards its top and foot, so that it
// meets the sky behind it without an edge whether it is drawn blended or not (the sky is drawn
// with the blending off).
[[nodiscard]] AseSceneDesc MakeDemoSkyAse();
inline constexpr int kDemoSkyCells = 8;
inline constexpr float kDemoSkyZenithV = 0.3f;
// The sky texture (kv_sky.dds): its side and its texel at (x, y), y down from v = 0.
inline constexpr int kDemoSkyTextureSide = 64;
[[nodiscard]] std::uint32_t DemoSkyTexel(int x, int y);
// v of the direction, kept between the middles of the gradient's first and last rows, so that the
// filtering never reads the cloud rows above the zenith row or wraps round to them below the
// horizon.
[[nodiscard]] float DemoSkyV(const Vec3& direction);
// The sky's colour (opaque) at fHeight above the horizon, 0 at it and 1 straight up.
[[nodiscard]] std::uint32_t DemoSkyColour(float fHeight);

}  // namespace formats
