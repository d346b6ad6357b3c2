#pragma once
// A physics world with a recording device, the demo car's part meshes with the marker nodes the
// glue looks for (exit points, fire, wake, trails, afterburners, shell ports), an item table of
// vehicles whose seat weapons carry every type letter, and the recording seams reset around each
// test. Units are the test-only kind (physics/unit/tests/PlainUnit.h) built from the demo car's
// part set.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "physics/glue/tests/fakes/GlueFakes.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace glue_test {

using unit_test::CTestUnit;

// The marker bones (and nodes, where a node is looked up) added to the demo car's body, in the
// body mesh's own space. The exits stand outside the hull at the car's scale, as the demo content
// places them: a soldier never gets out into a body.
struct Marker {
    const char* szName;
    formats::Float3 position;
    bool bNode;
};
inline const Marker kMarkers[] = {
    {"Bone_Alight_Back", {0.0f, 0.5f * formats::kDemoCarScale, -3.0f * formats::kDemoCarScale}, true},
    {"Bone_Alight_Front", {0.0f, 0.5f * formats::kDemoCarScale, 3.0f * formats::kDemoCarScale}, true},
    {"Bone_BN_01", {0.3f, 1.0f, 1.5f}, false},           {"Bone_BN_02", {-0.3f, 1.0f, -1.5f}, false},
    {"Gun_Out_0", {-0.2f, 1.45f, 0.3f}, false},          {"Gun_Out_1", {0.2f, 1.45f, 0.3f}, false},
    {"Bone_EF_trail_L", {-0.8f, 0.2f, -2.0f}, false},    {"Bone_EF_trail_R", {0.8f, 0.2f, -2.0f}, false},
    {"Bone_Trail_L", {-3.0f, 1.0f, 0.0f}, false},        {"Bone_Trail_R", {3.0f, 1.0f, 0.0f}, false},
    {"Bone_AfterBurner_L", {-0.4f, 0.8f, -2.2f}, false}, {"Bone_AfterBurner_R", {0.4f, 0.8f, -2.2f}, false},
};

inline formats::PartMeshDesc MarkedCarBody(bool bMarkers) {
    formats::PartMeshDesc mesh = formats::MakeDemoCarBody();
    if (!bMarkers) return mesh;
    for (const Marker& m : kMarkers) {
        formats::BoneRecordDesc bone;
        bone.name = m.szName;
        bone.position = m.position;
        bone.bindLocalMatrix = formats::TranslationMatrix16(m.position[0], m.position[1], m.position[2]);
        bone.bindMatrix = bone.bindLocalMatrix;
        bone.matrix = bone.bindMatrix;
        mesh.bones.push_back(bone);
        mesh.animation.controllers.push_back(std::nullopt);
        if (m.bNode) {
            formats::MeshNodeDesc node;
            node.name = m.szName;
            node.parentName = m.szName;
            node.geometry = formats::MakeBoxBlock(m.position, {0.02f, 0.02f, 0.02f});
            node.material = mesh.nodes[0].material;
            mesh.nodes.push_back(node);
        }
    }
    return mesh;
}

// The demo car's info with three seats: the driver on the gun body, the gunner on the turret
// body (two cannon muzzles on row 0 every 100 ms, one on row 1 every 500 ms), and a passenger
// without a body.
inline formats::PhyInfoRecord ThreeSeatInfo() {
    formats::PhyInfoRecord info = formats::DemoCarInfo();
    formats::PhyBodyRecord& turret = info.bodies.at(1);
    turret.weapons[0].nFireInterval = 100;
    turret.weapons[1].muzzles = {"CAR_Demo_Cannon_Muzzle_L"};
    turret.weapons[1].nFireInterval = 500;
    formats::PhySeatRecord passenger = info.seats.at(0);
    passenger.nControlsVehicle = 0;
    passenger.weaponBody = "None";
    passenger.strName = "Passenger";
    info.seats.push_back(passenger);
    return info;
}

inline const char* const kLetters = "ABCDEFGHIJKL";

