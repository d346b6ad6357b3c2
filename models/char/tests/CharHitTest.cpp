// The shot test against posed hit volumes: the sphere pre-test, the nearest of several boxes, a
// segment wholly inside a box, the model's placement and scale.
#include <gtest/gtest.h>

#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"

namespace {

using namespace char_test;

// Three bones at the origin with identity bind poses; boxes of half size 1 at mesh x = 0 and x = 5,
// and one at mesh (2.5, 0, 7), which is world (2.5, 7, 0) through the axis swap, outside the
// sphere of radius 5 around world (2.5, 0, 0).
std::unique_ptr<CCharMesh> BoxMesh() {
    formats::CharMeshDesc desc;
    desc.bones = {Bone("Near", "", 0, {0, 0, 0}, {0, 0, 0}), Bone("Far", "", 0, {0, 0, 0}, {0, 0, 0}),
                  Bone("High", "", 0, {0, 0, 0}, {0, 0, 0})};
    auto mesh = MeshOf(desc);
    const CVector3 centres[] = {{0, 0, 0}, {5, 0, 0}, {2.5f, 0, 7}};
    for (std::size_t i = 0; i < 3; ++i) {
        mesh->m_Bones[i]->m_HitMatrix = CMatrix4::Identity();
        mesh->m_Bones[i]->m_HitMatrix.m[3][0] = centres[i].x;
        mesh->m_Bones[i]->m_HitMatrix.m[3][1] = centres[i].y;
        mesh->m_Bones[i]->m_HitMatrix.m[3][2] = centres[i].z;
        mesh->m_Bones[i]->m_vHitExtents = CVector3(1, 1, 1);
    }
    mesh->m_vSphereCentre = CVector3(2.5f, 0, 0);
    mesh->m_fSphereRadius = 5.0f;
    return mesh;
}

TEST(CharHit, Table) {
    auto mesh = BoxMesh();
    const CVector3 kUntouched(-99, -99, -99);
    const struct {
        const char* what;
        CVector3 start, end;
        float shiftX, scale;
        int result, bone;
        CVector3 point;
    } rows[] = {
        {"through the sphere between the boxes", {2.5f, -3, 0}, {2.5f, 3, 0}, 0, 1, 0, -1, kUntouched},
        {"outside the sphere", {0, 100, 0}, {1, 100, 0}, 0, 1, 0, -1, kUntouched},
        {"wholly inside one box", {-0.5f, 0, 0}, {0.5f, 0, 0}, 0, 1, 1, 0, kUntouched},
        {"the later bone is nearer", {10, 0, 0}, {-10, 0, 0}, 0, 1, 1, 1, {6, 0, 0}},
        {"the earlier bone is nearer", {-10, 0, 0}, {10, 0, 0}, 0, 1, 1, 0, {-1, 0, 0}},
        {"placed by the world matrix", {110, 0, 0}, {90, 0, 0}, 100, 1, 1, 1, {106, 0, 0}},
        {"misses when not placed", {110, 0, 0}, {90, 0, 0}, 0, 1, 0, -1, kUntouched},
        {"beyond the sphere at scale 1", {2.5f, 7, -10}, {2.5f, 7, 10}, 0, 1, 0, -1, kUntouched},
        {"scale 2 doubles the sphere", {2.5f, 7, -10}, {2.5f, 7, 10}, 0, 2, 1, 2, {2.5f, 7, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CCharModelBase model(mesh.get(), nullptr, nullptr, 4, 4);
        model.m_WorldMatrix.m[3][0] = row.shiftX;
        model.m_vScale = CVector3(row.scale, 1, 1);
        CVector3 point = kUntouched;
        int nBone = -1;
        EXPECT_EQ(model.HitTest(row.start, row.end, &point, &nBone), row.result);
        EXPECT_EQ(nBone, row.bone);
        ExpectNear3(point, row.point.x, row.point.y, row.point.z);
    }
    CCharModelBase none(nullptr, nullptr, nullptr, 4, 4);
    CVector3 point;
    int nBone = 0;
    EXPECT_EQ(none.HitTest({0, 0, 0}, {1, 0, 0}, &point, &nBone), -1);
}

TEST(CharHit, PosedSoldierHeadBox) {
    // The soldier's head box from the hit-volume file follows the neck and the world placement.
    auto mesh = MeshOf(formats::MakeThirdPersonChar());
    ASSERT_EQ(LoadVolumes(*mesh, formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes())), 1);
    CCharModelBase model(mesh.get(), nullptr, nullptr, 4, 4);
    ASSERT_EQ(model.SetMotion(0, 0.0f, -1), 1);
    ASSERT_EQ(model.Update(), 1);
    model.m_WorldMatrix.m[3][2] = 30.0f;
    const int nHead = mesh->FindBone("Bip01_Head");
    const CMatrix4& head = model.m_BoneMatrices[static_cast<std::size_t>(nHead)];
    // The head's box centre in the world: 0.11 up the head bone, y and z exchanged, then placed.
    const CVector4 c = CMatrix4::Identity().Transform(CVector3(0, 0, 0.11f));
    const CVector4 inMesh = head.Transform(CVector3(c.x, c.y, c.z));
    const CVector3 world(inMesh.x, inMesh.z, inMesh.y + 30.0f);
    CVector3 point;
    int nBone = -1;
    ASSERT_EQ(model.HitTest(world.Add(CVector3(-5, 0, 0)), world.Add(CVector3(5, 0, 0)), &point, &nBone), 1);
    EXPECT_EQ(nBone, nHead);
    EXPECT_NEAR(point.x, world.x - 0.11f, 1e-3f);
}

}  // namespace
