// Stored mesh nodes, geometry blocks and materials: writer-made records read back field by field,
// deep copies, shared ownership, and damaged records that must be refused whole.
#include <kv/testing/MemoryLimit.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "models/mesh/IndexRange.h"
#include "models/mesh/RecordReader.h"
#include "models/mesh/tests/MeshTestSupport.h"
#include "tools/kvcontent/formats/AnimWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

using mesh_test::CRecordStream;
using mesh_test::ExpectBlock;
using mesh_test::ExpectMaterial;
using mesh_test::ExpectNode;
using mesh_test::NodeBytes;
using mesh_test::Quad;

namespace {

constexpr std::int32_t kTrailer = 0x5A5A5A5A;

formats::GeometryBlockDesc Drawn(formats::GeometryBlockDesc block, bool bLists) {
    EXPECT_TRUE(formats::MakeDrawGroups(block, bLists));
    return block;
}

// A quad drawn as a fan and a strip in one batch, then a list in a second batch.
formats::GeometryBlockDesc FanStripList() {
    formats::GeometryBlockDesc block = Quad(false, false, false);
    block.drawGroups = {{{{2, {0, 1, 2}}}}, {{{1, {2, 1, 3}}, {1, {}}}, {{0, {2, 1, 3}}}}};
    return block;
}

struct NodeCase {
    const char* name;
    formats::MeshNodeDesc node;
};

std::vector<NodeCase> NodeCases() {
    std::vector<NodeCase> cases;
    cases.push_back({"empty", {"empty", "NULL", {}, {}, {}}});
    formats::GeometryBlockDesc faceless = Quad(true, false, false);
    faceless.faces.clear();
    cases.push_back({"faceless", {"Bip01 Pelvis", "Bip01", faceless, mesh_test::TwoDeepMaterial(), {}}});
    cases.push_back(
        {"skinned_two_channels_strips",
         {"body", "Bip01 Spine", Drawn(Quad(true, true, true), false), mesh_test::TwoDeepMaterial(), {}}});
    cases.push_back({"unskinned_two_channels_lists",
                     {"glass",
                      "",
                      Drawn(Quad(true, true, false), true),
                      mesh_test::MaterialOf(1, "glass AB", "g.tga"),
                      {}}});
    cases.push_back({"fan_strip_list", {"fan", "NULL", FanStripList(), {}, {}}});
    cases.push_back(
        {"three_lods_one_absent",
         {"tree",
          "NULL",
          Drawn(Quad(true, false, false), false),
          mesh_test::MaterialOf(1, "bark", "bark.dds"),
          {Drawn(Quad(false, false, false), false), std::nullopt, Drawn(Quad(true, false, false), true)}}});
    return cases;
}

// What a node read from a case keeps after its source changes: everything, deeply.
void Scribble(CMeshNode& node) {
    std::memset(node.m_szName, 'z', 8);
    if (node.m_pVertices != nullptr) node.m_pVertices[0].position[0] = 99.0f;
    if (node.m_pSkin != nullptr) node.m_pSkin[0].m_pInfluences[0].m_szBoneName[0] = '#';
    if (node.m_bChannelPresent[0] != 0) node.m_Channels[0].m_pCoordinates[0][0] = 99.0f;
    if (node.m_pDrawGroups != nullptr && node.m_pDrawGroups[0].m_nBatchCount > 0 &&
        node.m_pDrawGroups[0].m_pBatches[0].m_nPrimitiveCount > 0)
        node.m_pDrawGroups[0].m_pBatches[0].m_pPrimitives[0].indices[0] ^= 1;
    if (node.m_pMaterial && node.m_pMaterial->m_nSubMaterialCount > 0)
        node.m_pMaterial->m_pSubMaterials[0].m_szName[0] = '#';
    for (CMeshGeometry* pLod : node.m_Lods)
        if (pLod != nullptr && pLod->m_pFaces != nullptr) pLod->m_pFaces[0].a = 3;
}

TEST(MeshNodeRecord, WriterMadeNodesReadBackFieldByFieldAndCopyDeeply) {
    for (const NodeCase& c : NodeCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = NodeBytes(c.node);
        const long nRecord = static_cast<long>(bytes.size());
        formats::AppendI32(bytes, kTrailer);
        CRecordStream in(bytes);
        CMeshNode node;
        ASSERT_TRUE(node.Read(in.File()));
        EXPECT_EQ(in.Position(), nRecord);  // the next record follows at once
        std::int32_t nNext = 0;
        EXPECT_EQ(std::fread(&nNext, 4, 1, in.File()), 1u);
        EXPECT_EQ(nNext, kTrailer);
        ExpectNode(c.node, node);

        CMeshNode copy;
        ASSERT_TRUE(copy.CopyFrom(&node));
        Scribble(node);
        formats::MeshNodeDesc expected = c.node;
        if (c.node.geometry.faces.empty())
            expected.material = {};  // a faceless node's copy gets a default one
        ExpectNode(expected, copy);
    }
}

TEST(MeshNodeRecord, FixedSizesOfEmptyBlocksAbsentLevelsAndMaterials) {
    {  // an empty block is its two counts, whichever is zero, and reads with both counts 0: a count
       // with no array behind it would send every user of the block past a null array
        formats::GeometryBlockDesc faceless = Quad(true, false, false);
        faceless.faces.clear();
        formats::GeometryBlockDesc vertexless = Quad(false, false, false);
        vertexless.vertices.clear();
        const formats::GeometryBlockDesc blocks[] = {{}, faceless, vertexless};
        for (const formats::GeometryBlockDesc& block : blocks) {
            SCOPED_TRACE(block.vertices.size());
            std::vector<std::uint8_t> bytes;
            formats::AppendGeometryBlock(bytes, block);
            formats::AppendI32(bytes, kTrailer);
            CRecordStream in(bytes);
            CMeshGeometry geometry;
            ASSERT_TRUE(geometry.Read(in.File()));
            EXPECT_EQ(in.Position(), 8);
            EXPECT_EQ(geometry.m_nVertexCount, 0);
            EXPECT_EQ(geometry.m_nFaceCount, 0);
            EXPECT_EQ(geometry.m_pVertices, nullptr);
            EXPECT_EQ(geometry.m_pFaces, nullptr);
            CMeshGeometry copy;
            ASSERT_TRUE(copy.CopyFrom(&geometry));
            EXPECT_EQ(copy.m_nVertexCount, 0);
            EXPECT_EQ(copy.m_nFaceCount, 0);
        }
    }
    {  // an absent level costs its flag byte only and keeps later levels in place
        formats::MeshNodeDesc present{
            "n", "NULL", {}, {}, {Quad(false, false, false), Quad(false, false, false)}};
        formats::MeshNodeDesc absent = present;
        absent.lods.insert(absent.lods.begin() + 1, std::nullopt);
        for (auto& lod : present.lods) lod = Drawn(*lod, false);
        for (auto& lod : absent.lods)
            if (lod) lod = Drawn(*lod, false);
        EXPECT_EQ(NodeBytes(absent).size(), NodeBytes(present).size() + 1);
        CRecordStream in(NodeBytes(absent));
        CMeshNode node;
        ASSERT_TRUE(node.Read(in.File()));
        ASSERT_EQ(node.m_Lods.size(), 3u);
        EXPECT_NE(node.m_Lods[0], nullptr);
        EXPECT_EQ(node.m_Lods[1], nullptr);
        ASSERT_NE(node.m_Lods[2], nullptr);
        EXPECT_EQ(node.m_Lods[2]->m_nFaceCount, 2);
    }
    {  // a material is 305 bytes and each sub-material, at any depth, another record
        std::vector<std::uint8_t> bytes;
        formats::AppendMaterialRecord(bytes, mesh_test::TwoDeepMaterial());
        formats::AppendI32(bytes, kTrailer);
        CRecordStream in(bytes);
        CMeshMaterial material;
        ASSERT_EQ(material.Read(in.File()), 1);
        EXPECT_EQ(in.Position(), 4 * 305);
        ExpectMaterial(mesh_test::TwoDeepMaterial(), material);
        EXPECT_EQ(material.m_nReflective, 1);
        EXPECT_EQ(material.m_pSubMaterials[0].m_pSubMaterials[1].m_nSpecular, 1);
        EXPECT_EQ(material.Read(nullptr), -1);
    }
}

TEST(MeshNodeRecord, NamesWithoutTerminatorAreCutInsideTheirField) {
    formats::MeshNodeDesc desc{
        "node", "parent", Drawn(Quad(true, false, true), false), mesh_test::MaterialOf(1, "m", "t.dds"), {}};
    std::vector<std::uint8_t> bytes = NodeBytes(desc);
    std::memset(bytes.data(), 'N', 128);
    std::memset(bytes.data() + 128, 'P', 128);
    // The first bone name follows the vertices, face normals, faces, skin flag, kind and count.
    const std::size_t nBone = 256 + 8 + 4 * 28 + 2 * 12 + 2 * 16 + 1 + 8;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + nBone)), "Bip01 Spine");
    std::memset(bytes.data() + nBone, 'B', 128);
    const std::size_t nMaterialName = bytes.size() - 4 - 305 + 1;
    std::memset(bytes.data() + nMaterialName, 'M', 128);
    std::memset(bytes.data() + nMaterialName + 132, 'T', 128);
    CRecordStream in(bytes);
    CMeshNode node;
    ASSERT_TRUE(node.Read(in.File()));
    EXPECT_EQ(std::string(node.m_szName), std::string(127, 'N'));
    EXPECT_EQ(std::string(node.m_szParentName), std::string(127, 'P'));
    EXPECT_EQ(std::string(node.m_pSkin[0].m_pInfluences[0].m_szBoneName), std::string(127, 'B'));
    EXPECT_EQ(std::string(node.m_pMaterial->m_szName), std::string(127, 'M'));
    EXPECT_EQ(std::string(node.m_pMaterial->m_szTextureName), std::string(127, 'T'));
}

