// Tree and standard mesh files: written by our writer, read back, and refused when damaged.
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/static/StandardMesh.h"
#include "models/static/TreeMesh.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

using anim_test::CRecordStream;

// Changes the writer's string into the byte vector the record stream is built from; zero bytes
// inside it are kept because the whole range is copied.
std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Each call opens its own stream, so reading starts at the first byte and the same mesh object can
// be loaded several times in one test. The result is Load's own: 1 for success, -1 for a refused
// file.
int LoadSmf(CStandardMesh& mesh, const std::string& bytes, int nFlags = 0) {
    CRecordStream stream(Bytes(bytes));
    return mesh.Load(stream.File(), nullptr, nullptr, nFlags);
}

int LoadTmf(CTreeMesh& mesh, const std::string& bytes, int nFlags = 0) {
    CRecordStream stream(Bytes(bytes));
    return mesh.Load(stream.File(), nullptr, nullptr, nFlags);
}

// Collects the ids in the order the tree stores its triangles. A mesh without a tree gives an
// empty list, so callers can ask after a failed load too.
std::vector<int> TriangleIds(const CStaticMesh& mesh) {
    std::vector<int> ids;
    if (!mesh.m_pObbTree) return ids;
    for (int i = 0; i < mesh.m_pObbTree->GetTriangleCount(); ++i)
        ids.push_back(mesh.m_pObbTree->GetTriangles()[i].m_nId);
    return ids;
}

bool Has(const std::vector<int>& ids, int nId) {
    return std::find(ids.begin(), ids.end(), nId) != ids.end();
}

TEST(StandardMeshFile, TheCrateLoadsWithItsLevelsHullHelperAndAdjacency) {
    const formats::SmfDesc crate = formats::MakeDemoCrateSmf();
    CStandardMesh mesh;
    // The recorder has to exist before the load, or a box shown during it would not be among the
    // entries.
    platform::testing::MessageBoxRecorder boxes;
    ASSERT_EQ(LoadSmf(mesh, formats::WriteSmf(crate)), 1);
    EXPECT_TRUE(boxes.Entries().empty());
    EXPECT_STREQ(mesh.m_szName, "kv_crate");
    EXPECT_EQ(mesh.m_nKind, 0);
    EXPECT_EQ(mesh.m_nFileValue, 128);
    ASSERT_EQ(mesh.m_Lods.size(), 2u);
    EXPECT_STREQ(mesh.m_Lods[1]->m_szName, "LOD1_crate");
    EXPECT_EQ(mesh.m_Lods[0]->m_nFaceCount, 12);
    ASSERT_EQ(mesh.m_Brushes.size(), 1u);
    ASSERT_EQ(mesh.m_Helpers.size(), 1u);
    ASSERT_TRUE(mesh.m_pAdjacency);
    ASSERT_EQ(mesh.m_pAdjacency->GetFaceCount(), 12);
    // The table has one entry per face with a neighbour for each edge, and -1 where an edge has
    // none. A closed box must not contain a -1.
    for (const auto& entry : mesh.m_pAdjacency->m_Neighbours)
        for (std::int32_t n : entry) EXPECT_GE(n, 0) << "a closed box has a neighbour on every edge";
    EXPECT_EQ(mesh.m_Box.max.y, 16.0f);
    // One side carries the reflective sub-material.
    const CMeshMaterial& material = *mesh.m_Lods[0]->m_pMaterial;
    ASSERT_EQ(material.m_nSubMaterialCount, 2);
    EXPECT_EQ(material.m_pSubMaterials[0].m_nReflective, 0);
    EXPECT_NE(material.m_pSubMaterials[1].m_nReflective, 0);
    // Segment-test ids are the first node's face indices.
    const std::vector<int> ids = TriangleIds(mesh);
    // Twelve faces give the ids 0 to 11, so finding 11 shows that the last face is in as well.
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_TRUE(Has(ids, 11));
}

