// kvdump on the demo car and the demo airfoil table, and on files it must refuse.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AirfoilWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"
#include "tools/kvdump/KvDump.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Writes the demo car, dumps it and looks for one piece of text per kind of record. Some pieces
// stop early, such as "joint 0 kind 4 words [0 ", and leave the rest of the line free to change.
TEST(KvDump, PhyShowsTheCarsPartsJointsBodySeatAndLink) {
    platform::testing::TempInstallTree tree;
    std::string bytes;
    ASSERT_TRUE(formats::WriteDemoCarPhy(bytes));
    ASSERT_TRUE(tree.WriteFile("Data/CAR_Demo.phy", bytes));
    int nResult = -1;
    const std::string path = tree.NativePath("Data/CAR_Demo.phy");
    const std::string text = kvdump_test::DumpFileText(&kvdump::DumpPhy, path, nResult);
    EXPECT_EQ(nResult, 0);
    // The numbers of the hull's box hang together: radius 0.6125 is half of the 1.225 side, and
    // length 5.775 is 7 less that same 1.225. Parts and joints count from 0, so the 6 joints end
    // at joint 5.
    for (const char* szExpected :
         {"part set: 7 meshes, 7 parts, 6 joints",
          "part 0 \"CAR_Demo_Body\" mesh 0",
          "part 1 \"CAR_Demo_L_Wheel\" mesh 1",
          "\"CAR_Demo_Body_Box\" kind 4 radius 0.6125 length 5.775 size (2.975, 1.225, 7)",  // the hull's box
          "name2 \"CAR_Demo_Body.ASE\"",
          "name2 \"CAR_Demo_Wheel.ASE\"",
          "joint 0 kind 4 words [0 ",
          "parts 1 -> 0",
          "joint 3 kind 4 words [1 ",
          "parts 4 -> 0",
          "info block: version 4",
          "body 0 \"CAR_Demo_Body\"",
          "weapon 0 muzzles [\"CAR_Demo_Muzzle_L\" \"CAR_Demo_Muzzle_R\"] recoil \"CAR_Demo_Gun\"",
          "weapon 1 muzzles []",
          "seat 0 \"Driver\" controls 1 first node \"\" seat node \"CAR_Demo_Seat\"",
          "seat 1 \"Gunner\" controls 0 first node \"\" seat node \"CAR_Demo_Gunner\" weapon body "
          "\"CAR_Demo_Turret\"",
          "body 1 \"CAR_Demo_Turret\"",
          "axis 0 joints [4]",
          "axis 1 joints [5]",
          "joint 5 kind 3",
          "link 0 \"CAR_Demo_Gun_Link\" flag 1",
          "mount lists: floaters 0 actuators 0 seat mounts 1 engines 0",
          "seat mount 0 seat \"Driver\" part \"CAR_Demo_Body\" node \"Steer\"",
          "min (0, 0, -90) max (0, 0, 90) rate (0, 0, 180)",
          "kind 2 velocity mode 1 use rate2 0 free 0"}) {
        // Searches the whole text for each piece, so order is not checked. The full dump is added
        // to the failure message to show what was printed instead.
        EXPECT_NE(text.find(szExpected), std::string::npos) << szExpected << "\n" << text;
    }
}