// Destroying objects that reuse another one's arrays frees none of them (ASan reports a second free).
TEST(MeshNodeRecord, SharedGeometryAndSharedLevelsAreNotFreedTwice) {
    const formats::MeshNodeDesc desc{
        "n", "NULL", Drawn(Quad(true, true, true), false), {}, {Drawn(Quad(false, false, false), false)}};
    CRecordStream in(NodeBytes(desc));
    CMeshNode source;
    ASSERT_TRUE(source.Read(in.File()));
    {
        CMeshGeometry alias;
        alias.m_bShared = 1;
        alias.m_nVertexCount = source.m_nVertexCount;
        alias.m_nFaceCount = source.m_nFaceCount;
        alias.m_pVertices = source.m_pVertices;
        alias.m_pFaces = source.m_pFaces;
        alias.m_pFaceNormals = source.m_pFaceNormals;
        alias.m_pSkin = source.m_pSkin;
        alias.m_pGroupFaceCounts = source.m_pGroupFaceCounts;
        alias.m_pDrawGroups = source.m_pDrawGroups;
        alias.m_nGroupCount = source.m_nGroupCount;
        for (int c = 0; c < 2; ++c) {
            alias.m_Channels[c] = source.m_Channels[c];
            alias.m_Channels[c].m_nShared = 1;
        }
        CMeshNode instance;
        instance.m_bSharedLods = 1;
        instance.m_Lods = source.m_Lods;
        CMeshGeometry channelsOnly;  // owns its counts but borrows the channels
        for (int c = 0; c < 2; ++c) {
            channelsOnly.m_Channels[c] = source.m_Channels[c];
            channelsOnly.m_Channels[c].m_nShared = 1;
        }
    }
    ExpectNode(desc, source);  // still whole after the borrowers died
}

