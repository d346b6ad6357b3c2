/*
 * Builds material, geometry and node descriptions for tests, turns a node description into bytes,
 * and checks a node in memory against the description it came from. ExpectNode is the entry point
 * for comparison: it hands the geometry and each level to ExpectBlock and the material to
 * ExpectMaterial, which calls itself for sub-materials. Counts and null pointers are mostly
 * checked with ASSERT before a loop uses them as bounds, because the loops run over the
 * description's sizes. A failed ASSERT leaves only the helper it stands in, so the calling helper
 * still goes on with its next check.
 */
#pragma once
// Mesh record tests: writer-made nodes, and field-by-field comparison of what was read with what
// was written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/mesh/MeshMaterial.h"
#include "models/mesh/MeshNode.h"
#include "tools/kvcontent/formats/MeshWriter.h"

namespace mesh_test {

using anim_test::CRecordStream;

inline formats::GeometryBlockDesc Quad(bool bChannel0, bool bChannel1, bool bSkinned) {
    return formats::MakeQuadBlock(bChannel0, bChannel1, bSkinned);
}

// An enabled or disabled material with default states.
inline formats::MaterialRecordDesc MaterialOf(std::uint8_t bEnabled, std::string name,
                                              std::string texture = "",
                                              std::vector<formats::MaterialRecordDesc> subs = {}) {
    formats::MaterialRecordDesc material;
    material.enabled = bEnabled;
    material.name = std::move(name);
    material.textureName = std::move(texture);
    material.subs = std::move(subs);
    return material;
}

// Four records on three levels: top holds middle, and middle holds two copies of leaf. The fourth
// state is compared with the alpha reference, and 0x3F3F3F3F in top shows that all four bytes
// survive, where 0x3F in leaf would pass with one.
inline formats::MaterialRecordDesc TwoDeepMaterial() {
    formats::MaterialRecordDesc leaf{1, "leaf (/S)", 7, "leaf.dds", {1, 1, 5, 0x3F, 6, 5, 1, 0, 3}, {}};
    formats::MaterialRecordDesc middle{0, "middle", -1, "", {0, 0, 5, 0, 6, 5, 1, 1, 2}, {leaf, leaf}};
    formats::MaterialRecordDesc top{1,       "top (/R)", 12, "top.dds", {0, 1, 5, 0x3F3F3F3F, 6, 5, 0, 1, 1},
                                    {middle}};
    return top;
}

// Walks description and material in step, depth first, so a mismatch deep in the tree is reported
// by the call for that sub-material.
inline void ExpectMaterial(const formats::MaterialRecordDesc& d, const CMeshMaterial& m) {
    EXPECT_EQ(m.m_bEnabled, d.enabled);
    // Names are expected to be cut to 127 characters, so a 130-character name in the description
    // must come back as its first 127.
    EXPECT_EQ(std::string(m.m_szName), d.name.substr(0, 127));
    EXPECT_EQ(m.m_nReserved, d.reserved);
    EXPECT_EQ(std::string(m.m_szTextureName), d.textureName.substr(0, 127));
    EXPECT_EQ(m.m_pTexture, nullptr);
    // The order here has to follow the order of the description's states array, since the loop
    // below pairs the two by index alone.
    const std::int32_t states[9] = {m.m_nAlphaBlendEnable, m.m_nAlphaTestEnable, m.m_nAlphaFunc,
                                    m.m_nAlphaRef,         m.m_nDestBlend,       m.m_nSrcBlend,
                                    m.m_nZEnable,          m.m_nZWriteEnable,    m.m_nCullMode};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(states[i], d.states[static_cast<std::size_t>(i)]) << "state " << i;
    // Must stop on a mismatch: the loop indexes m_pSubMaterials up to the description's count and
    // would run past a shorter array.
    ASSERT_EQ(m.m_nSubMaterialCount, static_cast<std::int32_t>(d.subs.size()));
    for (std::size_t i = 0; i < d.subs.size(); ++i) ExpectMaterial(d.subs[i], m.m_pSubMaterials[i]);
}

// Everything a stored block carries, compared with its description.
inline void ExpectBlock(const formats::GeometryBlockDesc& d, const CMeshGeometry& g) {
    // Either list being empty empties the whole block: a description with 4 vertices and no faces
    // is expected back with 0 vertices as well.
    if (d.vertices.empty() || d.faces.empty()) {  // stored without arrays: read as empty
        EXPECT_EQ(g.m_nVertexCount, 0);
        EXPECT_EQ(g.m_nFaceCount, 0);
        EXPECT_EQ(g.m_pVertices, nullptr);
        EXPECT_EQ(g.m_pFaces, nullptr);
        EXPECT_EQ(g.m_pSkin, nullptr);
        EXPECT_EQ(g.m_nGroupCount, 0);
        EXPECT_EQ(g.m_pDrawGroups, nullptr);
        return;
    }
    ASSERT_EQ(g.m_nVertexCount, static_cast<std::int32_t>(d.vertices.size()));
    ASSERT_EQ(g.m_nFaceCount, static_cast<std::int32_t>(d.faces.size()));
    for (std::size_t i = 0; i < d.vertices.size(); ++i) {
        // Comparing bytes makes the check exact: 0.0 and -0.0 count as different, and a NaN with
        // the same bits counts as equal, which a float comparison would get the other way round.
        EXPECT_EQ(0, std::memcmp(g.m_pVertices[i].position, d.vertices[i].position.data(), 12)) << i;
        EXPECT_EQ(0, std::memcmp(g.m_pVertices[i].normal, d.vertices[i].normal.data(), 12)) << i;
        EXPECT_EQ(0, std::memcmp(g.m_pVertices[i].extra, d.vertices[i].extra.data(), 4)) << i;
    }
    for (std::size_t f = 0; f < d.faces.size(); ++f) {
        const MeshFace& face = g.m_pFaces[f];
        const formats::MeshFaceDesc& want = d.faces[f];
        EXPECT_EQ(face.a, want.a);
        EXPECT_EQ(face.b, want.b);
        EXPECT_EQ(face.c, want.c);
        EXPECT_EQ(face.unused0, want.unused0);
        EXPECT_EQ(face.materialId, want.materialId);
        EXPECT_EQ(face.flag, want.flag);
        EXPECT_EQ(face.unused1, want.unused1);
        EXPECT_EQ(0, std::memcmp(g.m_pFaceNormals[f], d.faceNormals[f].data(), 12)) << f;
    }
    // The skin pointer must be null exactly when the description has no skin; the loop below then
    // runs zero times and does not touch the pointer.
    ASSERT_EQ(g.m_pSkin != nullptr, !d.skin.empty());
    // Skin entries run parallel to the vertices: entry v is also compared with vertex v, so a
    // description must not hold more skin entries than vertices.
    for (std::size_t v = 0; v < d.skin.size(); ++v) {
        const SkinVertex& skin = g.m_pSkin[v];
        EXPECT_EQ(skin.m_nKind, d.skin[v].kind);
        ASSERT_EQ(skin.m_nInfluenceCount, static_cast<std::int32_t>(d.skin[v].influences.size()));
        for (std::size_t k = 0; k < d.skin[v].influences.size(); ++k) {
            const SkinInfluence& influence = skin.m_pInfluences[k];
            EXPECT_STREQ(influence.m_szBoneName, d.skin[v].influences[k].bone.c_str());
            EXPECT_EQ(influence.m_fWeight, d.skin[v].influences[k].weight);
            EXPECT_EQ(influence.m_nBoneIndex, d.skin[v].influences[k].boneIndex);
            EXPECT_EQ(0, std::memcmp(influence.position, d.skin[v].influences[k].position.data(), 12));
            EXPECT_EQ(0, std::memcmp(influence.normal, d.skin[v].influences[k].normal.data(), 12));
        }
        // A skin entry has its own position and normal, separate from those of its influences, and
        // they are expected to start out as copies of the vertex.
        EXPECT_EQ(0, std::memcmp(skin.position, g.m_pVertices[v].position, 12)) << "skinned position " << v;
        EXPECT_EQ(0, std::memcmp(skin.normal, g.m_pVertices[v].normal, 12)) << "skinned normal " << v;
    }
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(g.m_bChannelPresent[c] != 0, d.channels[c].has_value()) << c;
        if (!d.channels[c]) continue;
        const UvChannel& channel = g.m_Channels[c];
        const formats::UvChannelRecordDesc& want = *d.channels[c];
        ASSERT_EQ(channel.m_nCount, static_cast<std::int32_t>(want.coordinates.size()));
        // Corner indices lie flat, three to a face, so corner 1 of face 2 is element 3 * 2 + 1 =
        // 7.
        for (std::size_t f = 0; f < d.faces.size(); ++f)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(channel.m_pFaceCorners[3 * f + k], want.corners[f][k]);
        for (std::size_t i = 0; i < want.coordinates.size(); ++i) {
            EXPECT_EQ(0, std::memcmp(channel.m_pCoordinates[i], want.coordinates[i].data(), 12));
            EXPECT_EQ(channel.m_pVertexMap[i], want.vertexMap[i]);
        }
        EXPECT_EQ(channel.m_nShared, 0);
    }
    ASSERT_EQ(g.m_nGroupCount, static_cast<std::int32_t>(d.groupFaceCounts.size()));
    for (std::size_t i = 0; i < d.groupFaceCounts.size(); ++i)
        EXPECT_EQ(g.m_pGroupFaceCounts[i], d.groupFaceCounts[i]);
    // The array must exist for a block with faces even when the group count is 0, unlike the empty
    // block above, where it must be null.
    ASSERT_NE(g.m_pDrawGroups, nullptr);
    for (std::size_t i = 0; i < d.groupFaceCounts.size(); ++i) {
        const DrawGroup& group = g.m_pDrawGroups[i];
        ASSERT_EQ(group.m_nBatchCount, d.drawGroups[i].size());
        for (std::size_t b = 0; b < d.drawGroups[i].size(); ++b) {
            const DrawBatch& batch = group.m_pBatches[b];
            // The description has no bones or blend vertices for a batch, so these four fields are
            // expected to be empty, even for a skinned block.
            EXPECT_EQ(batch.m_nBoneCount, 0);
            EXPECT_EQ(batch.m_pBones, nullptr);
            EXPECT_EQ(batch.m_nVertexCount, 0);
            EXPECT_EQ(batch.m_pBlendVertices, nullptr);
            ASSERT_EQ(batch.m_nPrimitiveCount, d.drawGroups[i][b].size());
            for (std::size_t p = 0; p < d.drawGroups[i][b].size(); ++p) {
                const PrimitiveGroup& primitive = batch.m_pPrimitives[p];
                const formats::PrimitiveGroupDesc& want = d.drawGroups[i][b][p];
                EXPECT_EQ(primitive.type, want.type);
                ASSERT_EQ(primitive.indexCount, want.indices.size());
                // The data pointer of an empty vector may be null, and memcmp must not be given a
                // null pointer even for a length of 0. Indices take two bytes each, hence the
                // doubled size.
                if (!want.indices.empty()) {
                    EXPECT_EQ(0,
                              std::memcmp(primitive.indices, want.indices.data(), 2 * want.indices.size()));
                }
            }
        }
    }
}