// Weapon rows F<letter>01 for every letter: magazine 30, range 5, gravity value 250, recoil 2.0,
// projectile speed 500. Vehicles GUN_<letter> carry that weapon on seat 0 row 0 (seat 1 too);
// "CAR_Demo" carries FB01 and FA01 on seat 0 and FC01 and FJ01 on seat 1.
inline formats::ItemTableText GlueItemTable() {
    formats::ItemTableText table = formats::DemoItemTable();
    table.rows[4].clear();
    table.rows[5].clear();
    for (int i = 0; kLetters[i] != '\0'; ++i) {
        const std::string strCode = std::string("F") + kLetters[i] + "01";
        formats::ItemRow weapon = formats::MakeItemRow("W", "Weapon_" + strCode, strCode);
        formats::AddWeaponBlocks(weapon, 30, 2);
        weapon.blocks[4][5] = "5";
        weapon.blocks[4][6] = "250";
        weapon.blocks[4][7] = "2.0";
        weapon.blocks[4][10] = "500";
        table.rows[5].push_back(weapon);
        formats::ItemRow gun =
            formats::MakeItemRow("G", std::string("GUN_") + kLetters[i], "EA" + std::to_string(10 + i));
        formats::AddVehicleBlocks(gun, 3, {{strCode, 0, 0, 1, 2, 3, 4}, {strCode, 1, 0, 1, 2, 3, 4}});
        table.rows[4].push_back(gun);
    }
    formats::ItemRow car = formats::MakeItemRow("C", "CAR_Demo", "EA01");
    formats::AddVehicleBlocks(car, 3,
                              {{"FB01", 0, 0, 1, 2, 3, 4},
                               {"FA01", 0, 1, 1, 2, 3, 4},
                               {"FC01", 1, 0, 1, 2, 3, 4},
                               {"FJ01", 1, 1, 1, 2, 3, 4}});
    table.rows[4].push_back(car);
    return table;
}

class GlueFixture : public texture_test::RecordRendererFixture<unit_test::WorldFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture<unit_test::WorldFixture>::SetUp();
        glue_fake::Reset();
        m_pWorld->m_pApp = &m_renderer;
        auto bytes = [](const formats::PartMeshDesc& desc) {
            const std::vector<std::uint8_t> v = formats::PartMeshBytes(desc);
            return std::string(v.begin(), v.end());
        };
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body.pkf", bytes(MarkedCarBody(Markers()))));
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Wheel.pkf", bytes(formats::MakeDemoCarWheel())));
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Turret.pkf", bytes(formats::MakeDemoCarTurret())));
        ASSERT_TRUE(
            m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Cannon.pkf", bytes(formats::MakeDemoCarCannon())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/1st_CAR_Demo_Body.pkf",
                                     bytes(formats::MakeDemoCarCockpit())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body_Info.ase",
                                     formats::WriteAse(formats::MakeDemoCarInfoAse())));
        m_strCar = unit_test::PhyBytes(formats::DemoCarPartSet(), ThreeSeatInfo());
        (void)SetupDataFolders();
        g_ItemTable.Clear();
        std::string stored;
        ASSERT_TRUE(
            formats::WriteKeyedLines(formats::ItemTableLines(GlueItemTable()), kDataTableKey, stored));
        ASSERT_TRUE(m_tree.WriteFile("Data/items.bin", stored));
        ASSERT_EQ(
            LoadDataByScriptFile((m_tree.WindowsRoot() + "\\Data\\items.bin").c_str(), 0, kDataTableKey), 1);
        g_pPhysicWorld = m_pWorld.get();
    }
    void TearDown() override {
        g_pPhysicWorld = nullptr;
        g_ItemTable.Clear();
        glue_fake::Reset();
        RecordRendererFixture<unit_test::WorldFixture>::TearDown();
    }
    virtual bool Markers() const { return true; }

    // A unit of the kind and name at the position, its render pose taken from the bodies.
    CTestUnit* AddCar(int nKind = kUnitCar, const char* szName = "CAR_Demo",
                      CVector3 vAt = CVector3(0, 40, 0)) {
        CTestUnit* pUnit = AddUnit(m_strCar, nKind);
        if (pUnit == nullptr) return nullptr;
        std::snprintf(pUnit->UnitName, sizeof pUnit->UnitName, "%s", szName);
        pUnit->SeatCount = 3;
        PhysicPose pose;
        pose.position[0] = vAt.x;
        pose.position[1] = vAt.y;
        pose.position[2] = vAt.z;
        pUnit->PlaceAt(pose);
        Refresh(*pUnit);
        return pUnit;
    }
    static void Refresh(CPhysicUnit& unit) {
        unit.RecordPartStates();
        unit.RecordPartStates();
        unit.InterpolatePartMatrices(1.0f);
        unit.UpdateModel();
    }
    // The world point of the first bone whose name contains szName.
    static CVector3 MarkerPoint(const CPhysicUnit& unit, const char* szName, std::size_t nIndex = 0) {
        std::vector<CMatrix4> m;
        EXPECT_TRUE(unit.CollectNodeMatrices(szName, m, -1)) << szName;
        if (m.size() <= nIndex) return CVector3(-1e9f, -1e9f, -1e9f);
        return CVector3(m[nIndex].m[3][0], m[nIndex].m[3][1], m[nIndex].m[3][2]);
    }

    std::string m_strCar;
    platform::testing::TempInstallTree m_tree;
};

inline ::testing::AssertionResult Near(const CVector3& a, const CVector3& b, float fTolerance = 1e-3f) {
    if (std::fabs(a.x - b.x) <= fTolerance && std::fabs(a.y - b.y) <= fTolerance &&
        std::fabs(a.z - b.z) <= fTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace glue_test