// Damaged records: each read fails and the node keeps what it held before.
struct DamageCase {
    const char* name;
    std::function<void(formats::MeshNodeDesc&)> editDesc;
    std::function<void(std::vector<std::uint8_t>&)> editBytes;
};

void PatchI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t n) {
    std::memcpy(bytes.data() + at, &n, 4);
}

formats::MeshNodeDesc DamageBase() {
    return {"base", "NULL", Drawn(Quad(true, true, true), false), mesh_test::TwoDeepMaterial(), {}};
}

// Offsets inside DamageBase's bytes (four vertices, two faces).
constexpr std::size_t kVertexCountAt = 256;
constexpr std::size_t kFaceCountAt = 260;
constexpr std::size_t kSkinAt = 264 + 4 * 28 + 2 * 12 + 2 * 16 + 1;

std::vector<DamageCase> DamageCases() {
    using Desc = formats::MeshNodeDesc;
    using Bytes = std::vector<std::uint8_t>;
    std::vector<DamageCase> cases;
    for (std::int32_t n : {-1, 70000, 65537, INT_MAX})
        cases.push_back({"vertex count", nullptr, [n](Bytes& b) { PatchI32(b, kVertexCountAt, n); }});
    for (std::int32_t n : {-1, 3, INT_MAX})
        cases.push_back({"face count", nullptr, [n](Bytes& b) { PatchI32(b, kFaceCountAt, n); }});
    for (std::int32_t n : {-1, INT_MAX})
        cases.push_back({"influence count", nullptr, [n](Bytes& b) { PatchI32(b, kSkinAt + 4, n); }});
    cases.push_back({"face corner", [](Desc& d) { d.geometry.faces[1].c = 4; }, nullptr});
    cases.push_back({"uv corner", [](Desc& d) { d.geometry.channels[0]->corners[0][1] = 4; }, nullptr});
    cases.push_back(
        {"channel-1 uv corner", [](Desc& d) { d.geometry.channels[1]->corners[1][2] = 6; }, nullptr});
    cases.push_back({"channel-0 map", [](Desc& d) { d.geometry.channels[0]->vertexMap[2] = 4; }, nullptr});
    cases.push_back(
        {"channel-1 map into channel 0", [](Desc& d) { d.geometry.channels[1]->vertexMap[5] = 4; }, nullptr});
    cases.push_back(
        {"rigid with two influences",
         [](Desc& d) { d.geometry.skin[0].influences.push_back(d.geometry.skin[0].influences[0]); },
         nullptr});
    cases.push_back(
        {"rigid without influence", [](Desc& d) { d.geometry.skin[1].influences.clear(); }, nullptr});
    cases.push_back({"negative group faces", [](Desc& d) { d.geometry.groupFaceCounts = {3, -1}; }, nullptr});
    cases.push_back({"group faces past the faces",
                     [](Desc& d) {
                         d.geometry.groupFaceCounts = {2, 1};
                     },
                     nullptr});
    cases.push_back({"group count past the groups written",
                     [](Desc& d) {
                         d.geometry.groupFaceCounts = {1, 1, 0};
                     },
                     [](Bytes& b) {
                         // The third group's entry is missing from the draw groups: the bytes run out.
                         b.resize(b.size() - 4 - 305 * 4 - 2);
                     }});
    cases.push_back({"strip index at the draw vertex count",
                     [](Desc& d) {
                         // Skinned, so the strips index the four channel-0 UV vertices.
                         d.geometry.drawGroups[1][0][0].indices.back() = 4;
                     },
                     nullptr});
    cases.push_back({"33 nested sub-materials",
                     [](Desc& d) {
                         formats::MaterialRecordDesc m = mesh_test::MaterialOf(1, "deepest");
                         for (int i = 0; i < 33; ++i) m = mesh_test::MaterialOf(0, "level", "", {m});
                         d.material = m;
                     },
                     nullptr});
    cases.push_back(
        {"sub-material count", nullptr, [](Bytes& b) { PatchI32(b, b.size() - 4 - 3 * 305 - 4, -1); }});
    cases.push_back({"huge sub-material count", nullptr,
                     [](Bytes& b) { PatchI32(b, b.size() - 4 - 3 * 305 - 4, INT_MAX); }});
    cases.push_back({"level count", nullptr, [](Bytes& b) { PatchI32(b, b.size() - 4, -1); }});
    cases.push_back({"huge level count", nullptr, [](Bytes& b) { PatchI32(b, b.size() - 4, INT_MAX); }});
    return cases;
}

