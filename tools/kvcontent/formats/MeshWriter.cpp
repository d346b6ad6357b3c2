/*
 * Serialises mesh nodes, geometry blocks and materials onto the end of a caller's byte vector, and
 * builds small blocks to feed that code. The three Append functions wrap the vector in a CFieldOut
 * and share WriteBlock and WriteMaterial, so a block has the same layout alone, in a node or as a
 * level of detail. MakeQuadBlock makes a two-triangle block without draw groups; MakeDrawGroups
 * must run on it before writing if the output is to hold any batches.
 */
#include "tools/kvcontent/formats/MeshWriter.h"

#include <kv/tristrip/NvTriStrip.h>

#include <cstring>

#include "tools/kvcontent/formats/AnimWriter.h"

namespace formats {

namespace {

// Appends values and, when given a list, records the offset in the vector where each field ends.
// The offsets count from the start of the vector, so bytes that were there before the call are
// included. Both the vector and the list belong to the caller and must outlive this object.
class CFieldOut {
public:
    CFieldOut(std::vector<std::uint8_t>& out, std::vector<std::size_t>* pEnds) : m_out(out), m_pEnds(pEnds) {}
    void End() {
        if (m_pEnds != nullptr) m_pEnds->push_back(m_out.size());
    }
    void U8(std::uint8_t n) {
        m_out.push_back(n);
        End();
    }
    void U16(std::uint16_t n) {
        m_out.push_back(static_cast<std::uint8_t>(n));
        m_out.push_back(static_cast<std::uint8_t>(n >> 8));
        End();
    }
    void I32(std::int32_t n) {
        AppendI32(m_out, n);
        End();
    }
    void F32s(const float* p, int n) {
        for (int i = 0; i < n; ++i) AppendF32(m_out, p[i]);
        End();
    }
    void Name(const std::string& s) {
        AppendFixedName(m_out, s, 128);
        End();
    }
    void Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
        End();
    }
    // Bytes appended through here record no end, which lets WriteBlock gather several values into
    // one field and close it with End or Raw.
    std::vector<std::uint8_t>& Bytes() { return m_out; }

private:
    std::vector<std::uint8_t>& m_out;
    std::vector<std::size_t>* m_pEnds;
};

// Writes the sub-material count and then each sub-material in the same layout, depth first, so a
// reader has to recurse in the same order.
void WriteMaterial(CFieldOut& out, const MaterialRecordDesc& material) {
    out.U8(material.enabled);
    out.Name(material.name);
    out.I32(material.reserved);
    out.Name(material.textureName);
    out.I32(0);  // the place of the texture pointer
    for (std::int32_t n : material.states) out.I32(n);
    out.I32(static_cast<std::int32_t>(material.subs.size()));
    for (const MaterialRecordDesc& sub : material.subs) WriteMaterial(out, sub);
}

void WriteBlock(CFieldOut& out, const GeometryBlockDesc& block) {
    const auto nVertices = static_cast<std::int32_t>(block.vertices.size());
    const auto nFaces = static_cast<std::int32_t>(block.faces.size());
    out.I32(nVertices);
    out.I32(nFaces);
    // With either count at zero the block stops here, though the other count is written as it is:
    // 4 vertices and no faces give 4, 0 and nothing more. Skin, channels and groups are then left
    // out too.
    if (nVertices == 0 || nFaces == 0) return;
    for (const MeshVertexDesc& v : block.vertices) {
        AppendF32(out.Bytes(), v.position[0]);
        AppendF32(out.Bytes(), v.position[1]);
        AppendF32(out.Bytes(), v.position[2]);
        AppendF32(out.Bytes(), v.normal[0]);
        AppendF32(out.Bytes(), v.normal[1]);
        AppendF32(out.Bytes(), v.normal[2]);
        // Raw records the end, so the six floats before it and these bytes form one field per
        // vertex.
        out.Raw(v.extra.data(), v.extra.size());
    }
    for (std::size_t f = 0; f < block.faces.size(); ++f) {
        // The normals have no count of their own, so there must be exactly one per face: absent
        // ones become (0, 0, 1) and surplus ones are dropped.
        const std::array<float, 3> normal =
            f < block.faceNormals.size() ? block.faceNormals[f] : std::array<float, 3>{0.0f, 0.0f, 1.0f};
        out.F32s(normal.data(), 3);
    }
    for (const MeshFaceDesc& face : block.faces) {
        // The four indices, the material id and the two signed values form one field per face,
        // closed by the End below. 16-bit values go low byte first, so -1 becomes FF FF.
        for (std::uint16_t n : {face.a, face.b, face.c, face.unused0}) {
            out.Bytes().push_back(static_cast<std::uint8_t>(n));
            out.Bytes().push_back(static_cast<std::uint8_t>(n >> 8));
        }
        AppendI32(out.Bytes(), face.materialId);
        for (std::int16_t n : {face.flag, face.unused1}) {
            out.Bytes().push_back(static_cast<std::uint8_t>(n));
            out.Bytes().push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(n) >> 8));
        }
        out.End();
    }
    // One flag covers the whole block. The number of skin records is not written; MakeQuadBlock
    // supplies one for each vertex.
    out.U8(block.skin.empty() ? 0 : 1);
    for (const SkinVertexRecordDesc& skin : block.skin) {
        out.I32(skin.kind);
        out.I32(static_cast<std::int32_t>(skin.influences.size()));
        for (const SkinInfluenceRecordDesc& influence : skin.influences) {
            out.Name(influence.bone);
            out.F32s(&influence.weight, 1);
            out.I32(influence.boneIndex);
            out.F32s(influence.position.data(), 3);
            out.F32s(influence.normal.data(), 3);
        }
    }
    for (const std::optional<UvChannelRecordDesc>& channel : block.channels) {
        // An absent channel is just this 0 byte. A present one has a corner triple for each face,
        // padded with zeros where corners is too short, and the whole triple table counts as one
        // field: 12 bytes for two faces.
        out.U8(channel ? 1 : 0);
        if (!channel) continue;
        for (std::size_t f = 0; f < block.faces.size(); ++f) {
            const std::array<std::uint16_t, 3> corners =
                f < channel->corners.size() ? channel->corners[f] : std::array<std::uint16_t, 3>{};
            for (std::uint16_t n : corners) {
                out.Bytes().push_back(static_cast<std::uint8_t>(n));
                out.Bytes().push_back(static_cast<std::uint8_t>(n >> 8));
            }
        }
        out.End();
        out.I32(static_cast<std::int32_t>(channel->coordinates.size()));
        for (const std::array<float, 3>& uv : channel->coordinates) out.F32s(uv.data(), 3);
        // The vertex map shares the coordinate count written above, so it is padded with 0 or cut
        // to that length.
        for (std::size_t i = 0; i < channel->coordinates.size(); ++i)
            out.U16(i < channel->vertexMap.size() ? channel->vertexMap[i] : 0);
    }
    out.I32(static_cast<std::int32_t>(block.groupFaceCounts.size()));
    for (std::int32_t n : block.groupFaceCounts) out.I32(n);
    // The number of draw groups follows from the face counts just written. A group that drawGroups
    // lacks is written as zero batches, and surplus ones are ignored.
    for (std::size_t g = 0; g < block.groupFaceCounts.size(); ++g) {
        const DrawGroupDesc empty;
        const DrawGroupDesc& group = g < block.drawGroups.size() ? block.drawGroups[g] : empty;
        // Group and batch sizes take 16 bits, so neither may exceed 65535; index counts below take
        // 32.
        out.U16(static_cast<std::uint16_t>(group.size()));
        for (const DrawBatchDesc& batch : group) {
            out.U16(static_cast<std::uint16_t>(batch.size()));
            for (const PrimitiveGroupDesc& primitive : batch) {
                out.I32(primitive.type);
                out.I32(static_cast<std::int32_t>(primitive.indices.size()));
                for (std::uint16_t n : primitive.indices) {
                    out.Bytes().push_back(static_cast<std::uint8_t>(n));
                    out.Bytes().push_back(static_cast<std::uint8_t>(n >> 8));
                }
                // An empty index list adds no bytes, and an End here would record the offset of
                // the count a second time.
                if (!primitive.indices.empty()) out.End();
            }
        }
    }
}

