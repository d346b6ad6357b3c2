// Prefabs: the generated flag read back and waving, the version text and damaged files, the clock,
// rotation-only controllers, drawing (blended groups twice, nodes without a bone, placement),
// exports (the mapping channel, bone selection with its ancestor walk) and device loss.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/MessageBoxRecorder.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/anim/tests/RecordStream.h"
#include "models/ase/AseModel.h"
#include "models/ase/tests/AseTestSupport.h"
#include "models/prefab/PrefabMesh.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace {

// Takes the bytes by value, so a caller can hand over a temporary or keep its own copy. The null
// renderer default is for tests that look at parsed data alone: the load still returns 1, because
// failing to create the buffers is not part of Load's result.
int LoadBytes(CPrefabMesh& prefab, std::vector<std::uint8_t> bytes, CRenderer* pRenderer = nullptr) {
    anim_test::CRecordStream stream(std::move(bytes));
    return prefab.Load(stream.File(), pRenderer, nullptr);
}

class Prefab : public texture_test::RecordRendererTest {
protected:
    // Copies the first nCount vertices out of the vertex buffer. Offset 0 with size 0 locks the
    // whole buffer, so nCount must not exceed the vertices it holds. When the lock yields no
    // pointer the result stays zero-filled and the expectation has already reported the failure.
    std::vector<BlendVertex> Read(CPrefabMesh& prefab, std::size_t nCount) {
        std::vector<BlendVertex> out(nCount);
        BYTE* p = nullptr;
        EXPECT_EQ(prefab.m_pVertexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        if (p != nullptr) std::memcpy(out.data(), p, out.size() * sizeof(BlendVertex));
        prefab.m_pVertexBuffer->Unlock();
        return out;
    }
    // Clears the log first, so that draw 0 in a later check is the first draw of this call and not
    // one left from an earlier scene. The log is kept after the scene ends for the caller to
    // inspect, and Render's own result, including a -1, is passed through.
    int RenderScene(CPrefabMesh& prefab) {
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int nTriangles = prefab.Render(&m_renderer);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return nTriangles;
    }
};

// Counts one pass over the node's groups, so a blended node has to be doubled by the caller. Type
// 0 is a triangle list with three indices a triangle, the rest are counted as strips, where each
// index after the second adds one: 12 indices give 4 triangles as a list and 10 as a strip.
int PrefabDrawnTriangles(const CMeshGeometry& g) {
    int n = 0;
    for (int gi = 0; gi < g.m_nGroupCount; ++gi)
        for (int b = 0; b < g.m_pDrawGroups[gi].m_nBatchCount; ++b)
            for (int p = 0; p < g.m_pDrawGroups[gi].m_pBatches[b].m_nPrimitiveCount; ++p) {
                const PrimitiveGroup& group = g.m_pDrawGroups[gi].m_pBatches[b].m_pPrimitives[p];
                n += group.type == 0 ? static_cast<int>(group.indexCount / 3)
                                     : static_cast<int>(group.indexCount) - 2;
            }
    return n;
}

TEST_F(Prefab, GeneratedFlagLoadsAndWaves) {
    CPrefabMesh flag;
    ASSERT_EQ(LoadBytes(flag, formats::PrefabBytes(formats::MakeDemoFlag(1)), &m_renderer), 1);
    ASSERT_EQ(flag.m_Nodes.size(), 2u);
    ASSERT_EQ(flag.m_Bones.size(), 3u);
    ASSERT_EQ(flag.m_Controllers.size(), 3u);
    EXPECT_EQ(flag.m_fLength, 2.0f);
    EXPECT_EQ(flag.m_fSpeed, 1.0f);
    EXPECT_GT(flag.m_BoundingSphere.radius, 1.0f);
    // Bones refer to their parents by pointer once loaded. The chain is checked at its last bone,
    // which must hang from Flag_B1 and not directly from the root.
    ASSERT_NE(flag.m_Bones[2]->m_pParent, nullptr);
    EXPECT_STREQ(flag.m_Bones[2]->m_pParent->m_szName, "Flag_B1");
    EXPECT_STREQ(flag.m_Nodes[0]->m_pMaterial->m_szTextureName, "kv_flag_1.dds");
    ASSERT_NE(flag.m_pVertexBuffer, nullptr);
    // The nodes' vertices lie one after the other in the shared buffer, in node order. So indices
    // below nPole belong to the pole and those from nPole to nAll to the cloth.
    const std::size_t nPole = static_cast<std::size_t>(flag.m_Nodes[0]->m_Channels[0].m_nCount);
    const std::size_t nAll = nPole + static_cast<std::size_t>(flag.m_Nodes[1]->m_Channels[0].m_nCount);
    // Animate has to come before UpdateVertices: it poses the bones and skins into the nodes' own
    // arrays, and UpdateVertices then copies these to the buffer. Without the second call Read
    // would return the previous pose.
    ASSERT_EQ(flag.Animate(), 1);
    ASSERT_EQ(flag.UpdateVertices(0), 1);
    const auto still = Read(flag, nAll);
    ASSERT_EQ(flag.AdvanceTime(0.5f), 1);
    ASSERT_EQ(flag.Animate(), 1);
    ASSERT_EQ(flag.UpdateVertices(0), 1);
    const auto waved = Read(flag, nAll);
    // The pole stays; the cloth's far columns have swung.
    EXPECT_EQ(std::memcmp(still.data(), waved.data(), nPole * sizeof(BlendVertex)), 0);
    // Component 1 is the authored y, a horizontal axis since the geometry is z up, so this
    // measures the sideways swing. The largest shift is taken because vertices near the pole
    // hardly need to move.
    float fMoved = 0.0f;
    for (std::size_t i = nPole; i < nAll; ++i)
        fMoved = std::max(fMoved, std::fabs(waved[i].position[1] - still[i].position[1]));
    EXPECT_GT(fMoved, 0.2f);
    // Skinning has already been applied to the positions on the processor, so the vertices must
    // not carry a blend weight that would ask the device to blend them again.
    for (const BlendVertex& v : waved) EXPECT_EQ(v.weights[0], 0.0f);
    EXPECT_GT(RenderScene(flag), 0);
}

TEST_F(Prefab, VersionTextIsCheckedWithABox) {
    platform::testing::MessageBoxRecorder boxes;
    CPrefabMesh prefab;
    // A good load comes first, so the refused ones below have contents they could spoil. The
    // texture name of flag 0 is looked for at the end.
    ASSERT_EQ(LoadBytes(prefab, formats::PrefabBytes(formats::MakeDemoFlag(0))), 1);
    formats::PrefabDesc desc = formats::MakeDemoFlag(2);
    // Same length as the accepted text with one digit changed, so the refusal comes from comparing
    // the characters and not from a shifted layout.
    desc.version = "V.e.r.0.0.1.1.";
    EXPECT_EQ(LoadBytes(prefab, formats::PrefabBytes(desc)), -1);
    std::vector<std::uint8_t> bytes = formats::PrefabBytes(formats::MakeDemoFlag(2));
    // The magic is 14 characters and a terminator, 15 bytes in all. Index 14 is that terminator,
    // so this shows that the comparison covers it too and not just the visible text.
    bytes[14] = 1;
    EXPECT_EQ(LoadBytes(prefab, bytes), -1);
    const auto entries = boxes.Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.text, "Invalid PrefabMesh file version.");
        EXPECT_EQ(entry.caption, "Error");
        EXPECT_EQ(entry.uType, 0x30u);
    }
    EXPECT_STREQ(prefab.m_Nodes[0]->m_pMaterial->m_szTextureName, "kv_flag_0.dds");  // unchanged
    // A null stream also gives -1, but without a box: the recorder still holds the two entries
    // from the wrong versions.
    EXPECT_EQ(prefab.Load(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(boxes.Entries().size(), 2u);
}

// Loads flag 0, then the damaged bytes into the same prefab. The refusal must give a reason on
// stderr, show no box and leave flag 0 in place, seen by its two nodes and by Flag_B2 still being
// bone 2. Capturing starts after the good load so that its output cannot satisfy the search.
void ExpectPrefabRefused(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    platform::testing::MessageBoxRecorder boxes;
    CPrefabMesh prefab;
    ASSERT_EQ(LoadBytes(prefab, formats::PrefabBytes(formats::MakeDemoFlag(0))), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(prefab, bytes), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("prefab file damaged"), std::string::npos);
    EXPECT_TRUE(boxes.Entries().empty());
    EXPECT_EQ(prefab.m_Nodes.size(), 2u);
    EXPECT_EQ(prefab.FindBone("Flag_B2"), 2);
}

// Overwrites four bytes in place, in the host's byte order. memcpy is used because a record may
// start at an offset that is not a multiple of four. The caller keeps nAt + 4 within the vector.
void PutPrefab32(std::vector<std::uint8_t>& bytes, std::size_t nAt, std::int32_t nValue) {
    std::memcpy(bytes.data() + nAt, &nValue, 4);
}

TEST(PrefabFile, DamagedFilesAreRefused) {
    std::vector<std::size_t> ends;
    const formats::PrefabDesc flag = formats::MakeDemoFlag(1);
    const std::vector<std::uint8_t> good = formats::PrefabBytes(flag, &ends);
    ASSERT_EQ(ends.back(), good.size());
    // Each cut drops the last byte of one record, so the stream ends inside it while all earlier
    // records are whole. Entry 0 is not cut here, since the records under test begin after it.
    for (std::size_t i = 1; i < ends.size(); ++i)
        ExpectPrefabRefused({good.begin(), good.begin() + static_cast<long>(ends[i] - 1)},
                      "cut in record " + std::to_string(i));
    // The end of one record is the start of the next, which turns the table of ends into places to
    // patch. The node count starts at ends[0], and with the flag's two nodes the bone count starts
    // at ends[3].
    const std::size_t nNodeCount = ends[0];
    const std::size_t nBoneCount = ends[1 + flag.nodes.size()];
    // -1 tries a count below zero and INT_MAX one far beyond what the file can hold. Both have to
    // end as a reported refusal instead of a huge allocation or an empty prefab.
    for (const std::size_t nAt : {nNodeCount, nBoneCount})
        for (const std::int32_t nCount : {-1, INT_MAX}) {
            std::vector<std::uint8_t> bad = good;
            PutPrefab32(bad, nAt, nCount);
            ExpectPrefabRefused(bad, "count " + std::to_string(nCount));
        }
    formats::PrefabDesc wrongBone = flag;
    // The flag has three bones, so 0 to 2 are valid and 3 is the first index past the end.
    wrongBone.nodes[1].geometry.skin[0].influences[0].boneIndex = 3;
    ExpectPrefabRefused(formats::PrefabBytes(wrongBone), "influence index equal to the bone count");
    // 70,000 vertices cannot be indexed with 16 bits.
    formats::PrefabDesc huge;
    // Neither node is over the limit by itself: 35,000 is below 65,536, and the sum of the two
    // exceeds it. The limit applies to the prefab because its nodes share one vertex buffer.
    for (int n = 0; n < 2; ++n) {
        formats::MeshNodeDesc node;
        node.name = "Big" + std::to_string(n);
        node.geometry.vertices.resize(35000);
        node.geometry.faces = {{0, 1, 2, 0, 0, -1, 0}};
        node.geometry.faceNormals = {{0, 0, 1}};
        node.geometry.groupFaceCounts = {1};
        ASSERT_TRUE(formats::MakeDrawGroups(node.geometry, true));
        huge.nodes.push_back(node);
    }
    ExpectPrefabRefused(formats::PrefabBytes(huge), "70000 vertices");
    // With one node removed the same data loads, which shows that the total was the reason for the
    // refusal and not something else in these nodes.
    huge.nodes.pop_back();
    CPrefabMesh fits;
    EXPECT_EQ(LoadBytes(fits, formats::PrefabBytes(huge)), 1);
}

TEST(PrefabClock, WrapsToZeroPastTheLength) {
    CPrefabMesh prefab;
    prefab.m_fLength = 2.0f;
    // Steps of 0.5 against a length of 2. Reaching 2.0 exactly does not wrap, since the time has
    // to be past the length; the next step would be 2.5 and gives 0.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 0.0f, 0.5f};
    for (const float f : expected) {
        EXPECT_EQ(prefab.AdvanceTime(0.5f), 1);
        EXPECT_FLOAT_EQ(prefab.m_fTime, f);
    }
    // The speed scales the step: 1.5 + 0.25 * 3 = 2.25, past the length of 2. Carrying the
    // remainder over would give 0.25.
    prefab.m_fSpeed = 3.0f;
    prefab.m_fTime = 1.5f;
    (void)prefab.AdvanceTime(0.25f);  // 2.25: the remainder is dropped
    EXPECT_EQ(prefab.m_fTime, 0.0f);
    EXPECT_EQ(prefab.Animate(), -1);       // no bones
    EXPECT_EQ(prefab.SkinVertices(), -1);  // no nodes
    EXPECT_EQ(prefab.UpdateVertices(-1), -1);
    // The null renderer is harmless here because the missing buffers are noticed before it is
    // needed.
    EXPECT_EQ(prefab.Render(nullptr), -1);
}

// Channels without keys fall back to the bone's own position and scale, one by one, while a
// controller with no keys at all yields the bind-local matrix. Both bones start from the same
// record, so the difference in their results comes from the controllers, which are paired with
// bones by index.
TEST(PrefabPose, RotationOnlyControllerKeepsBindPositionAndScale) {
    formats::PrefabDesc desc;
    formats::BoneRecordDesc bone;
    bone.name = "Spin";
    bone.position = {1, 2, 3};
    bone.scale = {2, 2, 2};
    bone.bindLocalMatrix = formats::TranslationMatrix16(9, 9, 9);  // not used while keys exist
    desc.bones = {bone, bone};
    desc.bones[1].name = "Still";
    formats::ControllerRecordDesc spin;
    spin.name = "Spin";
    spin.rotations = {{formats::AxisRotation({0, 0, 1}, 0.0f), 0.0f},
                      {formats::AxisRotation({0, 0, 1}, 3.14159265f), 1.0f}};
    desc.controllers = {spin, formats::ControllerRecordDesc{}};
    desc.length = 1.0f;
    CPrefabMesh prefab;
    ASSERT_EQ(LoadBytes(prefab, formats::PrefabBytes(desc)), 1);
    // Halfway between the keys at 0 and 1 the turn is half of pi, so the first element is 2 *
    // cos(90 degrees) = 0.
    prefab.m_fTime = 0.5f;
    ASSERT_EQ(prefab.Animate(), 1);
    const CMatrix4& m = prefab.m_Bones[0]->m_Matrix;
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    // Rotation leaves the length of a matrix row unchanged, so each row's length is the scale of 2
    // whatever the angle.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]), 2.0f,
                    1e-5f);
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-5f);  // a quarter turn at half time
    // A controller without keys gives the bind-local matrix.
    EXPECT_FLOAT_EQ(prefab.m_Bones[1]->m_Matrix.m[3][0], 9.0f);
}

