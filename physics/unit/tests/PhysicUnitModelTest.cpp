// Part models of units built with a device: meshes read once per map from the StaticMesh folder
// (part mesh files, the info model from its export), shared by every unit of the model, read
// from a tree that cannot be written, and drawn where the bodies are.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <filesystem>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/mesh/MeshNode.h"
#include "models/part/PartMesh.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace {

using namespace unit_test;

// Writes the demo car's part meshes and its info export into a temporary tree, and keeps the car's
// bytes in m_strCar. The tests build units from those bytes with AddUnit, so meshes are looked up
// in this tree and land in the world's m_modelCache, which the tests then inspect. The first test
// also draws through the recording renderer, whose call counts and device state show what drawing
// did.
class UnitModels : public texture_test::RecordRendererFixture<WorldFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture<WorldFixture>::SetUp();
        // Has to be set before a test adds a unit: the world's app is how the units come to be
        // built with a device.
        m_pWorld->m_pApp = &m_renderer;
        // Copying by iterator range keeps zero bytes inside the mesh data, which a conversion from
        // a C string would stop at.
        auto bytes = [](const formats::PartMeshDesc& desc) {
            const std::vector<std::uint8_t> v = formats::PartMeshBytes(desc);
            return std::string(v.begin(), v.end());
        };
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body.pkf", bytes(formats::MakeDemoCarBody())));
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Wheel.pkf", bytes(formats::MakeDemoCarWheel())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/1st_CAR_Demo_Body.pkf",
                                     bytes(formats::MakeDemoCarCockpit())));
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Turret.pkf", bytes(formats::MakeDemoCarTurret())));
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Cannon.pkf", bytes(formats::MakeDemoCarCannon())));
        // The info model exists here only as an export, with no .pkf beside it, so loading the car
        // also exercises the ASE path.
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body_Info.ase",
                                     formats::WriteAse(formats::MakeDemoCarInfoAse())));
        std::string car;
        ASSERT_TRUE(formats::WriteDemoCarPhy(car));
        m_strCar = car;
        (void)SetupDataFolders();
    }
    std::string m_strCar;
    // gtest makes a new fixture for each test, so permissions changed or files added by one test
    // are not seen by the next.
    platform::testing::TempInstallTree m_tree;
};