// The node is passed to ExpectBlock as a geometry itself, so the base level lives in the node and
// m_Lods holds only the further levels.
inline void ExpectNode(const formats::MeshNodeDesc& d, const CMeshNode& node) {
    EXPECT_EQ(std::string(node.m_szName), d.name.substr(0, 127));
    EXPECT_EQ(std::string(node.m_szParentName), d.parentName.substr(0, 127));
    ExpectBlock(d.geometry, node);
    ASSERT_NE(node.m_pMaterial, nullptr);
    ExpectMaterial(d.material, *node.m_pMaterial);
    ASSERT_EQ(node.m_Lods.size(), d.lods.size());
    for (std::size_t i = 0; i < d.lods.size(); ++i) {
        // A level may be absent, which is a null slot in the middle of the list and not a shorter
        // list. Slot 0 is level 1, so the message adds one.
        ASSERT_EQ(node.m_Lods[i] != nullptr, d.lods[i].has_value()) << "level " << i + 1;
        if (d.lods[i]) ExpectBlock(*d.lods[i], *node.m_Lods[i]);
    }
}

inline std::vector<std::uint8_t> NodeBytes(const formats::MeshNodeDesc& node,
                                           std::vector<std::size_t>* pFieldEnds = nullptr) {
    std::vector<std::uint8_t> bytes;
    formats::AppendMeshNode(bytes, node, pFieldEnds);
    return bytes;
}

}  // namespace mesh_test
