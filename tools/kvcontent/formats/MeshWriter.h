#pragma once
// Writes the binary records of mesh geometry blocks, mesh nodes and their materials,
// little-endian, in the layouts every binary mesh file carries them. The static, terrain,
// decoration, character, part and prefab mesh writers append nodes through these; tests and fuzz
// seeds use them directly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

struct MeshVertexDesc {
    std::array<float, 3> position{};
    std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
    std::array<std::uint8_t, 4> extra{};  // stored as it is
};

struct MeshFaceDesc {
    std::uint16_t a = 0, b = 0, c = 0;
    std::uint16_t unused0 = 0;
    std::int32_t materialId = 0;
    std::int16_t flag = -1;
    std::int16_t unused1 = 0;
};

struct SkinInfluenceRecordDesc {
    std::string bone;
    float weight = 1.0f;
    std::int32_t boneIndex = -1;
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
};

struct SkinVertexRecordDesc {
    std::int32_t kind = 0;  // 0 rigid (one influence), 1 blended
    std::vector<SkinInfluenceRecordDesc> influences;
};

struct UvChannelRecordDesc {
    std::vector<std::array<std::uint16_t, 3>> corners;  // one per face
    std::vector<std::array<float, 3>> coordinates;
    std::vector<std::uint16_t> vertexMap;  // one per coordinate
};

struct PrimitiveGroupDesc {
    std::int32_t type = 1;  // 0 list, 1 strip, 2 fan
    std::vector<std::uint16_t> indices;
};

using DrawBatchDesc = std::vector<PrimitiveGroupDesc>;
using DrawGroupDesc = std::vector<DrawBatchDesc>;

struct GeometryBlockDesc {
    std::vector<MeshVertexDesc> vertices;
    std::vector<std::array<float, 3>> faceNormals;  // one per face; missing ones are written as 0, 0, 1
    std::vector<MeshFaceDesc> faces;
    std::vector<SkinVertexRecordDesc> skin;  // empty: skin flag 0
    std::optional<UvChannelRecordDesc> channels[2];
    std::vector<std::int32_t> groupFaceCounts;
    std::vector<DrawGroupDesc> drawGroups;  // one per group; missing ones are written without batches
};

struct MaterialRecordDesc {
    std::uint8_t enabled = 0;
    std::string name;
    std::int32_t reserved = -1;
    std::string textureName;
    // Alpha blend, alpha test, alpha function, alpha reference, destination blend, source blend,
    // z enable, z write, cull mode.
    std::array<std::int32_t, 9> states{0, 0, 5, 0, 6, 5, 1, 1, 2};
    std::vector<MaterialRecordDesc> subs;
};

struct MeshNodeDesc {
    std::string name;
    std::string parentName = "NULL";
    GeometryBlockDesc geometry;
    MaterialRecordDesc material;
    std::vector<std::optional<GeometryBlockDesc>> lods;  // nullopt: absence flag 1
};

// Each appends one record to out. When pFieldEnds is given, the offset in out after every field
// is appended to it, so tests can cut a record at each field boundary. Names longer than their
// 128-byte field minus its terminator are cut.
void AppendGeometryBlock(std::vector<std::uint8_t>& out, const GeometryBlockDesc& block,
                         std::vector<std::size_t>* pFieldEnds = nullptr);
void AppendMaterialRecord(std::vector<std::uint8_t>& out, const MaterialRecordDesc& material,
                          std::vector<std::size_t>* pFieldEnds = nullptr);
void AppendMeshNode(std::vector<std::uint8_t>& out, const MeshNodeDesc& node,
                    std::vector<std::size_t>* pFieldEnds = nullptr);

// Fills block.drawGroups as the loader expects them: one batch per material group over the
// group's faces, indexing the draw vertex set (the channel-1 UV vertices of an unskinned block
// with channel 1, else the channel-0 ones, else the vertices). bLists writes each group as one
// list; otherwise the faces go through GenerateStrips, which answers with strips or a list.
// Also fills every present channel's vertex map from the corners. False when the strip kit
// refuses the faces.
[[nodiscard]] bool MakeDrawGroups(GeometryBlockDesc& block, bool bLists);

// A quad of two faces (material ids 0 and 1, one group each) over four vertices whose trailing
// bytes and face fields all differ, with channel 0 (four UV vertices), channel 1 (six, splitting
// the shared corners) and rigid and blended skin vertices as asked. Draw groups are left to
// MakeDrawGroups. Tests and fuzz seeds start from it.
[[nodiscard]] GeometryBlockDesc MakeQuadBlock(bool bChannel0, bool bChannel1, bool bSkinned);

// Leaves every node's own block with its vertices and no faces (bKeepVertices), or its faces and
// no vertices: a block the writer then stores as its two counts alone. For damaged-file seeds.
void StripNodeBlocks(std::vector<MeshNodeDesc>& nodes, bool bKeepVertices);

}  // namespace formats