// Each damaged base read over a node that held earlier: refused, and the node unchanged.
void ExpectEachRefused(const std::vector<DamageCase>& cases, CRecordStream::Kind kind) {
    const formats::MeshNodeDesc earlier{"earlier",
                                        "NULL",
                                        Drawn(Quad(true, false, false), true),
                                        mesh_test::MaterialOf(1, "e", "e.dds"),
                                        {std::nullopt}};
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        formats::MeshNodeDesc desc = DamageBase();
        if (c.editDesc) c.editDesc(desc);
        std::vector<std::uint8_t> bytes = NodeBytes(desc);
        if (c.editBytes) c.editBytes(bytes);
        CRecordStream good(NodeBytes(earlier));
        CMeshNode node;
        ASSERT_TRUE(node.Read(good.File()));
        CRecordStream bad(bytes, kind);
        EXPECT_FALSE(node.Read(bad.File()));
        ExpectNode(earlier, node);
    }
}

TEST(MeshNodeRecord, DamagedRecordsAreRefusedAndLeaveTheNodeAsItWas) {
    ExpectEachRefused(DamageCases(), CRecordStream::kSized);
    // The undamaged base and a chain of exactly 32 nested sub-materials still read.
    formats::MeshNodeDesc deep = DamageBase();
    formats::MaterialRecordDesc m = mesh_test::MaterialOf(1, "deepest");
    for (int i = 0; i < 32; ++i) m = mesh_test::MaterialOf(0, "level", "", {m});
    deep.material = m;
    for (const formats::MeshNodeDesc& desc : {DamageBase(), deep}) {
        CRecordStream in(NodeBytes(desc));
        CMeshNode node;
        EXPECT_TRUE(node.Read(in.File()));
    }
}

