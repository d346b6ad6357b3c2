// The part model batch on the recording device: hidden new entries, packing, attachments, draw
// records by primitive type and blending order, models of one skinned mesh with their own poses,
// the shadow room with its overflow messages, capacity cuts and device loss.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/DebugOutput.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/part/PartModel.h"
#include "models/part/PartModelBatch.h"
#include "models/part/tests/PartTestSupport.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

using namespace part_test;

// Global because the debug output handler is a plain function pointer and cannot carry the fixture
// with it; SetUp empties it for each test.
std::vector<std::string> g_debugLines;

// The triangles the primitive groups of a geometry draw (strips count their joins).
int DrawnTriangles(const CMeshGeometry& g) {
    int n = 0;
    for (int gi = 0; gi < g.m_nGroupCount; ++gi)
        for (int b = 0; b < g.m_pDrawGroups[gi].m_nBatchCount; ++b)
            for (int p = 0; p < g.m_pDrawGroups[gi].m_pBatches[b].m_nPrimitiveCount; ++p) {
                // PrimitiveGroupDrawCount also reports the Direct3D type through this argument;
                // here only the count is of use.
                D3DPRIMITIVETYPE type{};
                n += static_cast<int>(
                    PrimitiveGroupDrawCount(g.m_pDrawGroups[gi].m_pBatches[b].m_pPrimitives[p], type));
            }
    return n;
}

// The indices of every primitive group of a geometry.
int MeshIndexCount(const CMeshGeometry& g) {
    int n = 0;
    for (int gi = 0; gi < g.m_nGroupCount; ++gi)
        for (int b = 0; b < g.m_pDrawGroups[gi].m_nBatchCount; ++b)
            for (int p = 0; p < g.m_pDrawGroups[gi].m_pBatches[b].m_nPrimitiveCount; ++p)
                n += static_cast<int>(g.m_pDrawGroups[gi].m_pBatches[b].m_pPrimitives[p].indexCount);
    return n;
}
void RecordDebug(const char* szText) {
    g_debugLines.emplace_back(szText);
}