// A unit box hung from the given parent name. State 0 turns blending on, and with it the second
// pass; a test that wants a single pass sets it back to 0. State 8 reaches the device as the cull
// mode of the first pass.
formats::MeshNodeDesc BlendedQuad(const std::string& parent) {
    formats::MeshNodeDesc node;
    node.name = "Quad";
    node.parentName = parent;
    node.geometry = formats::MakeBoxBlock({0, 0, 0}, {1, 1, 1}, true);
    node.material.enabled = 1;
    node.material.name = "Smoke_AB";
    node.material.states[0] = 1;
    node.material.states[8] = 3;
    return node;
}

TEST_F(Prefab, BlendedMaterialDrawsTwiceAndNodesWithoutBoneUseThePlacement) {
    formats::PrefabDesc desc;
    desc.nodes = {BlendedQuad("NoSuchBone")};
    CPrefabMesh prefab;
    ASSERT_EQ(LoadBytes(prefab, formats::PrefabBytes(desc), &m_renderer), 1);
    EXPECT_EQ(prefab.m_Nodes[0]->m_pBone, nullptr);
    prefab.m_Transform.SetPosition(5, 6, 7);
    // The helper counts a single pass, while Render adds up both passes of a blended group, hence
    // the factor of two.
    EXPECT_EQ(RenderScene(prefab), 2 * PrefabDrawnTriangles(*prefab.m_Nodes[0]));
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_CULLMODE], 3u);  // the material's own
    EXPECT_EQ(m_pLog->StateAtDraw(1).state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
    // The world: y and z exchanged, then the placement.
    const D3DMATRIX& world = m_pLog->StateAtDraw(0).state.world;
    // Row vectors: rows 1 and 2 trade places, so (x, y, z) becomes (x, z, y). The translation
    // stays 5, 6, 7 because the placement is applied after the exchange; applied before it, the
    // result would read 5, 7, 6.
    EXPECT_EQ(world.m[1][2], 1.0f);
    EXPECT_EQ(world.m[2][1], 1.0f);
    EXPECT_EQ(world.m[1][1], 0.0f);
    EXPECT_EQ(world.m[3][0], 5.0f);
    EXPECT_EQ(world.m[3][1], 6.0f);
    EXPECT_EQ(world.m[3][2], 7.0f);
    EXPECT_EQ(DeviceRenderState(D3DRS_VERTEXBLEND), 0u);
}