TEST(StandardMeshFile, TheLadderKeepsTwoVolumesAndItsHelpersInOrder) {
    CStandardMesh mesh;
    ASSERT_EQ(LoadSmf(mesh, formats::WriteSmf(formats::MakeDemoLadderSmf())), 1);
    int nVolumes = 0, nSolid = 0;
    for (const auto& pBrush : mesh.m_Brushes) {
        // Kinds 1 and 2 both count as volumes; the comparison adds 0 or 1.
        nVolumes += pBrush->m_nKind == 1 || pBrush->m_nKind == 2;
        nSolid += pBrush->m_nKind == CBspBrush::kKindHull;
    }
    EXPECT_EQ(nVolumes, 2);
    EXPECT_EQ(nSolid, 1) << "the rails a climber is held against";
    ASSERT_EQ(mesh.m_Helpers.size(), 2u);
    EXPECT_STREQ(mesh.m_Helpers[0]->m_szName, "Bone_lad_Up");
    EXPECT_STREQ(mesh.m_Helpers[1]->m_szName, "Bone_lad_01");
    // The frames in the mesh's axes: Y into the ladder (+z), Z up; the top 7 in front of the
    // rails at their top, the exit 10 behind.
    struct Row {
        // One expected matrix row: which helper, which row r of its matrix, and the three values
        // in it.
        std::size_t nHelper;
        int r;
        float x, y, z;
    };
    // Rows 1 and 2 of a matrix are its Y and Z axes and row 3 is its position. The first three
    // entries test the top helper, the last one the exit helper's position.
    const Row rows[] = {{0, 1, 0, 0, 1}, {0, 2, 0, 1, 0}, {0, 3, 0, 20, -7}, {1, 3, 0, 20, 10}};
    for (const Row& row : rows) {
        const CMatrix4& m = mesh.m_Helpers[row.nHelper]->m_Matrix;
        EXPECT_FLOAT_EQ(m.m[row.r][0], row.x) << row.nHelper << " row " << row.r;
        EXPECT_FLOAT_EQ(m.m[row.r][1], row.y) << row.nHelper << " row " << row.r;
        EXPECT_FLOAT_EQ(m.m[row.r][2], row.z) << row.nHelper << " row " << row.r;
    }
    EXPECT_NE(std::strstr(mesh.m_szName, "ladder"), nullptr);
}

TEST(StandardMeshFile, AFileValueOf64LoadsLike128) {
    formats::SmfDesc crate = formats::MakeDemoCrateSmf();
    CStandardMesh a, b;
    ASSERT_EQ(LoadSmf(a, formats::WriteSmf(crate)), 1);
    crate.fileValue = 64;
    ASSERT_EQ(LoadSmf(b, formats::WriteSmf(crate)), 1);
    EXPECT_EQ(b.m_nFileValue, 64);
    // Comparing the vectors whole also demands the same triangle order, not just the same set of
    // ids.
    EXPECT_EQ(TriangleIds(a), TriangleIds(b));
    EXPECT_EQ(a.m_Lods.size(), b.m_Lods.size());
    EXPECT_EQ(a.m_Brushes.size(), b.m_Brushes.size());
    // Both boxes come from the same written floats, so a comparison of the raw bytes is fair here.
    EXPECT_EQ(std::memcmp(&a.m_Box, &b.m_Box, sizeof a.m_Box), 0);
}