std::uint16_t Corner(const MeshFaceDesc& face, int k) {
    return k == 0 ? face.a : (k == 1 ? face.b : face.c);
}

}  // namespace

void AppendGeometryBlock(std::vector<std::uint8_t>& out, const GeometryBlockDesc& block,
                         std::vector<std::size_t>* pFieldEnds) {
    CFieldOut fields(out, pFieldEnds);
    WriteBlock(fields, block);
}

void AppendMaterialRecord(std::vector<std::uint8_t>& out, const MaterialRecordDesc& material,
                          std::vector<std::size_t>* pFieldEnds) {
    CFieldOut fields(out, pFieldEnds);
    WriteMaterial(fields, material);
}

void AppendMeshNode(std::vector<std::uint8_t>& out, const MeshNodeDesc& node,
                    std::vector<std::size_t>* pFieldEnds) {
    CFieldOut fields(out, pFieldEnds);
    fields.Name(node.name);
    fields.Name(node.parentName);
    WriteBlock(fields, node.geometry);
    WriteMaterial(fields, node.material);
    fields.I32(static_cast<std::int32_t>(node.lods.size()));
    for (const std::optional<GeometryBlockDesc>& lod : node.lods) {
        // The flag runs opposite to the channel flag: 0 means a block follows, 1 means this level
        // has none.
        fields.U8(lod ? 0 : 1);
        if (lod) WriteBlock(fields, *lod);
    }
}