TEST_F(Prefab, NodeOnABoneIsDrawnThroughItsInverseBindAndBoneMatrix) {
    formats::PrefabDesc desc;
    desc.nodes = {BlendedQuad("Lift")};
    // Blending off gives one pass, so Render's count must equal the helper's without doubling.
    desc.nodes[0].material.states[0] = 0;
    formats::BoneRecordDesc lift;
    lift.name = "Lift";
    lift.bindMatrix = formats::TranslationMatrix16(0, 0, 1);
    desc.bones = {lift};
    formats::ControllerRecordDesc up;
    up.name = "Lift";
    up.positions = {{{0, 0, 4}, 0.0f}};
    desc.controllers = {up};
    CPrefabMesh prefab;
    ASSERT_EQ(LoadBytes(prefab, formats::PrefabBytes(desc), &m_renderer), 1);
    // Render takes the bone matrix as the last Animate left it, so the pose has to be computed
    // before the scene is drawn.
    ASSERT_EQ(prefab.Animate(), 1);
    EXPECT_EQ(RenderScene(prefab), PrefabDrawnTriangles(*prefab.m_Nodes[0]));
    // A vertex moves by the bone's 4 less its bind 1 along the authored z, which is drawn as y.
    const D3DMATRIX& world = m_pLog->StateAtDraw(0).state.world;
    EXPECT_FLOAT_EQ(world.m[3][1], 3.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 0.0f);
}