// A pipe cannot tell its size: there a count is bounded by kUnsizedStreamBytes instead of the bytes
// left, so the huge counts of the damage table are refused as they are on a file, not allocated.
TEST(MeshNodeRecord, AStreamOfUnknownSizeReadsGoodNodesAndRefusesHugeCounts) {
    {
        formats::MeshNodeDesc desc = DamageBase();
        desc.lods = {Drawn(Quad(false, false, false), false), std::nullopt};
        CRecordStream in(NodeBytes(desc), CRecordStream::kUnsized);
        ASSERT_EQ(in.Position(), -1);  // really a stream that cannot tell where it is
        CMeshNode node;
        ASSERT_TRUE(node.Read(in.File()));
        ExpectNode(desc, node);
    }
    std::vector<DamageCase> cases = DamageCases();
    const auto nPastBound = static_cast<std::int32_t>(kUnsizedStreamBytes / 28 + 1);
    cases.push_back({"face count past the bound", nullptr,
                     [nPastBound](std::vector<std::uint8_t>& b) { PatchI32(b, kFaceCountAt, nPastBound); }});
    ExpectEachRefused(cases, CRecordStream::kUnsized);
}

// A count inside the bound can still ask for more than memory holds (here eight bytes of level
// pointer per one-byte level flag): the allocation failure is a refusal, not an abort.
TEST(MeshNodeRecordDeathTest, RunningOutOfMemoryOnAPipeRefusesTheNode) {
    if (!platform::testing::CanLimitAddressSpace()) GTEST_SKIP() << "no address-space cap in this build";
    std::vector<std::uint8_t> bytes = NodeBytes(DamageBase());
    PatchI32(bytes, bytes.size() - 4, static_cast<std::int32_t>(kUnsizedStreamBytes));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CRecordStream in(bytes, CRecordStream::kUnsized);
            if (!platform::testing::LimitAddressSpace(32u << 20)) std::_Exit(3);
            CMeshNode node;
            const bool bRead = node.Read(in.File());
            std::_Exit(!bRead && node.m_nVertexCount == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MeshNodeRecord, ARecordCutAtAnyFieldBoundaryIsRefused) {
    formats::MeshNodeDesc desc = DamageBase();
    desc.lods = {Drawn(Quad(true, false, false), false), std::nullopt,
                 Drawn(Quad(false, false, false), true)};
    std::vector<std::size_t> ends;
    const std::vector<std::uint8_t> bytes = NodeBytes(desc, &ends);
    ASSERT_GT(ends.size(), 50u);
    ASSERT_EQ(ends.back(), bytes.size());
    const formats::MeshNodeDesc earlier{"earlier", "NULL", {}, {}, {}};
    for (std::size_t nCut : ends) {
        if (nCut == bytes.size()) continue;
        SCOPED_TRACE(nCut);
        CRecordStream good(NodeBytes(earlier));
        CMeshNode node;
        ASSERT_TRUE(node.Read(good.File()));
        CRecordStream cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(nCut)));
        EXPECT_FALSE(node.Read(cut.File()));
        ExpectNode(earlier, node);
    }
    CMeshNode node;
    EXPECT_FALSE(node.Read(nullptr));
    EXPECT_FALSE(node.CopyFrom(nullptr));
    CMeshGeometry geometry;
    EXPECT_FALSE(geometry.Read(nullptr));
    EXPECT_FALSE(geometry.CopyFrom(nullptr));
}