// Another version text shows the box once and fails; both kinds, several wrong texts.
TEST(StaticMeshFile, AWrongVersionTextIsRefusedWithTheBox) {
    struct Row {
        const char* szWhat;
        formats::StaticVersion version;
    };
    std::vector<Row> rows;
    formats::StaticVersion v = formats::StaticMeshVersion();
    v[14] = 'x';
    rows.push_back({"non-zero fifteenth byte", v});
    v = {};
    // The array is cleared first and 14 characters are copied without a terminator, so whatever
    // follows them is zero and only the text differs from a valid version.
    std::memcpy(v.data(), "V.e.r.0.0.0.1.", 14);
    rows.push_back({"the character files' version", v});
    v = formats::StaticMeshVersion();
    v[3] = 'X';
    rows.push_back({"one letter changed", v});
    for (const Row& row : rows) {
        // A fresh recorder for each row, so the count of two below covers just this row's two
        // loads.
        platform::testing::MessageBoxRecorder boxes;
        formats::SmfDesc smf = formats::MakeDemoCrateSmf();
        smf.version = row.version;
        CStandardMesh standard;
        EXPECT_EQ(LoadSmf(standard, formats::WriteSmf(smf)), -1) << row.szWhat;
        formats::TmfDesc tmf = formats::MakeDemoPineTmf();
        tmf.version = row.version;
        CTreeMesh tree;
        EXPECT_EQ(LoadTmf(tree, formats::WriteTmf(tmf)), -1) << row.szWhat;
        const auto entries = boxes.Entries();
        // Stops here if a box is absent, because the lines below index both entries. Their order
        // is the order of loading: standard, then tree.
        ASSERT_EQ(entries.size(), 2u) << row.szWhat;
        EXPECT_EQ(entries[0].text, "Invalid StandardMesh file version.");
        EXPECT_EQ(entries[1].text, "Invalid TreeMesh file version.");
        for (const auto& e : entries) {
            EXPECT_EQ(e.caption, "Error");
            // The mask keeps only the icon bits of the box's style, so its buttons and other flags
            // do not matter.
            EXPECT_EQ(e.uType & 0xF0u, static_cast<UINT>(MB_ICONWARNING));
        }
        EXPECT_TRUE(standard.m_Lods.empty());
        EXPECT_TRUE(tree.m_SolidNodes.empty());
    }
}

// The loading thread reads the meshes: its box is shown (and recorded) from that thread.
TEST(StaticMeshFile, TheVersionBoxComesFromTheLoadingThread) {
    platform::testing::MessageBoxRecorder boxes;
    formats::TmfDesc tmf = formats::MakeDemoPineTmf();
    tmf.version[5] = '9';
    const std::string bytes = formats::WriteTmf(tmf);
    // The thread fills these two through the lambda's references. They are read only after join,
    // which makes the access free of a race.
    int nResult = 0;
    DWORD dwLoader = 0;
    std::thread loader([&] {
        dwLoader = GetCurrentThreadId();
        CTreeMesh tree;
        nResult = LoadTmf(tree, bytes);
    });
    loader.join();
    EXPECT_EQ(nResult, -1);
    const auto entries = boxes.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Invalid TreeMesh file version.");
    EXPECT_EQ(entries[0].dwThreadId, dwLoader);
    // Without this, the check above would also pass if the loader had run on the test's own
    // thread.
    EXPECT_NE(dwLoader, GetCurrentThreadId());
}

// Cut at every field boundary (and one byte into each field): refused, empty, no box.
TEST(StaticMeshFile, CutFilesAreRefusedWithoutABox) {
    platform::testing::MessageBoxRecorder boxes;
    std::vector<std::size_t> smfEnds, tmfEnds;
    const std::string smf = formats::WriteSmf(formats::MakeDemoCrateSmf(), &smfEnds);
    const std::string tmf = formats::WriteTmf(formats::MakeDemoPineTmf(), &tmfEnds);
    // The last recorded end being the file's size shows that the list reaches the end of the file,
    // so the cuts taken from it cover the whole length.
    ASSERT_EQ(smfEnds.back(), smf.size());
    ASSERT_EQ(tmfEnds.back(), tmf.size());
    // Two extra cuts the list does not supply: an empty file, and one that ends in the middle of
    // the version text.
    std::vector<std::size_t> smfCuts{0, 7};
    for (std::size_t n : smfEnds)
        if (n < smf.size()) {
            smfCuts.push_back(n);
            smfCuts.push_back(n + 1);
        }
    for (std::size_t n : smfCuts) {
        CStandardMesh mesh;
        EXPECT_EQ(LoadSmf(mesh, smf.substr(0, n)), -1) << n;
        EXPECT_TRUE(mesh.m_Lods.empty()) << n;
        EXPECT_TRUE(mesh.m_Brushes.empty()) << n;
        EXPECT_EQ(mesh.m_szName[0], '\0') << n;
    }
    std::vector<std::size_t> tmfCuts{0, 7};
    for (std::size_t n : tmfEnds)
        if (n < tmf.size()) {
            tmfCuts.push_back(n);
            tmfCuts.push_back(n + 1);
        }
    for (std::size_t n : tmfCuts) {
        CTreeMesh mesh;
        EXPECT_EQ(LoadTmf(mesh, tmf.substr(0, n)), -1) << n;
        EXPECT_TRUE(mesh.m_SolidNodes.empty()) << n;
        EXPECT_TRUE(mesh.m_PassThroughNodes.empty()) << n;
        EXPECT_EQ(mesh.m_pObbTree, nullptr) << n;
    }
    // A version that is cut short is a plain failure; the box belongs to a version that was read
    // in full and does not match.
    EXPECT_TRUE(boxes.Entries().empty());
}