TEST_F(Prefab, DeviceLossRecreatesTheSameBuffers) {
    CPrefabMesh flag;
    ASSERT_EQ(LoadBytes(flag, formats::PrefabBytes(formats::MakeDemoFlag(2)), &m_renderer), 1);
    const std::size_t nAll = static_cast<std::size_t>(flag.m_Nodes[0]->m_Channels[0].m_nCount +
                                                      flag.m_Nodes[1]->m_Channels[0].m_nCount);
    const auto before = Read(flag, nAll);
    const int nTriangles = RenderScene(flag);
    // The order matters: resources in the default pool must be released before Reset can succeed,
    // and the buffers can be created again only after it. In between, Render and UpdateVertices
    // report -1 instead of touching missing buffers.
    platform::d3d::SimulateDeviceLost(Dev());
    EXPECT_EQ(flag.ReleaseBuffers(), 1);
    EXPECT_EQ(flag.Render(&m_renderer), -1);
    EXPECT_EQ(flag.UpdateVertices(0), -1);
    platform::d3d::RestoreLostDevice(Dev());
    D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
    ASSERT_EQ(Dev()->Reset(&pp), D3D_OK);
    // No new Load and no Animate: the contents are written again in full from the nodes kept in
    // memory, so the bytes must match those read before the loss.
    ASSERT_EQ(flag.CreateBuffers(&m_renderer), 1);
    EXPECT_EQ(std::memcmp(Read(flag, nAll).data(), before.data(), nAll * sizeof(BlendVertex)), 0);
    EXPECT_EQ(RenderScene(flag), nTriangles);
    D3DVERTEXBUFFER_DESC vb{};
    ASSERT_EQ(flag.m_pVertexBuffer->m_pBuffer->GetDesc(&vb), D3D_OK);
    EXPECT_EQ(vb.Size, nAll * 44u);
    // 0x208 is D3DUSAGE_DYNAMIC (0x200) together with D3DUSAGE_WRITEONLY (0x8). Dynamic usage is
    // what permits the discard lock, and it requires the default pool.
    EXPECT_EQ(vb.Usage, 0x208u);
    EXPECT_EQ(vb.Pool, D3DPOOL_DEFAULT);
}