// A terrain-like grid of nWide x nDeep vertices with both channels (channel 1 splitting every
// fourth row) and strips: arrays long enough for the readers' whole-array checks.
formats::MeshNodeDesc RecordGridNode(int nWide, int nDeep, bool bLists) {
    formats::MeshNodeDesc node;
    node.name = "grid";
    formats::GeometryBlockDesc& block = node.geometry;
    formats::UvChannelRecordDesc channel0, channel1;
    for (int z = 0; z < nDeep; ++z)
        for (int x = 0; x < nWide; ++x) {
            formats::MeshVertexDesc vertex;
            vertex.position = {static_cast<float>(x), static_cast<float>((x * z) % 3), static_cast<float>(z)};
            vertex.normal = {0.0f, 1.0f, 0.0f};
            vertex.extra = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(z), 7, 9};
            block.vertices.push_back(vertex);
            channel0.coordinates.push_back(
                {static_cast<float>(x) / nWide, static_cast<float>(z) / nDeep, 0.0f});
            channel1.coordinates.push_back(
                {static_cast<float>(z) / nDeep, static_cast<float>(x) / nWide, 0.0f});
        }
    for (int z = 0; z + 1 < nDeep; ++z)
        for (int x = 0; x + 1 < nWide; ++x) {
            const auto v = static_cast<std::uint16_t>(z * nWide + x);
            const auto right = static_cast<std::uint16_t>(v + 1), up = static_cast<std::uint16_t>(v + nWide),
                       diagonal = static_cast<std::uint16_t>(v + nWide + 1);
            const std::int32_t nMaterial = z % 4 == 3 ? 1 : 0;
            block.faces.push_back({v, right, up, static_cast<std::uint16_t>(x), nMaterial, -1, 0});
            block.faces.push_back({right, diagonal, up, 0, nMaterial, 0x66, 0});
            block.faceNormals.push_back({0.0f, 1.0f, 0.0f});
            block.faceNormals.push_back({0.0f, 1.0f, 0.0f});
            for (formats::UvChannelRecordDesc* pChannel : {&channel0, &channel1}) {
                pChannel->corners.push_back({v, right, up});
                pChannel->corners.push_back({right, diagonal, up});
            }
        }
    block.channels[0] = channel0;
    block.channels[1] = channel1;
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    EXPECT_TRUE(formats::MakeDrawGroups(block, bLists));
    node.material = mesh_test::MaterialOf(1, "ground", "ground.dds");
    node.lods = {std::nullopt, block};
    return node;
}

// The demo installation's stored nodes (standard and tree meshes, a vehicle's parts) and two grids.
std::vector<formats::MeshNodeDesc> DemoAndGridNodes() {
    std::vector<formats::MeshNodeDesc> nodes;
    for (const formats::SmfDesc& smf :
         {formats::MakeDemoCrateSmf(), formats::MakeDemoPaneSmf(), formats::MakeDemoLadderSmf(),
          formats::MakeDemoBombSmf(), formats::MakeDemoFlagPoleSmf(), formats::MakeDemoCablePoleSmf(),
          formats::MakeDemoWallSmf(), formats::MakeDemoStepSmf(), formats::MakeDemoSupplyBoxSmf("medibox")})
        nodes.insert(nodes.end(), smf.lods.begin(), smf.lods.end());
    const formats::TmfDesc pine = formats::MakeDemoPineTmf();
    nodes.insert(nodes.end(), pine.solid.begin(), pine.solid.end());
    nodes.insert(nodes.end(), pine.passThrough.begin(), pine.passThrough.end());
    for (const formats::PartMeshDesc& part : {formats::MakeDemoPlaneBody(), formats::MakeDemoHeliBody()}) {
        nodes.insert(nodes.end(), part.nodes.begin(), part.nodes.end());
        nodes.insert(nodes.end(), part.shadowNodes.begin(), part.shadowNodes.end());
    }
    nodes.push_back(RecordGridNode(37, 23, false));
    nodes.push_back(RecordGridNode(19, 41, true));
    return nodes;
}

// Where an index of a block may point: one past the highest entry of the array it indexes.
struct IndexArrayEdit {
    const char* what;
    std::int32_t nLimit;
    std::size_t nCount;
    std::function<void(formats::GeometryBlockDesc&, std::size_t, std::uint16_t)> set;
};