// Builds a unit square of two triangles sharing the edge between vertices 1 and 2. The bits of i
// give x and y, so vertex 3 sits at (1, 1, 1.5), and the extra bytes carry i, which makes a
// misplaced vertex visible in the output.
GeometryBlockDesc MakeQuadBlock(bool bChannel0, bool bChannel1, bool bSkinned) {
    GeometryBlockDesc block;
    for (int i = 0; i < 4; ++i) {
        MeshVertexDesc v;
        v.position = {static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.5f * static_cast<float>(i)};
        v.normal = {0.0f, 0.0f, 1.0f};
        v.extra = {static_cast<std::uint8_t>(i), 0xAB, 0xCD, static_cast<std::uint8_t>(0xF0 + i)};
        block.vertices.push_back(v);
    }
    block.faces = {{0, 1, 2, 7, 0, 'r', 9}, {2, 1, 3, 8, 1, -1, 0}};
    block.faceNormals = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
    if (bSkinned) {
        for (int i = 0; i < 4; ++i) {
            SkinVertexRecordDesc skin;
            // Vertices 0 to 2 have one influence and kind 0; vertex 3 has two and kind 1, so both
            // record lengths occur.
            skin.kind = i == 3 ? 1 : 0;
            skin.influences.push_back({"Bip01 Spine", 1.0f, 2, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}});
            if (i == 3)
                skin.influences.push_back({"Bip01 Head", 0.25f, -1, {4.0f, 5.0f, 6.0f}, {1.0f, 0.0f, 0.0f}});
            block.skin.push_back(skin);
        }
    }
    if (bChannel0) {
        UvChannelRecordDesc channel;
        channel.corners = {{0, 1, 2}, {2, 1, 3}};
        channel.coordinates = {
            {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
        block.channels[0] = channel;
    }
    if (bChannel1) {
        UvChannelRecordDesc channel;
        // Unlike channel 0, whose four coordinates are shared by the faces, each corner has its
        // own here: coordinates 3 and 4 repeat 2 and 1 along the shared edge.
        channel.corners = {{0, 1, 2}, {3, 4, 5}};
        channel.coordinates = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f},
                               {0.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}};
        block.channels[1] = channel;
    }
    block.groupFaceCounts = {1, 1};
    return block;
}

