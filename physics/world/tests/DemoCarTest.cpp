// The demo car file as the map's unit loader will reach it: opened through the data layer from
// the Data folder, then both blocks read from the open stream.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cstring>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

TEST(DemoCar, ReadsThroughBothReadersFromTheDataFolder) {
    platform::testing::TempInstallTree tree;
    std::string bytes;
    ASSERT_TRUE(formats::WriteDemoCarPhy(bytes));
    ASSERT_TRUE(tree.WriteFile("Data/CAR_Demo.phy", bytes));
    (void)SetupDataFolders();
    ASSERT_EQ(std::string(g_szDataDir), tree.WindowsRoot() + "\\Data\\");
    SetCurrentDataFolder(7);
    CDataFile* pFile = OpenDataFile("CAR_Demo.phy");
    ASSERT_NE(pFile, nullptr);
    CPhysicPartSet set;
    CPhysicInfo info;
    std::string strReason;
    const bool bSet = set.Read(pFile->m_pStream, strReason);
    const bool bInfo = bSet && info.Read(pFile->m_pStream, strReason);
    const bool bAtEnd = std::fgetc(pFile->m_pStream) == EOF;
    CloseDataFile(pFile);
    ASSERT_TRUE(bSet) << strReason;
    ASSERT_TRUE(bInfo) << strReason;
    EXPECT_TRUE(bAtEnd);

    ASSERT_EQ(set.m_nPartCount, 5);
    ASSERT_EQ(set.m_nJointCount, 4);
    EXPECT_EQ(set.FindPart("car_demo_body"), 0);
    EXPECT_EQ(set.m_meshes[0].m_geoms[0].m_nKind, 2);
    const char* wheels[] = {"CAR_Demo_L_Wheel", "CAR_Demo_R_Wheel", "CAR_Demo_LB_Wheel", "CAR_Demo_RB_Wheel"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(wheels[i]);
        const int nPart = set.FindPart(wheels[i]);
        ASSERT_EQ(nPart, i + 1);
        const CPhysicPartInfo& wheel = set.m_parts[static_cast<std::size_t>(nPart)];
        ASSERT_NE(wheel.m_pMesh, nullptr);
        EXPECT_EQ(wheel.m_pMesh->m_geoms[0].m_nKind, 1);
        const CPhysicJointInfo& joint = set.m_joints[static_cast<std::size_t>(i)];
        EXPECT_EQ(joint.m_nWord[0], 4u);
        EXPECT_EQ(joint.m_nWord[1], i < 2 ? formats::kDemoSteeredWheelWord : 0u);
        EXPECT_EQ(joint.m_pPart1, &set.m_parts[0]);
        EXPECT_EQ(joint.m_pPart2, &wheel);
    }
    EXPECT_EQ(info.m_nVersion, 4);
    ASSERT_EQ(info.m_bodies.size(), 1u);
    const CPhysicBodyInfo* pBody = info.FindBodyInfo("CAR_Demo_Body");
    ASSERT_NE(pBody, nullptr);
    EXPECT_EQ(pBody->m_weapon[0].m_muzzleNodes.size(), 2u);
    EXPECT_STRNE(pBody->m_weapon[0].m_szRecoilNode, "");
    EXPECT_TRUE(pBody->m_weapon[1].m_muzzleNodes.empty());
    ASSERT_EQ(info.m_seats.size(), 1u);
    EXPECT_EQ(info.m_seats[0]->m_nControlsVehicle, 1);
    EXPECT_STREQ(info.m_seats[0]->m_szWeaponBody, "CAR_Demo_Body");
    ASSERT_EQ(info.m_links.size(), 1u);
    EXPECT_EQ(info.m_pFloaterList->Count() + info.m_pActuatorList->Count() + info.m_pSeatMountList->Count() +
                  info.m_pEngineList->Count(),
              0);
}

}  // namespace
