// The model's dynamic buffers and fixed-function drawing on the recording device: packing the
// visible nodes, partial writes, levels of detail, capacity cuts, device loss, node placement and
// materials drawn twice.
#include <kv/d3d8/D3D8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"
#include "models/renderstate/SharedRenderStates.h"

namespace {

using namespace char_test;

// The soldier with a rigid box in front of the body: nodes "Front" (rigid, 8 vertices), "Body"
// (skinned, 112), "Weapon" (rigid, 8).
formats::CharMeshDesc ThreeNodes() {
    // Node 1 of the stock soldier is copied and put in front, so the body becomes node 1 and the
    // weapon node 2. Packing follows this order: front at vertices 0 to 7, body at 8 to 119,
    // weapon at 120 to 127.
    formats::CharMeshDesc desc = formats::MakeThirdPersonChar();
    formats::MeshNodeDesc front = desc.nodes[1];
    front.name = "Front";
    front.parentName = "Bip01_Head";
    // Without the shift the front box would hold the same vertices as the weapon it was copied
    // from, and a position check could not tell the two apart.
    for (auto& v : front.geometry.vertices) v.position[2] += 3.0f;
    desc.nodes.insert(desc.nodes.begin(), front);
    return desc;
}

// Fixture that reads a model's buffers back through its wrappers and draws it in a scene of its
// own. The readers copy the full capacity, so slots behind the last packed node take part in
// whole-buffer comparisons.
class CharBuffers : public texture_test::RecordRendererTest {
protected:
    std::vector<BlendVertex> Read(CCharModelBase& model) {
        std::vector<BlendVertex> out(static_cast<std::size_t>(model.m_nVertexCapacity));
        BYTE* p = nullptr;
        // Offset 0 with size 0 locks the whole buffer. If the lock fails, the expectation reports
        // it and the copy is skipped, so the caller gets default vertices.
        EXPECT_EQ(model.m_pVertexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        if (p != nullptr) std::memcpy(out.data(), p, out.size() * sizeof(BlendVertex));
        model.m_pVertexBuffer->Unlock();
        return out;
    }
    std::vector<std::uint16_t> ReadIndices(CCharModelBase& model) {
        std::vector<std::uint16_t> out(static_cast<std::size_t>(model.m_nIndexCapacity));
        BYTE* p = nullptr;
        EXPECT_EQ(model.m_pIndexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        if (p != nullptr) std::memcpy(out.data(), p, out.size() * 2);
        model.m_pIndexBuffer->Unlock();
        return out;
    }
    // One scene with the model drawn in it, from an empty call log.
    int RenderScene(CCharModelBase& model, int nPlacement) {
        // Draw numbers passed to StateAtDraw and TexturesAtDraw count from this scene because the
        // log restarts here.
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int nTriangles = model.Render(&m_renderer, -1, nPlacement);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return nTriangles;
    }
    static bool SamePosition(const BlendVertex& v, const float* p) {
        // Twelve bytes are the three floats of a position. The match is bit for bit, which holds
        // only where the packing copies positions without recomputing them.
        return std::memcmp(v.position, p, 12) == 0;
    }
};

// The vertex size follows from the format: 0x11A is a position with three blend weights, a normal
// and one texture coordinate pair, 12 + 12 + 12 + 8 = 44 bytes. Usage 0x208 is dynamic (0x200)
// plus write-only (0x8).
TEST_F(CharBuffers, CreatedAsDynamicWriteOnlyBuffers) {
    auto mesh = MeshOf(ThreeNodes());
    CCharModelBase model(mesh.get(), &m_renderer, nullptr, 200, 1200);
    ASSERT_NE(model.m_pVertexBuffer, nullptr);
    D3DVERTEXBUFFER_DESC vb{};
    ASSERT_EQ(model.m_pVertexBuffer->m_pBuffer->GetDesc(&vb), D3D_OK);
    EXPECT_EQ(vb.Size, 200u * 44u);
    EXPECT_EQ(vb.Usage, 0x208u);
    EXPECT_EQ(vb.FVF, 0x11Au);
    EXPECT_EQ(vb.Pool, D3DPOOL_DEFAULT);
    D3DINDEXBUFFER_DESC ib{};
    ASSERT_EQ(model.m_pIndexBuffer->m_pBuffer->GetDesc(&ib), D3D_OK);
    EXPECT_EQ(ib.Size, 2400u);
    EXPECT_EQ(ib.Format, D3DFMT_INDEX16);
    EXPECT_EQ(ib.Usage, 0x208u);
    // Without a renderer the model can still be constructed, but it has no buffers to fill and the
    // vertex update reports -1.
    CCharModelBase unbuffered(mesh.get(), nullptr, nullptr, 8, 8);
    EXPECT_EQ(unbuffered.UpdateVertices(-1), -1);
}

TEST_F(CharBuffers, PackingHidingAndPartialWrites) {
    auto mesh = MeshOf(ThreeNodes());
    CCharModelBase model(mesh.get(), &m_renderer, nullptr, 200, 1200);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(model.SetNodeVisible(i, 1), 1);
    EXPECT_EQ(model.SetNodeVisible(3, 1), -1);
    ASSERT_EQ(model.SetMotion(0, 0.0f, -1), 1);
    // Update has to come before the write: it poses the skin records, and the write then copies
    // those posed positions into the buffer.
    ASSERT_EQ(model.Update(), 1);
    ASSERT_EQ(model.UpdateAllVertices(), 1);
    const CMeshNode& front = *mesh->m_Nodes[0];
    const CMeshNode& body = *mesh->m_Nodes[1];
    const CMeshNode& weapon = *mesh->m_Nodes[2];
    auto v = Read(model);
    EXPECT_TRUE(SamePosition(v[0], front.m_pVertices[0].position));
    EXPECT_TRUE(SamePosition(v[8], body.m_pSkin[0].position));
    EXPECT_TRUE(SamePosition(v[120], weapon.m_pVertices[0].position));
    // The position is already skinned when it is written, so the weight in the vertex stays zero
    // and the device has nothing left to blend.
    EXPECT_EQ(v[8].weights[0], 0.0f);
    EXPECT_EQ(v[8].u, body.m_Channels[0].m_pCoordinates[0][0]);
    // Indices address the packed vertices: the body's first index is offset by the front box.
    auto indices = ReadIndices(model);
    // The front box has 12 triangles, so its indices fill slots 0 to 35 and the body's begin at
    // 36. Their values are raised by 8, the number of vertices packed before the body.
    EXPECT_EQ(indices[36], 8 + body.m_pDrawGroups[0].m_pBatches[0].m_pPrimitives[0].indices[0]);

    // A partial write rewrites the skinned body only: a mark in the weapon's place stays.
    BYTE* p = nullptr;
    // Flags of 0 keep the buffer's contents. A discarding lock would lose the other vertices, and
    // the surviving mark could prove nothing.
    ASSERT_EQ(model.m_pVertexBuffer->Lock(0, 0, &p, 0), D3D_OK);
    reinterpret_cast<BlendVertex*>(p)[120].position[0] = 1234.0f;
    reinterpret_cast<BlendVertex*>(p)[8].position[0] = 1234.0f;
    model.m_pVertexBuffer->Unlock();
    ASSERT_EQ(model.UpdateVertices(0), 1);
    v = Read(model);
    EXPECT_EQ(v[120].position[0], 1234.0f);
    EXPECT_TRUE(SamePosition(v[8], body.m_pSkin[0].position));

    // Hiding the front box without a full write leaves the weapon where it was: misplaced.
    ASSERT_EQ(model.SetNodeVisible(0, 0), 1);
    ASSERT_EQ(model.Update(), 1);
    ASSERT_EQ(model.UpdateVertices(0), 1);
    v = Read(model);
    EXPECT_TRUE(SamePosition(v[0], body.m_pSkin[0].position));
    EXPECT_FALSE(SamePosition(v[112], weapon.m_pVertices[0].position));
    ASSERT_EQ(model.UpdateAllVertices(), 1);
    v = Read(model);
    EXPECT_TRUE(SamePosition(v[112], weapon.m_pVertices[0].position));
}

// The posed skin records belong to the mesh, which both models share, so a second Update replaces
// the first model's pose. Update and the vertex write of one model must run without another model
// of the same mesh updating in between.
TEST_F(CharBuffers, InterleavedModelsOfOneMeshFailTheScratchCheck) {
    auto mesh = MeshOf(ThreeNodes());
    CCharModelBase first(mesh.get(), &m_renderer, nullptr, 200, 1200);
    CCharModelBase second(mesh.get(), &m_renderer, nullptr, 200, 1200);
    // Node 1 is the skinned body, the node whose records the two models compete for; the rigid
    // boxes stay out of the test.
    for (CCharModelBase* pModel : {&first, &second}) (void)pModel->SetNodeVisible(1, 1);
    ASSERT_EQ(first.Update(), 1);
    ASSERT_EQ(second.Update(), 1);
    EXPECT_EQ(first.UpdateVertices(0), -1);  // the skin records hold the second model's pose
    EXPECT_EQ(second.UpdateVertices(0), 1);
}

TEST_F(CharBuffers, LevelsOfDetail) {
    formats::CharMeshDesc desc = formats::MakeTwoBoneArm(0.0f);
    // The z coordinate marks which level a vertex came from: 0 for the node's own geometry, 1 and
    // 2 for its level entries.
    auto block = [](float fZ) {
        formats::GeometryBlockDesc quad = formats::MakeQuadBlock(true, false, false);
        for (auto& v : quad.vertices) v.position[2] = fZ;
        EXPECT_TRUE(formats::MakeDrawGroups(quad, true));
        return quad;
    };
    auto node = [&](const char* name, std::vector<std::optional<formats::GeometryBlockDesc>> lods) {
        formats::MeshNodeDesc n;
        n.name = name;
        n.parentName = "Upper";
        n.geometry = block(0.0f);
        n.lods = std::move(lods);
        return n;
    };
    desc.nodes = {node("Two", {block(1), block(2)}), node("Gap", {block(1), std::nullopt}),
                  node("None", {std::nullopt}), node("Plain", {})};
    auto mesh = MeshOf(desc);
    CCharModelBase model(mesh.get(), &m_renderer, nullptr, 64, 64);
    auto current = [&](int n) { return model.m_NodeInstances[static_cast<std::size_t>(n)]->currentGeometry; };
    const auto& nodes = mesh->m_Nodes;
    // SetLodLevel counts entries: 0 picks the first entry and -1 the node's own geometry. Level 5
    // lies past the end and gives the same result as level 1. The second entry of "Gap" is null,
    // so its first stays in use, while "None" and "Plain" have no usable entry and stay on their
    // own geometry.
    const struct {
        int level;
        const CMeshGeometry* want[4];
    } rows[] = {
        {0, {nodes[0]->m_Lods[0], nodes[1]->m_Lods[0], nodes[2].get(), nodes[3].get()}},
        {1, {nodes[0]->m_Lods[1], nodes[1]->m_Lods[0], nodes[2].get(), nodes[3].get()}},
        {5, {nodes[0]->m_Lods[1], nodes[1]->m_Lods[0], nodes[2].get(), nodes[3].get()}},
        {-1, {nodes[0].get(), nodes[1].get(), nodes[2].get(), nodes[3].get()}},
    };
    // The rows share one model, so the closing -1 also shows that a coarser level can be left
    // again.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        model.SetLodLevel(row.level);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(current(n), row.want[n]) << n;
    }
    // The level is written in full: a visible node shows its level's vertices.
    (void)model.SetNodeVisible(0, 1);
    // No vertex update is called here: SetLodLevel writes the buffer itself. Entry 1 of "Two" was
    // built at z = 2, the value read back.
    model.SetLodLevel(1);
    EXPECT_EQ(Read(model)[0].position[2], 2.0f);
}

TEST_F(CharBuffers, NodesPastTheCapacityAreNotDrawn) {
    auto mesh = MeshOf(ThreeNodes());
    // Front: 8 vertices, 36 indices, 12 triangles; body: 112, 504, 168; weapon: 8, 36, 12.
    const struct {
        int vertices, indices;
        std::size_t draws;
        int triangles;
    } rows[] = {
        {128, 576, 3, 192}, {127, 576, 2, 180}, {119, 576, 1, 12}, {128, 575, 2, 180}, {128, 539, 1, 12}};
    // Packing stops at the first node that does not fit. With 119 vertices the body would need 8 +
    // 112 = 120, and the weapon is dropped too although its 8 would fit. Indices cut the same way:
    // front and body need 36 + 504 = 540, so 539 leaves the front alone, and 575 is one short of
    // the weapon's 576.
    for (const auto& row : rows) {
        // Both capacities go into one trace number: 127 vertices and 576 indices show as 1270576.
        SCOPED_TRACE(row.vertices * 10000 + row.indices);
        CCharModelBase model(mesh.get(), &m_renderer, nullptr, row.vertices, row.indices);
        for (int i = 0; i < 3; ++i) (void)model.SetNodeVisible(i, 1);
        ASSERT_EQ(model.Update(), 1);
        // A cut is not an error: the write still returns 1, and the missing nodes show up only in
        // the triangle and draw counts.
        ASSERT_EQ(model.UpdateAllVertices(), 1);
        const int nTriangles = RenderScene(model, 0);
        EXPECT_EQ(nTriangles, row.triangles);
        EXPECT_EQ(m_pLog->DrawCount(), row.draws);
    }
}

TEST_F(CharBuffers, DeviceLossRewritesTheSameBytes) {
    auto mesh = MeshOf(ThreeNodes());
    CCharModelBase model(mesh.get(), &m_renderer, nullptr, 200, 1200);
    for (int i = 0; i < 3; ++i) (void)model.SetNodeVisible(i, 1);
    ASSERT_EQ(model.Update(), 1);
    ASSERT_EQ(model.UpdateAllVertices(), 1);
    const auto vertices = Read(model);
    const auto indices = ReadIndices(model);
    platform::d3d::SimulateDeviceLost(Dev());
    // Buffers in the default pool must be released before Reset, which fails while such a resource
    // is still alive.
    ASSERT_EQ(model.ReleaseBuffers(), 1);
    EXPECT_EQ(model.m_pVertexBuffer, nullptr);
    platform::d3d::RestoreLostDevice(Dev());
    D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
    ASSERT_EQ(Dev()->Reset(&pp), D3D_OK);
    // CreateBuffers refills both buffers as well as creating them; no Update or vertex write
    // follows before the comparison.
    ASSERT_EQ(model.CreateBuffers(&m_renderer), 1);
    EXPECT_EQ(std::memcmp(Read(model).data(), vertices.data(), vertices.size() * sizeof(BlendVertex)), 0);
    EXPECT_EQ(ReadIndices(model), indices);
}

TEST_F(CharBuffers, PlacementOfSkinnedAndRigidNodes) {
    // One bone at (1, 0, 0) in its bind pose, moved to (1, 0, 3) by the motion, with a rigid box.
    formats::CharMeshDesc desc;
    desc.bones = {Bone("Hand", "", 0, {1, 0, 0}, {1, 0, 0})};
    formats::MotionRecordDesc lift;
    lift.name = "lift";
    lift.length = 1.0f;
    formats::ControllerRecordDesc controller;
    controller.name = "Hand";
    controller.positions = {{{1, 0, 3}, 0.0f}};
    lift.controllers = {controller};
    desc.motions = {lift};
    formats::MeshNodeDesc box = formats::MakeThirdPersonChar().nodes[1];
    box.parentName = "Hand";
    desc.nodes = {formats::MakeTwoBoneArm(0).nodes[0], box};
    // The arm's skin was made for two bones and this mesh has one, so the influences are pointed
    // at bone 0 to keep their indices in range.
    for (auto& skin : desc.nodes[0].geometry.skin)
        for (auto& influence : skin.influences) influence.boneIndex = 0;
    auto mesh = MeshOf(desc);
    CCharModelBase model(mesh.get(), &m_renderer, nullptr, 200, 1200);
    (void)model.SetNodeVisible(0, 1);
    (void)model.SetNodeVisible(1, 1);
    ASSERT_EQ(model.SetMotion(0, 0.0f, -1), 1);
    ASSERT_EQ(model.Update(), 1);
    ASSERT_EQ(model.UpdateAllVertices(), 1);
    // Set after the vertices were written: the world matrix enters at draw time and needs no new
    // buffer contents.
    model.m_WorldMatrix.m[3][0] = 10.0f;
    // Translations stand in the last row. The skinned node gets no bone matrix, since its vertices
    // are already posed; the rigid one gets the bone's motion away from its bind pose, (1, 0, 3) -
    // (1, 0, 0) = (0, 0, 3). Placement 1 stays in mesh space and ignores the world matrix.
    // Placement 0 exchanges y and z and then adds the world's x of 10, which gives (10, 3, 0).
    const struct {
        int placement;
        float skinned[4][4];
        float rigid[4][4];
    } rows[] = {
        {1,
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 3, 1}}},
        {0,
         {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {10, 0, 0, 1}},
         {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {10, 3, 0, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.placement);
        EXPECT_GT(RenderScene(model, row.placement), 0);
        ASSERT_GE(m_pLog->DrawCount(), 2u);
        const D3DMATRIX& skinned = m_pLog->StateAtDraw(0).state.world;
        // Nodes are drawn in order, so the first draw is the skinned arm and the last one the box,
        // however many draws lie between.
        const D3DMATRIX& rigid = m_pLog->StateAtDraw(m_pLog->DrawCount() - 1).state.world;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(skinned.m[r][c], row.skinned[r][c], 1e-5f) << r << c;
                EXPECT_NEAR(rigid.m[r][c], row.rigid[r][c], 1e-5f) << r << c;
            }
        EXPECT_EQ(m_pLog->StateAtDraw(0).state.fvf, 0x11Au);
        // The vertex format carries weights, yet blending has to stay off, or the device would
        // transform the already skinned positions again.
        EXPECT_EQ(DeviceRenderState(D3DRS_VERTEXBLEND), 0u);
    }
}

TEST_F(CharBuffers, AlphaBlendedSubMaterialIsDrawnTwice) {
    formats::CharMeshDesc desc = formats::MakeTwoBoneArm(0.0f);
    formats::MaterialRecordDesc glass;
    glass.enabled = 1;
    glass.name = "glass";
    glass.states = {1, 0, 5, 0, 6, 5, 1, 1, 3};  // alpha blended, culled counter-clockwise
    formats::MaterialRecordDesc opaque = glass;
    opaque.states[0] = 0;
    const struct {
        formats::MaterialRecordDesc sub;
        std::size_t draws;
    } rows[] = {{glass, 2}, {opaque, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.draws);
        // The node's own material is disabled, so the states seen at the draws come from the
        // sub-material.
        desc.nodes[0].material.enabled = 0;
        desc.nodes[0].material.subs = {row.sub};
        auto mesh = MeshOf(desc);
        CCharModelBase model(mesh.get(), &m_renderer, nullptr, 64, 256);
        (void)model.SetNodeVisible(0, 1);
        ASSERT_EQ(model.Update(), 1);
        ASSERT_EQ(model.UpdateAllVertices(), 1);
        // The returned count includes repeated passes: 24 triangles for the opaque material, 48
        // for the blended one.
        EXPECT_EQ(RenderScene(model, 0), static_cast<int>(24 * row.draws));
        ASSERT_EQ(m_pLog->DrawCount(), row.draws);
        // The first pass uses the material's own culling; the second reverses it, so the two
        // together cover both sides of the surface.
        EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
        if (row.draws == 2) {
            EXPECT_EQ(m_pLog->StateAtDraw(1).state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
        }
    }
}

TEST_F(CharBuffers, ReflectiveMaterialGetsStageOneAndItsReset) {
    D3DCAPS8 caps{};
    // The reflection is a second texture in the same pass, so the stored caps must allow two at
    // once.
    caps.MaxSimultaneousTextures = 2;
    StoreDeviceCaps(&caps);
    CTexture env;
    ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &env), D3D_OK);
    SetEnvironmentMap(&env);
    const struct {
        const char* name;
        bool reflective;
    } rows[] = {{"Chrome (/R)", true}, {"Plain", false}};
    // The rows differ only in the material name, and its "(/R)" mark is what selects the
    // reflection.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        formats::CharMeshDesc desc = formats::MakeTwoBoneArm(0.0f);
        desc.nodes[0].material.enabled = 1;
        desc.nodes[0].material.name = row.name;
        auto mesh = MeshOf(desc);
        CCharModelBase model(mesh.get(), &m_renderer, nullptr, 64, 256);
        (void)model.SetNodeVisible(0, 1);
        ASSERT_EQ(model.Update(), 1);
        ASSERT_EQ(model.UpdateAllVertices(), 1);
        EXPECT_EQ(RenderScene(model, 0), 24);
        ASSERT_EQ(m_pLog->DrawCount(), 1u);
        EXPECT_EQ(m_pLog->TexturesAtDraw(0)[1], row.reflective ? env.m_pTexture : nullptr);
        // A plain material leaves stage 1 at its default, coordinate set 1.
        EXPECT_EQ(m_pLog->StateAtDraw(0).state.tss[1][D3DTSS_TEXCOORDINDEX],
                  row.reflective ? static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) : 1u);
        // After the node the stage is back to plain modulation without texture.
        IDirect3DBaseTexture8* pBound = nullptr;
        ASSERT_EQ(Dev()->GetTexture(1, &pBound), D3D_OK);
        EXPECT_EQ(pBound, nullptr);
        // GetTexture adds a reference to the texture it hands out, which has to be given back.
        if (pBound != nullptr) pBound->Release();
    }
    // The environment map and caps are kept outside the test. The map is cleared while the local
    // texture still exists, so no pointer to it remains, and the caps go back to zero.
    SetEnvironmentMap(nullptr);
    D3DCAPS8 none{};
    StoreDeviceCaps(&none);
}

}  // namespace