// A unit square of two triangles sharing the diagonal from 0 to 2. It has faces and no keys, so it
// is neither a marker nor animated, and can become a bone only through a child and a suitable
// ancestor.
formats::AseObjectDesc Quad(const std::string& name, const std::string& parent = "") {
    formats::AseObjectDesc object;
    object.name = name;
    object.parent = parent;
    object.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    object.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    return object;
}

// An object without a mesh, which the selection treats as a marker: a bone even with no keys and
// no children.
formats::AseObjectDesc Helper(const std::string& name, const std::string& parent = "") {
    formats::AseObjectDesc object;
    object.name = name;
    object.parent = parent;
    object.helper = true;
    object.hasMesh = false;
    return object;
}

TEST(PrefabExport, MappingChannelIsDropped) {
    formats::AseSceneDesc scene;
    formats::AseObjectDesc quad = Quad("Shell");
    quad.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.textureFaces = {{0, 1, 2}, {0, 2, 3}};
    scene.objects = {quad};
    std::string text = formats::WriteAse(scene);
    // The text is extended right after the first channel's face list. That list contains no nested
    // block, so the first closing brace after its start ends it, and the + 2 steps over the brace
    // and the newline. The insertion therefore stays inside the mesh block.
    const std::size_t nList = text.find("*MESH_TFACELIST {");
    ASSERT_NE(nList, std::string::npos);
    const std::size_t nEnd = text.find("}\n", nList) + 2;
    text.insert(
        nEnd,
        "*MESH_MAPPINGCHANNEL 2 {\n*MESH_NUMTVERTEX 3\n*MESH_TVERTLIST {\n*MESH_TVERT 0\t0.0\t0.0\t0.0\n"
        "*MESH_TVERT 1\t0.5\t0.0\t0.0\n*MESH_TVERT 2\t0.5\t0.5\t0.0\n}\n*MESH_NUMTVFACES 2\n"
        "*MESH_TFACELIST {\n*MESH_TFACE 0\t0\t1\t2\n*MESH_TFACE 1\t0\t2\t1\n}\n}\n");
    CAseModel model;
    ASSERT_EQ(ase_test::LoadText(text, model), 1);
    // Makes sure that the export really has the second channel; otherwise its absence from the
    // prefab would prove nothing.
    ASSERT_EQ(model.m_Objects[0]->m_bChannelPresent[1], 1);
    CPrefabMesh prefab;
    ASSERT_EQ(prefab.BuildFromAse(&model, nullptr, nullptr), 1);
    ASSERT_EQ(prefab.m_Nodes.size(), 1u);
    EXPECT_EQ(prefab.m_Nodes[0]->m_bChannelPresent[0], 1);
    EXPECT_EQ(prefab.m_Nodes[0]->m_bChannelPresent[1], 0);
    EXPECT_EQ(model.m_Objects[0]->m_bChannelPresent[1], 1);  // the export is handed back unchanged
    EXPECT_EQ(prefab.BuildFromAse(nullptr, nullptr, nullptr), -1);
}