// Puts one record in each of the four mount lists, three of which are empty in the plain demo car,
// so that the fields of each kind get printed.
TEST(KvDump, PhyPrintsTheRecordsOfAllFourMountLists) {
    platform::testing::TempInstallTree tree;
    formats::PhyInfoRecord info = formats::DemoCarInfo();
    // The car's own animators are removed before the demo records are added, so the counts of 1
    // below stand for the added records alone.
    info.animators.clear();
    formats::AddDemoMountRecords(info);
    std::vector<std::uint8_t> bytes;
    // The part set has to be appended before the info block, the order in which the file holds
    // them.
    formats::AppendPhyPartSet(bytes, formats::DemoCarPartSet());
    formats::AppendPhyInfo(bytes, info);
    ASSERT_TRUE(tree.WriteFile("Data/Mounts.phy", std::string(bytes.begin(), bytes.end())));
    int nResult = -1;
    const std::string path = tree.NativePath("Data/Mounts.phy");
    const std::string text = kvdump_test::DumpFileText(&kvdump::DumpPhy, path, nResult);
    EXPECT_EQ(nResult, 0);
    // The seat mount here also has a fourth name, "Spare", which the plain car's line does not
    // show, and its flags are the reverse of the car's.
    for (const char* szExpected :
         {"mount lists: floaters 1 actuators 1 seat mounts 1 engines 1",
          "floater 0 body \"CAR_Demo_Body\" node \"CAR_Demo_Floater_Front\" radius 0.05 drag 0.06 density "
          "1.5",
          "actuator 0 body \"CAR_Demo_Body\" node \"CAR_Demo_Steering\" area 0.2 flap area 0.05 spare 1",
          "min (-20, 0, 0) max (20, 0, 0) rate (40, 0, 0) rate2 (80, 0, 0)",
          "kind 1 velocity mode 1 use rate2 1 free 0 fourth 0",
          "seat mount 0 seat \"Driver\" part \"CAR_Demo_Body\" node \"Steer\" fourth \"Spare\"",
          "kind 0 velocity mode 0 use rate2 0 free 1 fourth 1",
          "engine 0 body \"CAR_Demo_Body\" node \"CAR_Demo_Engine\" min -2 max 5 rise 2.5 fall 1 underwater "
          "only 1 "
          "kind 1"}) {
        EXPECT_NE(text.find(szExpected), std::string::npos) << szExpected << "\n" << text;
    }
}

// Covers a file that breaks off and one that is not there. The two are told apart by the message
// on stderr, since both give result 1.
TEST(KvDump, RefusedAndMissingFilesFail) {
    platform::testing::TempInstallTree tree;
    std::string bytes;
    ASSERT_TRUE(formats::WriteDemoCarPhy(bytes));
    // One byte less leaves the part set whole and cuts the info block at its end, so the message
    // must name the info block.
    ASSERT_TRUE(tree.WriteFile("Data/Cut.phy", bytes.substr(0, bytes.size() - 1)));
    int nResult = -1;
    const std::string cut = tree.NativePath("Data/Cut.phy");
    // The reasons go to stderr and not to the dump's own output, so they need a separate capture.
    // It must start before the call.
    testing::internal::CaptureStderr();
    kvdump_test::DumpFileText(&kvdump::DumpPhy, cut, nResult);
    // Fetching the text also ends the capture. That has to happen before the next CaptureStderr,
    // because googletest allows one stderr capture at a time.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("info block refused"), std::string::npos);
    EXPECT_EQ(nResult, 1);
    const std::string missing = tree.NativePath("Data/None.phy");
    testing::internal::CaptureStderr();
    kvdump_test::DumpFileText(&kvdump::DumpPhy, missing, nResult);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
    EXPECT_EQ(nResult, 1);
}

// Looks up three angles in one call: one with exact values, one where the sign matters, and one
// that the table does not cover.
TEST(KvDump, AflPrintsTheRowCountAndTheLookedUpRows) {
    platform::testing::TempInstallTree tree;
    std::string text;
    ASSERT_TRUE(formats::WriteDemoAirfoilTable(text));
    ASSERT_TRUE(tree.WriteFile("Data/wing.afl", text));
    const std::string path = tree.NativePath("Data/wing.afl");
    int nResult = -1;
    // DumpAirfoil takes the angles as a further argument, so it is wrapped in a lambda instead of
    // going through DumpFileText.
    const std::string out = kvdump_test::CaptureDump(
        [&](FILE* pOut) {
            return kvdump::DumpAirfoil(path.c_str(), {0.0f, 90.5f, 200.0f}, pOut);
        },
        nResult);
    // The result is 0 although one of the three angles finds no row, so an angle without a row is
    // not a failure.
    EXPECT_EQ(nResult, 0);
    EXPECT_NE(out.find("rows: 361\n"), std::string::npos) << out;
    // At 0 the wind meets the surface head-on: no lift, the flat plate's full drag.
    EXPECT_NE(out.find("angle 0: lift 0.000000 drag 1.808000\n"), std::string::npos) << out;
    // Checks no more than the minus sign, which leaves the size of the lift to the generated
    // table.
    EXPECT_NE(out.find("angle 90.5: lift -"), std::string::npos)
        << "past 90 the wind meets the upper side" << out;
    EXPECT_NE(out.find("angle 200: none\n"), std::string::npos) << out;
}

}  // namespace