// Sets up the recording renderer and collects debugger messages. Read and ReadIndices copy the
// buffers out for checks on packing, while RenderScene and RenderShadows each draw one pass into
// an emptied log, so draw numbers in a test start at 0 for its latest pass.
class PartBatch : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        g_debugLines.clear();
        platform::SetDebugOutputHandler(&RecordDebug);
    }
    void TearDown() override {
        // The handler is removed before the base fixture is taken down, so messages from the
        // teardown no longer reach the list.
        platform::SetDebugOutputHandler(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
    std::vector<BlendVertex> Read(CPartModelBatch& batch) {
        // The copy covers capacity plus spare room, the size CreateBuffers allocated. A test that
        // changes these members must do so before it creates the buffers, or the copy would not
        // match the allocation.
        std::vector<BlendVertex> out(
            static_cast<std::size_t>(batch.m_nVertexCapacity + batch.m_nSpareVertices));
        BYTE* p = nullptr;
        EXPECT_EQ(batch.m_pVertexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        if (p != nullptr) std::memcpy(out.data(), p, out.size() * sizeof(BlendVertex));
        batch.m_pVertexBuffer->Unlock();
        return out;
    }
    std::vector<std::uint16_t> ReadIndices(CPartModelBatch& batch) {
        std::vector<std::uint16_t> out(
            static_cast<std::size_t>(batch.m_nIndexCapacity + batch.m_nSpareIndices));
        BYTE* p = nullptr;
        EXPECT_EQ(batch.m_pIndexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        if (p != nullptr) std::memcpy(out.data(), p, out.size() * 2);
        batch.m_pIndexBuffer->Unlock();
        return out;
    }
    int RenderScene(CPartModelBatch& batch) {
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int nTriangles = batch.Render(&m_renderer, -1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return nTriangles;
    }
    int RenderShadows(CPartModelBatch& batch) {
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int nTriangles = batch.RenderShadowPoint(&m_renderer);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return nTriangles;
    }
    // Compares with a tolerance of 0.0001 in each coordinate, so rounding in the mesh conversion
    // does not matter.
    static bool At(const BlendVertex& v, float x, float y, float z) {
        return std::fabs(v.position[0] - x) < 1e-4f && std::fabs(v.position[1] - y) < 1e-4f &&
               std::fabs(v.position[2] - z) < 1e-4f;
    }
};

TEST_F(PartBatch, BuffersAreDynamicWriteOnlyWithSpareRoom) {
    auto mesh = MeshOf(formats::MakeDemoCarWheel());
    CPartModel model(mesh.get());
    CPartModelBatch batch(nullptr, 100, 300);
    EXPECT_EQ(batch.AddModel(&model), 0);
    EXPECT_EQ(batch.UpdateVertices(-1), -1);  // no buffers yet
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    D3DVERTEXBUFFER_DESC vb{};
    ASSERT_EQ(batch.m_pVertexBuffer->m_pBuffer->GetDesc(&vb), D3D_OK);
    // 100 vertices of capacity and the default spare room of 1000, at 44 bytes each, make 48400
    // bytes. The spare room is there even though this mesh is given no shadow nodes by the test.
    EXPECT_EQ(vb.Size, (100u + 1000u) * 44u);
    // The write-only flag 0x8 and the dynamic flag 0x200 together, as CreateBuffers combines them.
    EXPECT_EQ(vb.Usage, 0x208u);
    EXPECT_EQ(vb.FVF, 0x11Au);
    EXPECT_EQ(vb.Pool, D3DPOOL_DEFAULT);
    D3DINDEXBUFFER_DESC ib{};
    ASSERT_EQ(batch.m_pIndexBuffer->m_pBuffer->GetDesc(&ib), D3D_OK);
    EXPECT_EQ(ib.Size, (300u + 1400u) * 2u);
    EXPECT_EQ(ib.Format, D3DFMT_INDEX16);
    EXPECT_EQ(ib.Usage, 0x208u);
    // The old buffers are released before the renderer is tested, so the failed call also leaves
    // the batch without the buffers made above.
    EXPECT_EQ(batch.CreateBuffers(nullptr), -1);
    EXPECT_EQ(batch.m_pVertexBuffer, nullptr);
}

TEST_F(PartBatch, NewEntriesAreHiddenUntilShown) {
    auto mesh = MeshOf(formats::MakeDemoCarWheel());
    CPartModel model(mesh.get());
    CPartModelBatch batch(nullptr, 100, 300);
    ASSERT_EQ(batch.AddModel(&model), 0);
    PartModelEntry* pEntry = batch.FindModel(&model);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->visible, 0);
    // Entries start with animate on, so the visible flag alone keeps the new model from being
    // drawn.
    EXPECT_EQ(pEntry->animate, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    EXPECT_EQ(RenderScene(batch), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(batch.SetModelVisible(0, 1), 0);
    EXPECT_EQ(batch.SetModelVisible(1, 1), -1);
    EXPECT_EQ(batch.SetModelVisible(-1, 1), -1);
    // Showing the entry is not enough: the buffers were filled while it was hidden, so its
    // vertices are missing until a full write.
    ASSERT_EQ(batch.UpdateAllVertices(), 1);
    EXPECT_EQ(RenderScene(batch), DrawnTriangles(*mesh->m_Nodes[0]));
    // Hidden again through the entry.
    pEntry->visible = 0;
    ASSERT_EQ(batch.UpdateAllVertices(), 1);
    EXPECT_EQ(RenderScene(batch), 0);
    EXPECT_EQ(batch.FindModel(nullptr), nullptr);
    // Shares the mesh with the added model, which shows that the search compares model pointers
    // and not meshes.
    CPartModel other(mesh.get());
    EXPECT_EQ(batch.FindModel(&other), nullptr);
}

// Boxes of 8 vertices stand at x = 0, 10 and 20, so the first corner of a packed box tells which
// node it is. Hiding model A and then node B0 checks that both kinds of hidden geometry give up
// their room.
TEST_F(PartBatch, HidingAModelPacksTheFollowingOnesTowardsTheStart) {
    formats::PartMeshDesc a;
    a.name = "A";
    a.nodes = {Box("A0", 0)};
    formats::PartMeshDesc b;
    b.name = "B";
    b.nodes = {Box("B0", 10), Box("B1", 20)};
    auto meshA = MeshOf(a);
    auto meshB = MeshOf(b);
    CPartModel first(meshA.get());
    CPartModel second(meshB.get());
    CPartModelBatch batch(nullptr, 100, 300);
    (void)batch.AddModel(&first);
    (void)batch.AddModel(&second);
    (void)batch.SetModelVisible(0, 1);
    (void)batch.SetModelVisible(1, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    auto vertices = Read(batch);
    EXPECT_TRUE(At(vertices[0], -0.5f, -0.5f, -0.5f));
    // B0 follows the 8 vertices of A0, and its first corner is half a unit below its centre at x =
    // 10.
    EXPECT_TRUE(At(vertices[8], 9.5f, -0.5f, -0.5f));
    const auto before = ReadIndices(batch);
    // All boxes have the same index count, so B1's indices start at twice this number while all
    // three nodes are shown.
    const std::size_t nBoxIndices = static_cast<std::size_t>(MeshIndexCount(*meshA->m_Nodes[0]));
    (void)batch.SetModelVisible(0, 0);
    (void)second.SetNodeVisible(0, 0);
    ASSERT_EQ(batch.UpdateAllVertices(), 1);
    vertices = Read(batch);
    EXPECT_TRUE(At(vertices[0], 19.5f, -0.5f, -0.5f));  // B1 now comes first
    const auto after = ReadIndices(batch);
    // B1's indices moved to the start and down by the sixteen vertices that left.
    for (std::size_t i = 0; i < nBoxIndices; ++i) EXPECT_EQ(after[i] + 16, before[2 * nBoxIndices + i]) << i;
    EXPECT_EQ(RenderScene(batch), DrawnTriangles(*meshB->m_Nodes[1]));
}

// The blended node comes first in the mesh but must be drawn last, so packing order and draw order
// differ. The opaque node has one primitive group of each type to check that list, strip and fan
// reach the device with the right counts.
TEST_F(PartBatch, PrimitiveGroupsAreDrawnByTheirTypeAndBlendedOnesLast) {
    formats::PartMeshDesc desc;
    desc.name = "Types";
    formats::MeshNodeDesc glass = Box("Glass", 0);
    glass.material.enabled = 1;
    glass.material.name = "Glass_AB";
    glass.material.states[0] = 1;
    formats::MeshNodeDesc mixed = Box("Mixed", 2);
    // One batch of a list of two triangles, a strip of three and a fan of three.
    mixed.geometry.drawGroups = {{{{0, {0, 1, 2, 2, 1, 3}}, {1, {0, 1, 2, 3, 4}}, {2, {0, 1, 3, 2, 6}}}}};
    desc.nodes = {glass, mixed};
    auto mesh = MeshOf(desc);
    CPartModel model(mesh.get());
    CPartModelBatch batch(nullptr, 100, 300);
    (void)batch.AddModel(&model);
    (void)batch.SetModelVisible(0, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    const int nGlassTriangles = [&] {
        int n = 0;
        const CMeshNode& g = *mesh->m_Nodes[0];
        for (int p = 0; p < g.m_pDrawGroups[0].m_pBatches[0].m_nPrimitiveCount; ++p) {
            D3DPRIMITIVETYPE type{};
            n += static_cast<int>(
                PrimitiveGroupDrawCount(g.m_pDrawGroups[0].m_pBatches[0].m_pPrimitives[p], type));
        }
        return n;
    }();
    const std::size_t nGlassGroups =
        static_cast<std::size_t>(mesh->m_Nodes[0]->m_pDrawGroups[0].m_pBatches[0].m_nPrimitiveCount);
    // The list of 6 indices gives 2 triangles, and the strip and the fan of 5 indices give 3 each.
    // Blended triangles count twice because their groups are drawn twice.
    EXPECT_EQ(RenderScene(batch), 2 + 3 + 3 + 2 * nGlassTriangles);
    // Three opaque draws and two for each blended group. The hidden side of the sort is checked by
    // the draw numbers below.
    ASSERT_EQ(m_pLog->DrawCount(), 3 + 2 * nGlassGroups);
    // The opaque node's three groups come first, each by its own type.
    EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 2u);
    EXPECT_EQ(m_pLog->Draw(1).type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(m_pLog->Draw(1).nPrimitives, 3u);
    EXPECT_EQ(m_pLog->Draw(2).type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(m_pLog->Draw(2).nPrimitives, 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_ZWRITEENABLE], 1u) << k;
    // Each blended group twice: depth writes off for both, counter-clockwise culling the second time.
    for (std::size_t k = 3; k < m_pLog->DrawCount(); k += 2) {
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_ZWRITEENABLE], 0u) << k;
        EXPECT_EQ(m_pLog->StateAtDraw(k + 1).state.rs[D3DRS_ZWRITEENABLE], 0u) << k;
        EXPECT_EQ(m_pLog->StateAtDraw(k + 1).state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW)) << k;
        EXPECT_EQ(m_pLog->Draw(k).nPrimitives, m_pLog->Draw(k + 1).nPrimitives);
    }
    // Checks the device after the pass: depth writes are on again for whatever is drawn next, and
    // vertex blending is off.
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(DeviceRenderState(D3DRS_VERTEXBLEND), 0u);
}

TEST_F(PartBatch, NodesFollowTheirBonesAndAttachmentsFollowTheParentInWorldSpace) {
    auto bodyMesh = MeshOf(formats::MakeDemoCarBody());
    auto wheelMesh = MeshOf(formats::MakeDemoCarWheel());
    CPartModel body(bodyMesh.get());
    CPartModel wheel(wheelMesh.get());
    CPartModelBatch batch(nullptr, 1000, 3000);
    (void)batch.AddModel(&body);
    (void)batch.AddModel(&wheel);
    (void)batch.SetModelVisible(0, 1);
    (void)batch.SetModelVisible(1, 1);
    // The body stands as its unit draws it: its rest matrix (it is stored in its own frame, x up),
    // moved 10 along x.
    const formats::Matrix16 rest = formats::DemoCarBodyRest();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) body.m_WorldMatrix.m[r][c] = rest[static_cast<std::size_t>(r * 4 + c)];
    // Added to the rest matrix, so a place the rest matrix may hold is kept.
    body.m_WorldMatrix.m[3][0] += 10.0f;
    // The child gets a world matrix of its own, so the test fails if UpdateModels leaves out its
    // inverse: the wheel would then stand 5 too high.
    wheel.m_WorldMatrix.m[3][1] = 5.0f;
    // A turn of 90 degrees about x set by the owner; the attachment moves only the position.
    CMatrix4 turn = CMatrix4::Identity();
    // Row 1 becomes (0, 0, 1), so with row vectors a point on the y axis goes to the z axis, which
    // is how the tyre corner is checked further down.
    turn.m[1][1] = 0.0f;
    turn.m[1][2] = 1.0f;
    turn.m[2][1] = -1.0f;
    turn.m[2][2] = 0.0f;
    ASSERT_EQ(wheel.SetBoneMatrix(0, turn), 1);
    // The attachment names the bone "wheel" here and "Wheel" in the second batch; both are found,
    // so bone lookup does not depend on case. The last argument asks for the position alone.
    ASSERT_EQ(batch.AddAttachment(&wheel, "wheel", &body, "CAR_Demo_L_Wheel", 1), 1);
    EXPECT_EQ(wheel.m_BoneOverrides[0], 1);
    batch.UpdateModels();
    CMatrix4 bone;
    ASSERT_EQ(wheel.GetBoneMatrix(0, &bone), 1);
    // The bone is stored relative to the wheel's own world matrix, so only the product of the two
    // can be compared with a place in the world. The move of 5 along y cancels out in it.
    const CMatrix4 world = bone.Multiply(wheel.m_WorldMatrix);
    // The mount bone (-0.9, 0.4, 1.3 as the car is modelled, times the car's scale) and 10 along x.
    constexpr float k = formats::kDemoCarScale;
    EXPECT_NEAR(world.m[3][0], 10.0f - 0.9f * k, 1e-4f);
    EXPECT_NEAR(world.m[3][1], 0.4f * k, 1e-4f);
    EXPECT_NEAR(world.m[3][2], 1.3f * k, 1e-4f);
    EXPECT_EQ(bone.m[1][2], 1.0f);  // the turn stays
    // The skinned tyre follows the turned bone: its tread's first corner (-0.15, 0.4, 0) times the
    // scale, on top of the axle, goes to z = 0.4 times it, level with the axle.
    const PartSkinnedVertex* pSkinned = wheel.SkinnedVertices(0);
    // A node without skinned vertices would give null here and make the checks below read through
    // it, so the test ends instead.
    ASSERT_NE(pSkinned, nullptr);
    EXPECT_NEAR(pSkinned[0].position[1] - bone.m[3][1], 0.0f, 1e-4f);
    EXPECT_NEAR(pSkinned[0].position[2] - bone.m[3][2], 0.4f * k, 1e-4f);
    // A whole-matrix attachment replaces the turn; "None" ties to the parent's world matrix.
    CPartModelBatch whole(nullptr, 1000, 3000);
    (void)whole.AddModel(&body);
    (void)whole.AddModel(&wheel);
    (void)whole.SetModelVisible(1, 1);
    // The body is in this batch but not shown, so this also covers a child placed by a hidden
    // parent. With 0 as the last argument the whole matrix is taken over.
    ASSERT_EQ(whole.AddAttachment(&wheel, "Wheel", &body, "None", 0), 1);
    EXPECT_EQ(whole.m_Attachments[0]->parentBone, -1);
    whole.UpdateModels();
    ASSERT_EQ(wheel.GetBoneMatrix(0, &bone), 1);
    // The wheel stands exactly as the body: turn and place.
    const CMatrix4 placed = bone.Multiply(wheel.m_WorldMatrix);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(placed.m[r][c], body.m_WorldMatrix.m[r][c], 1e-5f) << r << c;
    EXPECT_NEAR(placed.m[3][0], 10.0f, 1e-5f);
    // Refusals: "none" in lower case names a bone, unknown names, models outside the batch.
    EXPECT_EQ(whole.AddAttachment(&wheel, "Wheel", &body, "none", 0), -1);
    EXPECT_EQ(whole.AddAttachment(&wheel, "Axle", &body, "None", 0), -1);
    CPartModel stranger(wheelMesh.get());
    // It uses the wheel's mesh, so the bone name would be found; the refusal comes from the model
    // having no entry in the batch.
    EXPECT_EQ(whole.AddAttachment(&stranger, "Wheel", &body, "None", 0), -1);
    // The refused calls above left nothing behind in the list.
    EXPECT_EQ(whole.m_Attachments.size(), 1u);
    formats::PartMeshDesc named = formats::MakeDemoCarWheel();
    named.bones.push_back(named.bones[0]);
    named.bones[1].name = "NONE";
    auto namedMesh = MeshOf(named);
    CPartModel parent(namedMesh.get());
    (void)whole.AddModel(&parent);
    // The lower-case name does not match "None" exactly, so it is looked up and finds the second
    // bone, "NONE". This is the counterpart of the refusal above, where the body has no such bone.
    EXPECT_EQ(whole.AddAttachment(&wheel, "Wheel", &parent, "none", 0), 1);
    EXPECT_EQ(whole.m_Attachments[1]->parentBone, 1);
}

// Both models share one mesh and differ only in their bone. If the skinned vertices were kept in
// the mesh, the model posed last would overwrite the other and both would be written at the same
// place.
TEST_F(PartBatch, ModelsOfOneSkinnedMeshAreWrittenWithTheirOwnPoses) {
    auto mesh = MeshOf(formats::MakeDemoCarWheel());
    CPartModel left(mesh.get());
    CPartModel right(mesh.get());
    CPartModelBatch batch(nullptr, 200, 600);
    (void)batch.AddModel(&left);
    (void)batch.AddModel(&right);
    (void)batch.SetModelVisible(0, 1);
    (void)batch.SetModelVisible(1, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    CMatrix4 moveLeft = CMatrix4::Identity();
    moveLeft.m[3][0] = -3.0f;
    CMatrix4 moveRight = CMatrix4::Identity();
    moveRight.m[3][0] = 3.0f;
    (void)left.SetBoneOverride(0, 1);
    (void)right.SetBoneOverride(0, 1);
    (void)left.SetBoneMatrix(0, moveLeft);
    (void)right.SetBoneMatrix(0, moveRight);
    batch.UpdateModels();  // both posed before either is written
    // The value 0 asks for the partial write, so this also checks that skinned vertices land at
    // their packed places without a full write.
    ASSERT_EQ(batch.UpdateVertices(0), 1);
    const auto vertices = Read(batch);
    // The first model takes as many places as channel 0 has entries, so the second one starts at
    // exactly this position.
    const int nCount = mesh->m_Nodes[0]->m_Channels[0].m_nCount;
    // Packed vertex 0 is not necessarily mesh vertex 0, so the expected x is looked up through the
    // vertex map just as the writer does.
    const float x0 =
        mesh->m_Nodes[0]->m_pVertices[mesh->m_Nodes[0]->m_Channels[0].m_pVertexMap[0]].position[0];
    EXPECT_NEAR(vertices[0].position[0], x0 - 3.0f, 1e-5f);
    EXPECT_NEAR(vertices[static_cast<std::size_t>(nCount)].position[0], x0 + 3.0f, 1e-5f);
}

// Makes one drawable box at x = 0 and nShadows shadow boxes at x = 0, 1, 2 and so on, so the x of
// a packed corner tells the shadow nodes apart. The tests below count 36 indices and 12 triangles
// for each of them.
formats::PartMeshDesc ShadowMesh(int nShadows) {
    formats::PartMeshDesc desc;
    desc.name = "Shadows";
    desc.nodes = {Box("Hull", 0)};
    for (int i = 0; i < nShadows; ++i) {
        formats::MeshNodeDesc shadow = Box("Hull_SHADOW" + std::to_string(i), static_cast<float>(i));
        shadow.geometry = formats::MakeBoxBlock({static_cast<float>(i), 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        desc.shadowNodes.push_back(shadow);
    }
    return desc;
}

TEST_F(PartBatch, ShadowNodesSitPastTheCapacitiesAndDrawAlone) {
    auto mesh = MeshOf(ShadowMesh(2));
    CPartModel model(mesh.get());
    // The batch starts without room, is counted once the model is in, and gets its capacities
    // before the buffers are made. The count of 8 shows that the two shadow boxes are left out.
    CPartModelBatch batch(nullptr, 0, 0);
    (void)batch.AddModel(&model);
    (void)batch.SetModelVisible(0, 1);
    int nVertices = 0;
    int nIndices = 0;
    batch.CountGeometry(&nVertices, &nIndices);
    EXPECT_EQ(nVertices, 8);
    batch.m_nVertexCapacity = nVertices;
    batch.m_nIndexCapacity = nIndices;
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    const auto vertices = Read(batch);
    EXPECT_TRUE(At(vertices[8], -0.5f, -0.5f, -0.5f));  // shadow 0 right after the capacity
    EXPECT_TRUE(At(vertices[16], 0.5f, -0.5f, -0.5f));  // shadow 1 after it
    const auto indices = ReadIndices(batch);
    // The first shadow list begins at the index capacity and points at vertex 8, where its node
    // was packed; 36 indices later the second list points at 8 + 8 = 16.
    EXPECT_EQ(indices[static_cast<std::size_t>(nIndices)], 8u);  // list indices from the capacity on
    EXPECT_EQ(indices[static_cast<std::size_t>(nIndices) + 36], 16u);
    // Two boxes of 12 triangles, one draw for each.
    EXPECT_EQ(RenderShadows(batch), 24);
    EXPECT_EQ(m_pLog->DrawCount(), 2u);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], nullptr);
    EXPECT_TRUE(g_debugLines.empty());
    // A hidden shadow node takes no room and is not drawn.
    EXPECT_EQ(model.SetShadowNodeVisible(0, 0), 1);
    ASSERT_EQ(batch.UpdateAllVertices(), 1);
    // With shadow 0 hidden, shadow 1 moves up to the capacity, so vertex 8 now has x = 1 - 0.5.
    EXPECT_TRUE(At(Read(batch)[8], 0.5f, -0.5f, -0.5f));
    EXPECT_EQ(RenderShadows(batch), 12);
    // The drawable pass does not draw shadow nodes.
    EXPECT_EQ(RenderScene(batch), DrawnTriangles(*mesh->m_Nodes[0]));
}

// Vertex room ends at 8 + 10 = 18: the first shadow box fills 8 to 15, the second gets 2 vertices
// and the third none. Index room ends at 36 + 50 = 86: the first list fills 36 to 71, the second
// gets 14 indices and the third none. So each buffer reports two nodes.
TEST_F(PartBatch, ShadowOverflowIsReportedForTheCrossingNodeAndEveryLaterOne) {
    auto mesh = MeshOf(ShadowMesh(3));
    CPartModel model(mesh.get());
    CPartModelBatch batch(nullptr, 8, 36);
    // The spare counts are changed before CreateBuffers, which uses them for the size of the
    // buffers.
    batch.m_nSpareVertices = 10;  // the first shadow box fits, the second crosses
    batch.m_nSpareIndices = 50;   // 36 fit, the second box's list crosses
    (void)batch.AddModel(&model);
    (void)batch.SetModelVisible(0, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    std::size_t nVertexLines = 0;
    std::size_t nIndexLines = 0;
    for (const std::string& line : g_debugLines) {
        nVertexLines += line == "VertexBuffer overflow!!!!\r\n";
        nIndexLines += line == "IndexBuffer overflow!!!\r\n";
    }
    EXPECT_EQ(nVertexLines, 2u);
    EXPECT_EQ(nIndexLines, 2u);
    // Nothing else went to the debugger, so the drawable box, which fills the capacities exactly,
    // was not reported.
    EXPECT_EQ(nVertexLines + nIndexLines, g_debugLines.size());
    // Only the shadow node written in full is drawn.
    EXPECT_EQ(RenderShadows(batch), 12);
}

// Of the boxes at positions 0, 8 and 16, the capacity of 12 holds the first and 4 vertices of the
// second. The second batch has vertex room for all three but index room for one box and a single
// index more, so there the index test alone does the cutting.
TEST_F(PartBatch, NodesPastTheCapacitiesAreNotDrawn) {
    formats::PartMeshDesc desc;
    desc.name = "Cut";
    desc.nodes = {Box("Fits", 0), Box("Cut", 2), Box("AlsoCut", 4)};
    auto mesh = MeshOf(desc);
    CPartModel model(mesh.get());
    CPartModelBatch batch(nullptr, 12, 1000);  // room for one box and half of the next
    (void)batch.AddModel(&model);
    (void)batch.SetModelVisible(0, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    const int nBox = DrawnTriangles(*mesh->m_Nodes[0]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RenderScene(batch), nBox);
    // Drawn again without a new write, to show that the count stays the same and, with the check
    // on the text below, that a second pass names no further node.
    EXPECT_EQ(RenderScene(batch), nBox);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("\"Cut\" does not fit"), std::string::npos);
    EXPECT_EQ(text.find("AlsoCut"), std::string::npos);  // reported once per write
    // Index room decides as well.
    CPartModelBatch indices(nullptr, 100, MeshIndexCount(*mesh->m_Nodes[0]) + 1);
    (void)indices.AddModel(&model);
    (void)indices.SetModelVisible(0, 1);
    ASSERT_EQ(indices.CreateBuffers(&m_renderer), 1);
    // Captured so that the expected message does not show up in the test output; its text was
    // checked above.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RenderScene(indices), nBox);
    (void)testing::internal::GetCapturedStderr();
}

// After a device loss the batch must be able to rebuild both buffers from its models alone. The
// test keeps the contents from before the loss, makes the buffers again without posing the models
// anew, and compares.
TEST_F(PartBatch, DeviceLossRewritesTheSameBytes) {
    auto bodyMesh = MeshOf(formats::MakeDemoCarBody());
    auto wheelMesh = MeshOf(formats::MakeDemoCarWheel());
    CPartModel body(bodyMesh.get());
    CPartModel wheel(wheelMesh.get());
    CPartModelBatch batch(nullptr, 10000, 20000);
    (void)batch.AddModel(&body);
    (void)batch.AddModel(&wheel);
    (void)batch.SetModelVisible(0, 1);
    (void)batch.SetModelVisible(1, 1);
    int nVertices = 0;
    int nIndices = 0;
    batch.CountGeometry(&nVertices, &nIndices);
    // The capacities are set from the count plus some unused room, before the buffers are created
    // from them.
    batch.m_nVertexCapacity = nVertices + 1000;
    batch.m_nIndexCapacity = nIndices + 1000;
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    (void)body.PlayAnimation(1, 0);
    batch.AdvanceAnimations(0.05f);
    batch.UpdateModels();
    ASSERT_EQ(batch.UpdateAllVertices(), 1);
    const auto vertices = Read(batch);
    const auto indices = ReadIndices(batch);
    const int nTriangles = RenderScene(batch);
    EXPECT_GT(nTriangles, 0);
    platform::d3d::SimulateDeviceLost(Dev());
    // The buffers are in the default pool, and Direct3D refuses a reset while such resources
    // exist, so they go before the Reset below.
    ASSERT_EQ(batch.ReleaseBuffers(), 1);
    EXPECT_EQ(batch.m_pVertexBuffer, nullptr);
    // Between release and creation the batch has no buffers: writing reports -1 and drawing
    // returns 0, without touching the device.
    EXPECT_EQ(batch.UpdateVertices(0), -1);
    EXPECT_EQ(batch.Render(&m_renderer, -1), 0);
    platform::d3d::RestoreLostDevice(Dev());
    D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
    ASSERT_EQ(Dev()->Reset(&pp), D3D_OK);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    // The comparison runs over the full allocation, so it includes the unused room behind the
    // packed nodes as well as the spare room.
    EXPECT_EQ(std::memcmp(Read(batch).data(), vertices.data(), vertices.size() * sizeof(BlendVertex)), 0);
    EXPECT_EQ(ReadIndices(batch), indices);
    EXPECT_EQ(RenderScene(batch), nTriangles);
}

// One mesh, one shown and one hidden model: the level change goes to the shown one alone, while
// the animation step reaches both and differs only in what is kept of it.
TEST_F(PartBatch, LevelOfDetailAndAnimationFlagsThroughTheBatch) {
    auto mesh = MeshOf(formats::MakeDemoCarBody());
    CPartModel shown(mesh.get());
    CPartModel hidden(mesh.get());
    CPartModelBatch batch(nullptr, 10000, 20000);
    (void)batch.AddModel(&shown);
    (void)batch.AddModel(&hidden);
    (void)batch.SetModelVisible(0, 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    batch.SetLodLevel(0);
    EXPECT_EQ(shown.m_nLodLevel, 0);
    EXPECT_EQ(hidden.m_nLodLevel, -1);  // only visible entries change level
    // The node instance now points at the mesh's geometry for level 0, which is what the batch
    // counts and packs from then on.
    EXPECT_EQ(shown.m_NodeInstances[0]->currentGeometry, mesh->m_Nodes[0]->m_Lods[0]);
    (void)shown.PlayAnimation(1, 0);
    (void)hidden.PlayAnimation(1, 0);
    batch.AdvanceAnimations(0.2f);
    EXPECT_EQ(shown.m_nLastFlags, 512);
    EXPECT_EQ(hidden.m_nLastFlags, 0);  // advanced, but its flags are not kept
    // The hidden model's time moved by the full step, so it is not behind when it is shown later.
    EXPECT_FLOAT_EQ(hidden.m_pState->time, 0.2f);
}

}  // namespace

namespace {

// A derived model that turns fog on around its draws, as a tank's tracks change their states.
class CHookedModel : public CPartModel {
public:
    using CPartModel::CPartModel;
    void BeginRender(CRenderer* pRenderer) override {
        ++m_nBegun;
        (void)pRenderer->SetRenderState(D3DRS_FOGENABLE, TRUE);
    }
    void EndRender(CRenderer* pRenderer) override {
        ++m_nEnded;
        (void)pRenderer->SetRenderState(D3DRS_FOGENABLE, FALSE);
    }
    // The counters are compared with the number of draws, and with each other to show that begin
    // and end come in pairs.
    int m_nBegun = 0;
    int m_nEnded = 0;
};

// The plain model is added first and the hooked one second, both on the same mesh. Their records
// keep that order, so the first half of the draws must be without fog and the second half with it.
TEST_F(PartBatch, RenderHooksWrapEveryDrawOfTheModel) {
    auto mesh = MeshOf(formats::MakeDemoCarWheel());
    CHookedModel hooked(mesh.get());
    CPartModel plain(mesh.get());
    CPartModelBatch batch(nullptr, 400, 2000);
    (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(&plain)), 1);
    (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(&hooked)), 1);
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    EXPECT_GT(RenderScene(batch), 0);
    // Both models draw the same mesh, so each accounts for half of the draws.
    const std::size_t nPerModel = m_pLog->DrawCount() / 2;
    ASSERT_GT(nPerModel, 0u);
    EXPECT_EQ(hooked.m_nBegun, static_cast<int>(nPerModel));
    EXPECT_EQ(hooked.m_nEnded, hooked.m_nBegun);
    for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k)
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_FOGENABLE], k < nPerModel ? 0u : 1u) << k;
    // The last EndRender has run by the end of the pass, so the hooked model's fog does not stay
    // on in the device.
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 0u);
}

}  // namespace