TEST_F(UnitModels, TwoCarsShareMeshesReadOnceFromAReadOnlyTree) {
    namespace fs = std::filesystem;
    const fs::path folder = m_tree.NativePath("StaticMesh/Vehicle");
    // With write permission gone from the files and then from their folder, a loader that opens a
    // mesh for writing, or puts a converted file beside it, would be refused where permissions
    // bind the user.
    for (const auto& entry : fs::directory_iterator(folder))
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    CTestUnit* pFirst = AddUnit(m_strCar);
    CTestUnit* pSecond = AddUnit(m_strCar);
    // Given back before the first ASSERT, which would leave the test on failure. On POSIX,
    // deleting the files needs write permission on the folder, not on the files themselves.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Body, cockpit, wheel, turret, cannon and info model: each read once, under its key.
    ASSERT_EQ(m_pWorld->m_modelCache.size(), 6u);
    // The cache keeps load order: the cockpit comes right after the body it belongs to, and the
    // info model last. The second car adds no entries.
    EXPECT_STREQ(m_pWorld->m_modelCache[0].szKey, "CAR_Demo_Body");
    EXPECT_STREQ(m_pWorld->m_modelCache[1].szKey, "1st_CAR_Demo_Body");
    EXPECT_STREQ(m_pWorld->m_modelCache[2].szKey, "CAR_Demo_Wheel");
    EXPECT_STREQ(m_pWorld->m_modelCache[3].szKey, "CAR_Demo_Turret");
    EXPECT_STREQ(m_pWorld->m_modelCache[4].szKey, "CAR_Demo_Cannon");
    EXPECT_STREQ(m_pWorld->m_modelCache[5].szKey, "CAR_Demo_Body_Info");
    for (std::size_t i = 0; i < pFirst->Parts.size(); ++i) {
        ASSERT_TRUE(pFirst->Parts[i]->ThirdPersonModel);
        // The mesh is shared but the model object is not, because a model carries its own
        // m_WorldMatrix and the two cars must be able to stand in different places.
        EXPECT_EQ(pFirst->Parts[i]->ThirdPersonModel->m_pMesh, pSecond->Parts[i]->ThirdPersonModel->m_pMesh);
        EXPECT_NE(pFirst->Parts[i]->ThirdPersonModel.get(), pSecond->Parts[i]->ThirdPersonModel.get());
    }
    EXPECT_EQ(pFirst->Parts[1]->ThirdPersonModel->m_pMesh, pFirst->Parts[4]->ThirdPersonModel->m_pMesh);
    EXPECT_TRUE(pFirst->Parts[0]->FirstPersonModel);
    EXPECT_FALSE(pFirst->Parts[1]->FirstPersonModel);  // no cockpit for a wheel
    ASSERT_TRUE(pFirst->InfoModel);
    EXPECT_GE(pFirst->InfoModel->m_pMesh->FindNode("CAR_Demo_Engine"), 0);
    // Third-person models shown, the cockpit hidden, the info model not in the batch.
    ASSERT_TRUE(pFirst->ModelBatch);
    EXPECT_EQ(pFirst->ModelBatch->FindModel(pFirst->Parts[0]->ThirdPersonModel.get())->visible, 1);
    EXPECT_EQ(pFirst->ModelBatch->FindModel(pFirst->Parts[0]->FirstPersonModel.get())->visible, 0);
    EXPECT_EQ(pFirst->ModelBatch->FindModel(pFirst->InfoModel.get()), nullptr);
    // Entries count part models, not meshes: five cached meshes give eight entries, since wheels
    // that share one mesh still need an entry each.
    EXPECT_EQ(pFirst->ModelBatch->m_Entries.size(), 8u);
    // First-person view swaps them; a second positive mode changes nothing.
    EXPECT_TRUE(pFirst->SetLocalSeat(0));
    pFirst->SetViewMode(0, 0);
    EXPECT_EQ(pFirst->ModelBatch->FindModel(pFirst->Parts[0]->ThirdPersonModel.get())->visible, 0);
    EXPECT_EQ(pFirst->ModelBatch->FindModel(pFirst->Parts[0]->FirstPersonModel.get())->visible, 1);
    // Two positive modes in a row tell a set from a toggle: if each call swapped the models, the
    // second would hide the outside body again.
    pFirst->SetViewMode(1, -1);
    pFirst->SetViewMode(2, -1);
    EXPECT_EQ(pFirst->ModelBatch->FindModel(pFirst->Parts[0]->ThirdPersonModel.get())->visible, 1);
    // The loader made the batch's buffers, so the car draws from its first frame on; drawing
    // doubles stage 0's colour and puts it back.
    ASSERT_NE(pFirst->ModelBatch->m_pVertexBuffer, nullptr);
    ASSERT_NE(pFirst->ModelBatch->m_pIndexBuffer, nullptr);
    pFirst->UpdateModel();
    // Counted just before drawing, so the difference covers the draw alone: at least one call to
    // change the stage and one to restore it.
    const std::size_t nBefore = Calls("SetTextureStageState");
    ASSERT_EQ(Dev()->BeginScene(), D3D_OK);
    EXPECT_GT(pFirst->RenderModels(&m_renderer, -1), 0);
    EXPECT_EQ(Dev()->EndScene(), D3D_OK);
    EXPECT_GE(Calls("SetTextureStageState"), nBefore + 2);
    DWORD dwColourOp = 0;
    EXPECT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLOROP, &dwColourOp), D3D_OK);
    // D3DTOP_MODULATE is Direct3D's default colour operation for stage 0, so reading it back shows
    // the doubling did not outlive the draw.
    EXPECT_EQ(dwColourOp, static_cast<DWORD>(D3DTOP_MODULATE));
}