// Overwrites four bytes in place and keeps the length, so the later fields stay where they were.
// nAt + 4 must not pass the end of the string.
void PutI32(std::string& bytes, std::size_t nAt, std::int32_t n) {
    std::memcpy(&bytes[nAt], &n, 4);
}

TEST(StaticMeshFile, BadCountsAndAMisSizedAdjacencyAreRefused) {
    platform::testing::MessageBoxRecorder boxes;
    std::vector<std::size_t> ends;
    const std::string smf = formats::WriteSmf(formats::MakeDemoCrateSmf(), &ends);
    // ends: version, fileValue, node count, ...
    for (std::int32_t nCount : {-1, 1 << 30}) {
        std::string bad = smf;
        // A field starts where the one before it ends, so ends[1], the end of the file value, is
        // the offset of the node count.
        PutI32(bad, ends[1], nCount);
        CStandardMesh mesh;
        EXPECT_EQ(LoadSmf(mesh, bad), -1) << nCount;
    }
    // A table of 11 faces (itself well formed) for a first node of 12.
    formats::SmfDesc crate = formats::MakeDemoCrateSmf();
    // Each entry of -1 is valid by itself, which leaves the number of faces as the one thing wrong
    // with the table.
    crate.tail.adjacency.assign(11, {-1, -1, -1});
    CStandardMesh mesh;
    EXPECT_EQ(LoadSmf(mesh, formats::WriteSmf(crate)), -1);
    EXPECT_EQ(mesh.m_pAdjacency, nullptr);
    EXPECT_TRUE(mesh.m_Lods.empty());
    // No table at all is fine.
    crate.tail.adjacency.clear();
    // The same mesh object is loaded again after its refusal, so this also shows that a failed
    // load does not spoil a later one.
    EXPECT_EQ(LoadSmf(mesh, formats::WriteSmf(crate)), 1);
    EXPECT_EQ(mesh.m_pAdjacency, nullptr);

    std::vector<std::size_t> tmfEnds;
    const std::string tmf = formats::WriteTmf(formats::MakeDemoPineTmf(), &tmfEnds);
    // tmfEnds: version, name, box, solid count, ...
    for (std::int32_t nCount : {-5, 0x7FFFFFFF}) {
        std::string bad = tmf;
        PutI32(bad, tmfEnds[2], nCount);
        CTreeMesh tree;
        EXPECT_EQ(LoadTmf(tree, bad), -1) << nCount;
    }
    EXPECT_TRUE(boxes.Entries().empty());
}

// A list whose vertices add up past what 16-bit offsets reach is refused.
TEST(TreeMeshFile, AListOfMoreThan65536VerticesIsRefused) {
    formats::TmfDesc pine = formats::MakeDemoPineTmf();
    formats::MeshNodeDesc big = pine.passThrough[0];
    // Two nodes of 35,000 vertices each: each is valid alone, together they are 70,000.
    big.geometry.vertices.resize(35000, big.geometry.vertices[0]);
    // The coordinates and the vertex map grow with the vertices to keep the node consistent;
    // otherwise it could be refused for a reason other than the total.
    if (big.geometry.channels[0]) {
        big.geometry.channels[0]->coordinates.resize(35000, {0, 0, 0});
        big.geometry.channels[0]->vertexMap.resize(35000, 0);
    }
    pine.passThrough = {big, big};
    CTreeMesh tree;
    EXPECT_EQ(LoadTmf(tree, formats::WriteTmf(pine)), -1);
    // The control case: one such node stays below 65,536 and loads, so the sum over the list was
    // what failed above.
    pine.passThrough = {big};
    EXPECT_EQ(LoadTmf(tree, formats::WriteTmf(pine)), 1);
}