TEST(PrefabExport, BoneSelection) {
    formats::AseObjectDesc keyed = Quad("Keyed");
    keyed.positionSamples = {{0, {0, 0, 0}}, {4800, {0, 0, 1}}};
    // All four vertices are bound to Marker, which makes this a skinned mesh. It has a marker
    // ancestor and a child, so the skin alone is what keeps it from being a bone.
    formats::AseObjectDesc skinned = Quad("SkinnedParent", "Marker");
    for (int v = 0; v < 4; ++v) skinned.physique.push_back({false, "Marker", {}});
    struct Case {
        const char* szWhat;
        std::vector<formats::AseObjectDesc> objects;
        std::vector<std::string> bones;
    };
    // The expected names follow the export's order. The parent "marker" in lower case shows that
    // the ancestor walk ignores case, unlike FindBone. A marker need not be the direct parent: Arm
    // reaches Keyed through Plain. In the cycle of A and B the walk meets neither a marker nor an
    // animated object and ends at its step limit, so there are no bones; in the cycle of A and M
    // it finds the marker M at the first step, so A counts, while C has no children and does not.
    const Case cases[] = {
        {"animated and marker objects always", {keyed, Helper("Marker")}, {"Keyed", "Marker"}},
        {"a static mesh without children is none", {Helper("Marker"), Quad("Leaf", "Marker")}, {"Marker"}},
        {"a static mesh with a child under a marker",
         {Helper("Marker"), Quad("Arm", "marker"), Quad("Hand", "Arm")},
         {"Marker", "Arm"}},
        {"under an animated grandparent",
         {keyed, Quad("Arm", "Plain"), Quad("Plain", "Keyed"), Quad("Hand", "Arm")},
         {"Keyed", "Arm", "Plain"}},
        {"a static chain without animated ancestor",
         {Quad("Root"), Quad("Arm", "Root"), Quad("Hand", "Arm")},
         {}},
        {"a skinned parent is none", {Helper("Marker"), skinned, Quad("Child", "SkinnedParent")}, {"Marker"}},
        {"a cycle of parent names ends", {Quad("A", "B"), Quad("B", "A"), Quad("C", "A")}, {}},
        {"a cycle through a marker", {Quad("A", "M"), Helper("M", "A"), Quad("C", "A")}, {"A", "M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        formats::AseSceneDesc scene;
        scene.objects = c.objects;
        CAseModel model;
        ASSERT_EQ(ase_test::LoadText(formats::WriteAse(scene), model), 1);
        CPrefabMesh prefab;
        ASSERT_EQ(prefab.BuildFromAse(&model, nullptr, nullptr), 1);
        std::vector<std::string> bones;
        for (const auto& bone : prefab.m_Bones) bones.emplace_back(bone->m_szName);
        EXPECT_EQ(bones, c.bones);
        // One controller per bone, also for markers and static bones without keys, because the two
        // arrays are matched by index.
        EXPECT_EQ(prefab.m_Controllers.size(), prefab.m_Bones.size());
        EXPECT_FLOAT_EQ(prefab.m_fLength, model.m_fLastFrame);
    }
}

TEST(PrefabExport, AnimatedObjectHangsFromItsOwnBoneAndSkinsBindToBones) {
    formats::AseSceneDesc scene = formats::MakeDemoBoneChainAse();
    formats::AseObjectDesc keyed = Quad("Lid");
    // Rotation keys alone are enough to make the object animated. Lid has no parent in the export,
    // so any bone it is bound to must come from itself.
    keyed.rotationTcbKeys = {{0, {0, 0, 1}, 0.0f}, {2400, {0, 0, 1}, 1.0f}};
    scene.objects.push_back(keyed);
    CAseModel model;
    ASSERT_EQ(ase_test::LoadText(formats::WriteAse(scene), model), 1);
    CPrefabMesh prefab;
    ASSERT_EQ(prefab.BuildFromAse(&model, nullptr, nullptr), 1);
    const CMeshNode* pLid = nullptr;
    const CMeshNode* pSkinned = nullptr;
    for (const auto& node : prefab.m_Nodes) {
        if (std::strcmp(node->m_szName, "Lid") == 0) pLid = node.get();
        if (node->m_pSkin != nullptr) pSkinned = node.get();
    }
    ASSERT_NE(pLid, nullptr);
    // The node is parented to the bone made from the same object, so the animation moves its
    // geometry.
    EXPECT_STREQ(pLid->m_szParentName, "Lid");
    ASSERT_NE(pLid->m_pBone, nullptr);
    EXPECT_EQ(pLid->m_nBoneIndex, prefab.FindBone("Lid"));
    ASSERT_NE(pSkinned, nullptr);
    // The export names the bones of an influence, and the build resolves each name to an index.
    // Looking every name up again must give the stored index, since skinning goes by the number.
    for (int v = 0; v < pSkinned->m_nVertexCount; ++v)
        for (int k = 0; k < pSkinned->m_pSkin[v].m_nInfluenceCount; ++k) {
            const SkinInfluence& influence = pSkinned->m_pSkin[v].m_pInfluences[k];
            EXPECT_EQ(influence.m_nBoneIndex, prefab.FindBone(influence.m_szBoneName));
        }
    // Bone names are matched case-sensitively.
    EXPECT_EQ(prefab.FindBone("lid"), -1);
    // The sphere: mean and farthest vertex over every node, centre with y and z exchanged.
    EXPECT_GT(prefab.m_BoundingSphere.radius, 0.0f);
}

}  // namespace