// Fills the channels' vertex maps, then rebuilds drawGroups with one batch per face group, holding
// a triangle list or the strips made from it. Existing groups are discarded. When strip generation
// fails, the new maps and the groups finished so far stay in the block.
bool MakeDrawGroups(GeometryBlockDesc& block, bool bLists) {
    for (int c = 0; c < 2; ++c) {
        if (!block.channels[c]) continue;
        UvChannelRecordDesc& channel = *block.channels[c];
        channel.vertexMap.assign(channel.coordinates.size(), 0);
        for (std::size_t f = 0; f < block.faces.size() && f < channel.corners.size(); ++f) {
            for (int k = 0; k < 3; ++k) {
                const std::uint16_t n = channel.corners[f][static_cast<std::size_t>(k)];
                if (n >= channel.vertexMap.size()) continue;
                // Channel 0 maps a coordinate to a vertex, channel 1 maps it to a channel 0
                // coordinate. For the quad with both channels, the second map becomes {0, 1, 2, 2,
                // 1, 3}. When several corners share a coordinate the last one wins; an unused
                // coordinate keeps 0.
                if (c == 0)
                    channel.vertexMap[n] = Corner(block.faces[f], k);
                else if (block.channels[0] && f < block.channels[0]->corners.size())
                    channel.vertexMap[n] = block.channels[0]->corners[f][static_cast<std::size_t>(k)];
            }
        }
    }
    // Picks what the indices refer to: vertices without channel 0, channel 1 coordinates when both
    // channels exist and the block has no skin, otherwise channel 0 coordinates. A skinned block
    // therefore stays on channel 0 even with both.
    const int nSource = !block.channels[0] ? -1 : (block.channels[1] && block.skin.empty() ? 1 : 0);
    block.drawGroups.clear();
    std::size_t nFirst = 0;
    for (std::int32_t nGroupFaces : block.groupFaceCounts) {
        std::vector<std::uint16_t> indices;
        // Groups take consecutive runs of faces, cut off at the end of the face list. The chosen
        // channel needs a corner triple for each of these faces. The unskinned quad with both
        // channels gives {0, 1, 2} and {3, 4, 5}.
        for (std::size_t f = nFirst;
             f < nFirst + static_cast<std::size_t>(nGroupFaces) && f < block.faces.size(); ++f)
            for (int k = 0; k < 3; ++k)
                indices.push_back(nSource < 0
                                      ? Corner(block.faces[f], k)
                                      : block.channels[nSource]->corners[f][static_cast<std::size_t>(k)]);
        nFirst += static_cast<std::size_t>(nGroupFaces);
        DrawBatchDesc batch;
        if (bLists) {
            // Type 0 is NvTriStrip's triangle list, so lists and strips use the same numbering in
            // the output.
            batch.push_back({0, indices});
        } else {
            PrimitiveGroup* pGroups = nullptr;
            std::uint16_t nGroups = 0;
            if (!GenerateStrips(indices.data(), static_cast<std::uint32_t>(indices.size()), &pGroups,
                                &nGroups, false))
                return false;
            // The indices are copied into vectors because DeleteStrips below frees the library's
            // arrays.
            for (std::uint16_t p = 0; p < nGroups; ++p)
                batch.push_back(
                    {pGroups[p].type, std::vector<std::uint16_t>(
                                          pGroups[p].indices, pGroups[p].indices + pGroups[p].indexCount)});
            DeleteStrips(pGroups);
        }
        block.drawGroups.push_back({batch});
    }
    return true;
}

// Empties one list of each node's main geometry, so WriteBlock writes only the two counts: a quad
// becomes 4, 0 or 0, 2. Levels of detail are not touched.
void StripNodeBlocks(std::vector<MeshNodeDesc>& nodes, bool bKeepVertices) {
    for (MeshNodeDesc& node : nodes) {
        if (bKeepVertices)
            node.geometry.faces.clear();
        else
            node.geometry.vertices.clear();
    }
}

}  // namespace formats