TEST(TreeMeshFile, ThePineLoadsWithIdsByListAndTheCapLeftOutUnderFlags0) {
    const formats::TmfDesc pine = formats::MakeDemoPineTmf();
    const std::string bytes = formats::WriteTmf(pine);
    CTreeMesh tree;
    ASSERT_EQ(LoadTmf(tree, bytes, 0), 1);
    EXPECT_STREQ(tree.m_szName, "kv_pine");
    EXPECT_EQ(tree.m_nKind, 1);
    ASSERT_EQ(tree.m_SolidNodes.size(), 1u);
    ASSERT_EQ(tree.m_PassThroughNodes.size(), 2u);
    // A tree builds no adjacency: the call returns 0 and leaves the pointer null.
    EXPECT_EQ(tree.BuildFaceAdjacency(), 0);
    EXPECT_EQ(tree.m_pAdjacency, nullptr);
    // The trunk's cap (face 6) carries "f".
    int nCap = -1;
    // The cap is found by its flag, so the test does not depend on where the writer puts that
    // face.
    for (int f = 0; f < tree.m_SolidNodes[0]->m_nFaceCount; ++f)
        if (tree.m_SolidNodes[0]->m_pFaces[f].flag == 'f') nCap = f;
    ASSERT_GE(nCap, 0);
    const std::vector<int> without = TriangleIds(tree);
    EXPECT_FALSE(Has(without, nCap));
    // Pass-through ids are 100,000 times the node's place counted from 1, plus the face: 100000 is
    // face 0 of the first crown and 200003 is face 3 of the second.
    EXPECT_TRUE(Has(without, 100000));
    EXPECT_TRUE(Has(without, 200003));
    CTreeMesh all;
    // With flags 1 the cap takes part in the segment tests, and the list grows by exactly that one
    // triangle.
    ASSERT_EQ(LoadTmf(all, bytes, 1), 1);
    EXPECT_TRUE(Has(TriangleIds(all), nCap));
    EXPECT_EQ(TriangleIds(all).size(), without.size() + 1);
}

// Ids by node position: solid node 2 face 7, pass-through nodes 1 and 3 face 7.
TEST(TreeMeshFile, TriangleIdsFollowTheNodesPlaceInItsList) {
    formats::TmfDesc tmf;
    tmf.name = "ids";
    formats::MeshNodeDesc node = formats::MakeTexturedNode("n", formats::TexturedBox({0, 0, 0}, {1, 1, 1}),
                                                           formats::TextureMaterial("m", ""));
    ASSERT_FALSE(node.name.empty());
    tmf.solid = {node, node, node};
    tmf.passThrough = {node, node, node};
    tmf.tail.kind = 1;
    CTreeMesh tree;
    ASSERT_EQ(LoadTmf(tree, formats::WriteTmf(tmf), 1), 1);
    const std::vector<int> ids = TriangleIds(tree);
    // Six copies of a box with 12 triangles each.
    EXPECT_EQ(ids.size(), 72u);
    // A solid node adds 20,000 times its place counted from 0, so face 7 gives 7, 20007 and 40007.
    // Pass-through nodes count from 1 in steps of 100,000: 100007, 200007, 300007.
    for (int nId : {7, 20007, 40007, 100007, 200007, 300007, 300011}) EXPECT_TRUE(Has(ids, nId)) << nId;
    // The first ids past each range: a fourth solid node, a fourth pass-through node and a
    // thirteenth face.
    for (int nId : {60000, 400000, 12}) EXPECT_FALSE(Has(ids, nId)) << nId;
    for (int nId : ids) {
        if (nId >= 100000) {
            EXPECT_LT(nId % 100000, 12);
        }
    }
}

}  // namespace