std::vector<IndexArrayEdit> IndexArrayEdits(const formats::GeometryBlockDesc& block) {
    std::vector<IndexArrayEdit> edits;
    const auto nVertices = static_cast<std::int32_t>(block.vertices.size());
    const std::size_t nFaces = block.faces.size();
    edits.push_back({"face corner a", nVertices, nFaces,
                     [](auto& b, std::size_t i, std::uint16_t n) { b.faces[i].a = n; }});
    edits.push_back({"face corner b", nVertices, nFaces,
                     [](auto& b, std::size_t i, std::uint16_t n) { b.faces[i].b = n; }});
    edits.push_back({"face corner c", nVertices, nFaces,
                     [](auto& b, std::size_t i, std::uint16_t n) { b.faces[i].c = n; }});
    std::int32_t nDrawVertices = nVertices;
    for (int c = 0; c < 2; ++c) {
        if (!block.channels[c]) continue;
        const auto nCount = static_cast<std::int32_t>(block.channels[c]->coordinates.size());
        const std::int32_t nMapTarget =
            c == 0 ? nVertices : static_cast<std::int32_t>(block.channels[0]->coordinates.size());
        edits.push_back(
            {c == 0 ? "channel-0 corner" : "channel-1 corner", nCount, 3 * nFaces,
             [c](auto& b, std::size_t i, std::uint16_t n) { b.channels[c]->corners[i / 3][i % 3] = n; }});
        edits.push_back({c == 0 ? "channel-0 map" : "channel-1 map", nMapTarget,
                         block.channels[c]->vertexMap.size(),
                         [c](auto& b, std::size_t i, std::uint16_t n) { b.channels[c]->vertexMap[i] = n; }});
        if (c == 0 || block.skin.empty()) nDrawVertices = nCount;
    }
    for (std::size_t g = 0; g < block.drawGroups.size(); ++g)
        for (std::size_t b = 0; b < block.drawGroups[g].size(); ++b)
            for (std::size_t p = 0; p < block.drawGroups[g][b].size(); ++p)
                edits.push_back({"strip index", nDrawVertices, block.drawGroups[g][b][p].indices.size(),
                                 [g, b, p](auto& d, std::size_t i, std::uint16_t n) {
                                     d.drawGroups[g][b][p].indices[i] = n;
                                 }});
    return edits;
}

TEST(MeshNodeRecord, DemoAndGridNodesReadWholeAndAnyIndexLeavingItsArrayRefusesThem) {
    const formats::MeshNodeDesc earlier{"earlier", "NULL", Drawn(Quad(true, false, false), true), {}, {}};
    int nRefusals = 0;
    for (const formats::MeshNodeDesc& desc : DemoAndGridNodes()) {
        SCOPED_TRACE(desc.name);
        {
            CRecordStream in(NodeBytes(desc));
            CMeshNode node;
            ASSERT_TRUE(node.Read(in.File()));
            ExpectNode(desc, node);
        }
        if (desc.geometry.vertices.empty() || desc.geometry.faces.empty()) continue;
        // Each index array of the node's own block and of its last level: the first, a middle and
        // the last entry set to the array's end (and to the top of the 16-bit range), one at a time.
        for (const bool bLevel : {false, true}) {
            if (bLevel && (desc.lods.empty() || !desc.lods.back())) continue;
            const formats::GeometryBlockDesc& block = bLevel ? *desc.lods.back() : desc.geometry;
            for (const IndexArrayEdit& edit : IndexArrayEdits(block)) {
                if (edit.nCount == 0 || edit.nLimit > 0xFFFF) continue;
                for (const std::size_t i : {std::size_t{0}, edit.nCount / 2, edit.nCount - 1})
                    for (const std::int32_t nBad : {edit.nLimit, std::int32_t{0xFFFF}}) {
                        SCOPED_TRACE(::testing::Message()
                                     << (bLevel ? "level " : "") << edit.what << " " << i << " = " << nBad);
                        formats::MeshNodeDesc damaged = desc;
                        edit.set(bLevel ? *damaged.lods.back() : damaged.geometry, i,
                                 static_cast<std::uint16_t>(nBad));
                        CRecordStream good(NodeBytes(earlier));
                        CMeshNode node;
                        ASSERT_TRUE(node.Read(good.File()));
                        CRecordStream bad(NodeBytes(damaged));
                        EXPECT_FALSE(node.Read(bad.File()));
                        ExpectNode(earlier, node);
                        ++nRefusals;
                    }
            }
        }
    }
    EXPECT_GT(nRefusals, 1200);
}

// The whole-array index checks of the reader against the entry-by-entry test they stand for (an
// index at or above the limit fails the array): every array length around the register widths,
// limits at both ends of the 16-bit range, and faces whose other fields are all ones.

bool EachIndexBelow(const std::vector<std::uint16_t>& indices, std::int32_t nLimit) {
    for (const std::uint16_t n : indices)
        if (n >= nLimit) return false;
    return true;
}

bool EachCornerBelow(const std::vector<MeshFace>& faces, std::int32_t nLimit) {
    for (const MeshFace& face : faces)
        if (face.a >= nLimit || face.b >= nLimit || face.c >= nLimit) return false;
    return true;
}

constexpr std::int32_t kIndexRangeLimits[] = {-1,   0,     1,     2,     7,     8,     255,  256,
                                              4097, 32767, 32768, 32769, 65535, 65536, 70000};