TEST_F(UnitModels, SeatNodesAndNodeMatricesAreFoundInTheThirdPersonModels) {
    CTestUnit* pCar = AddUnit(m_strCar);
    ASSERT_NE(pCar, nullptr);
    int nPart = -1;
    const CMeshNode* pNode = pCar->FindSeatNode("CAR_Demo_Gun", &nPart, pCar->GetSeatBody(0));
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(nPart, 0);
    EXPECT_STREQ(pNode->m_szName, "CAR_Demo_Gun");
    // With a null body the search is not tied to one part. Several wheels carry this node through
    // their shared mesh, and the lowest part index wins.
    EXPECT_NE(pCar->FindSeatNode("CAR_Demo_Wheel_Tyre", &nPart, nullptr), nullptr);
    EXPECT_EQ(nPart, 1);  // the first wheel that has it
    EXPECT_EQ(pCar->FindSeatNode("NoSuchNode", &nPart, nullptr), nullptr);
    std::vector<CMatrix4> matrices;
    // Interpolation blends the last two recorded states. Recording twice with no step between
    // makes them equal, so the blend is the present pose.
    pCar->RecordPartStates();
    pCar->RecordPartStates();
    pCar->InterpolatePartMatrices(1.0f);
    pCar->UpdateModel();
    EXPECT_TRUE(pCar->CollectNodeMatrices("CAR_Demo_Muzzle", matrices, -1));
    EXPECT_EQ(matrices.size(), 2u);
    // Part 1 is a wheel and has no muzzle. The failed call must also empty the vector, which still
    // holds the two matrices found with -1.
    EXPECT_FALSE(pCar->CollectNodeMatrices("CAR_Demo_Muzzle", matrices, 1));
    EXPECT_TRUE(matrices.empty());
}

TEST_F(UnitModels, ModelsAreDrawnWhereTheBodiesAre) {
    CTestUnit* pCar = AddUnit(m_strCar);
    ASSERT_NE(pCar, nullptr);
    PhysicPose pose;
    pose.position[0] = 300.0f;
    pose.position[1] = 40.0f;
    pose.position[2] = -100.0f;
    pCar->PlaceAt(pose);
    pCar->RecordPartStates();
    pCar->RecordPartStates();
    pCar->InterpolatePartMatrices(1.0f);
    for (std::size_t i = 1; i < pCar->Parts.size(); ++i) {  // the wheels' centres of mass are their origins
        const dReal* p = dBodyGetPosition(pCar->Parts[i]->Body);
        const CMatrix4& m = pCar->Parts[i]->ThirdPersonModel->m_WorldMatrix;
        // Row 3 of the matrix holds the translation in game units, while ODE works in units 0.05
        // times as large: x = 300 placed in game units is 15 for the body, and 15 / 0.05 gives 300
        // again.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[3][c], p[c] / 0.05, 1e-3) << i << " " << c;
    }
}

TEST_F(UnitModels, AMissingPartMeshFallsBackToItsExport) {
    ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/kv_only_export.ase",
                                 formats::WriteAse(formats::MakeDemoCarInfoAse())));
    // The name passed has a backslash and an upper-case extension, while the file on disk has
    // neither, so the lookup has to bridge both.
    CPartMesh* pMesh = FindOrLoadPartMesh(m_pWorld.get(), "kv_only_export", "Vehicle\\kv_only_export.ASE");
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(FindOrLoadPartMesh(m_pWorld.get(), "kv_only_export", "Vehicle\\kv_only_export.ASE"), pMesh);
    EXPECT_EQ(FindOrLoadPartMesh(m_pWorld.get(), "kv_nothing", "Vehicle\\kv_nothing.ASE"), nullptr);
    // No unit was added in this test, so the one entry is the export. The name that failed to load
    // left nothing in the cache.
    EXPECT_EQ(m_pWorld->m_modelCache.size(), 1u);
}

}  // namespace