// Lengths through the unrolled body (32 indices or 4 faces a step) and every tail after it.
std::vector<std::size_t> IndexRangeLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (const std::size_t n : {95u, 96u, 97u, 1000u, 4099u}) lengths.push_back(n);
    return lengths;
}

TEST(IndexRange, EveryArrayIsJudgedAsTheEntryByEntryTestJudgesIt) {
    std::mt19937 rng(181);
    int nAccepted = 0, nRefused = 0;
    auto expectSame = [&](const std::vector<std::uint16_t>& indices, const std::vector<MeshFace>& faces,
                          std::int32_t nLimit) {
        const bool bWant = EachIndexBelow(indices, nLimit);
        EXPECT_EQ(IndicesBelow(indices.data(), indices.size(), nLimit), bWant);
        EXPECT_EQ(FaceCornersBelow(faces.data(), faces.size(), nLimit), EachCornerBelow(faces, nLimit));
        (bWant ? nAccepted : nRefused) += 1;
    };
    for (const std::int32_t nLimit : kIndexRangeLimits)
        for (const std::size_t nLength : IndexRangeLengths()) {
            SCOPED_TRACE(::testing::Message() << "limit " << nLimit << ", length " << nLength);
            // Indices drawn below the limit (or anywhere when no index can pass it), then one
            // entry at a time raised to the limit itself and to the top of the range.
            const std::int32_t nTop = nLimit > 0 && nLimit <= 0x10000 ? nLimit - 1 : 0xFFFF;
            std::uniform_int_distribution<int> below(0, nTop);
            std::vector<std::uint16_t> indices(nLength);
            std::vector<MeshFace> faces(nLength);
            for (std::size_t i = 0; i < nLength; ++i) {
                indices[i] = static_cast<std::uint16_t>(below(rng));
                faces[i].a = static_cast<std::uint16_t>(below(rng));
                faces[i].b = static_cast<std::uint16_t>(below(rng));
                faces[i].c = static_cast<std::uint16_t>(below(rng));
                faces[i].unused0 = 0xFFFF;  // the fields after the corners are never indices
                faces[i].materialId = -1;
                faces[i].flag = -1;
                faces[i].unused1 = -1;
            }
            expectSame(indices, faces, nLimit);
            // Every position of the short arrays; the first, last and a few inner ones of the long.
            std::vector<std::size_t> positions;
            for (std::size_t i = 0; i < nLength; i += nLength <= 100 ? 1 : nLength / 7)
                positions.push_back(i);
            if (nLength > 0) positions.push_back(nLength - 1);
            for (const std::uint16_t nBad : {static_cast<std::uint16_t>(nLimit), std::uint16_t{0xFFFF}})
                for (const std::size_t i : positions) {
                    SCOPED_TRACE(::testing::Message() << "entry " << i << " = " << nBad);
                    const std::uint16_t nIndex = indices[i];
                    indices[i] = nBad;
                    for (std::uint16_t MeshFace::*pCorner : {&MeshFace::a, &MeshFace::b, &MeshFace::c}) {
                        const std::uint16_t nCorner = faces[i].*pCorner;
                        faces[i].*pCorner = nBad;
                        expectSame(indices, faces, nLimit);
                        faces[i].*pCorner = nCorner;
                    }
                    indices[i] = nIndex;
                }
        }
    // Both answers are well represented, so the table cannot agree on one answer alone.
    EXPECT_GT(nAccepted, 30000);
    EXPECT_GT(nRefused, 200000);
}

TEST(IndexRange, AnArrayReadFromTheMiddleOfABufferIsJudgedFromItsFirstEntry) {
    // The reader's arrays start wherever the allocator puts them: a start off the register width
    // must neither skip its first entries nor look at the entries before it.
    std::vector<std::uint16_t> buffer(200, 0);
    buffer[0] = buffer[1] = buffer[2] = 60000;  // before the array: never looked at
    for (std::size_t nStart = 3; nStart < 12; ++nStart) {
        SCOPED_TRACE(nStart);
        EXPECT_TRUE(IndicesBelow(buffer.data() + nStart, 150, 1));
        buffer[nStart] = 1;
        EXPECT_FALSE(IndicesBelow(buffer.data() + nStart, 150, 1));
        buffer[nStart] = 0;
        buffer[nStart + 149] = 1;
        EXPECT_FALSE(IndicesBelow(buffer.data() + nStart, 150, 1));
        EXPECT_TRUE(IndicesBelow(buffer.data() + nStart, 149, 1));  // the entry after it
        buffer[nStart + 149] = 0;
    }
}

}  // namespace
