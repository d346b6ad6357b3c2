// "kvdump drive" on a demo tree: the README's two-row script moves the demo car forward and then
// turns it; a root, script or unit it cannot use is refused with a line on stderr.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvdump/DriveDump.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

struct DriveRow {
    int nStep;
    float x, y, z, fHeading;
};

std::vector<DriveRow> ParseRows(const std::string& text) {
    std::vector<DriveRow> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        DriveRow row{};
        if (std::sscanf(line.c_str(), "step %d pos %f %f %f heading %f", &row.nStep, &row.x, &row.y, &row.z,
                        &row.fHeading) == 5)
            rows.push_back(row);
    }
    return rows;
}

class DriveDump : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pTree = new platform::testing::TempInstallTree();
        std::string strError;
        s_bWritten = kvcontent::PlaceContentTree(s_pTree->WindowsRoot(), strError) &&
                     s_pTree->WriteFile("drive.txt", "300 W\n200 WA\n") &&
                     s_pTree->WriteFile("bad.txt", "300 W\nforty WA\n");
        if (!s_bWritten) ADD_FAILURE() << strError;
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }
    int Drive(const std::string& root, const char* szUnit, const std::string& script, std::string& out) {
        int nResult = 0;
        out = kvdump_test::CaptureDump(
            [&](FILE* pOut) { return kvdump::DriveUnit(root.c_str(), szUnit, script.c_str(), pOut); },
            nResult);
        return nResult;
    }
    static platform::testing::TempInstallTree* s_pTree;
    static bool s_bWritten;
};
platform::testing::TempInstallTree* DriveDump::s_pTree = nullptr;
bool DriveDump::s_bWritten = false;

TEST_F(DriveDump, TheCarMovesForwardThenTurns) {
    ASSERT_TRUE(s_bWritten);
    std::string out;
    ASSERT_EQ(Drive(s_pTree->NativeRoot(), "CAR_Demo", s_pTree->NativePath("drive.txt"), out), 0) << out;
    const std::vector<DriveRow> rows = ParseRows(out);
    ASSERT_EQ(rows.size(), 10u) << out;
    EXPECT_EQ(rows.front().nStep, 50);
    EXPECT_EQ(rows.back().nStep, 500);
    // Forward along +z without turning for 300 frames...
    EXPECT_GT(rows[5].z - rows[0].z, 5.0f);
    EXPECT_NEAR(rows[5].fHeading, 0.0f, 1.0f);
    EXPECT_NEAR(rows[5].x, rows[0].x, 0.01f * (rows[5].z - rows[0].z)) << "sideways drift";
    // ...then turning.
    EXPECT_LT(rows.back().fHeading, -20.0f);
    EXPECT_NE(out.find("drive "), std::string::npos) << "the kind's own state";
}

// The README's own line, run from a project folder: "kvdump drive build/demo CAR_Demo drive.txt",
// the root and the script both relative to the working folder.
TEST_F(DriveDump, TheReadmeLineRunsWithARelativeRoot) {
    ASSERT_TRUE(s_bWritten);
    namespace stdfs = std::filesystem;
    const stdfs::path project = stdfs::path(s_pTree->NativeRoot()) / "project";
    std::error_code ec;
    stdfs::create_directories(project / "build", ec);
    ASSERT_FALSE(ec) << ec.message();
    stdfs::create_directory_symlink(s_pTree->NativeRoot(), project / "build" / "demo", ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(s_pTree->WriteFile("project/drive.txt", "300 W\n200 WA\n"));
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(project);
    std::string out;
    const int nResult = Drive("build/demo", "CAR_Demo", "drive.txt", out);
    std::string outSlash;
    const int nSlash = Drive("build/demo/", "CAR_Demo", "drive.txt", outSlash);
    stdfs::current_path(before);
    ASSERT_EQ(nResult, 0) << out;
    EXPECT_EQ(ParseRows(out).size(), 10u) << out;
    EXPECT_EQ(nSlash, 0) << outSlash;
    EXPECT_EQ(outSlash, out) << "a trailing slash names the same root";
}

// A boat starts on the basin's water, where it floats, and W drives it forward along +z.
TEST_F(DriveDump, TheBoatFloatsInTheBasinAndDrivesForward) {
    ASSERT_TRUE(s_bWritten);
    ASSERT_TRUE(s_pTree->WriteFile("boat.txt", "300 -\n200 W\n"));
    std::string out;
    ASSERT_EQ(Drive(s_pTree->NativeRoot(), "BOAT_DemoBoat", s_pTree->NativePath("boat.txt"), out), 0) << out;
    const std::vector<DriveRow> rows = ParseRows(out);
    ASSERT_EQ(rows.size(), 10u) << out;
    EXPECT_NEAR(rows[5].y, -56.8f, 1.0f) << "afloat on the water at -50, not on the ground";
    EXPECT_NEAR(rows[5].x, 768.0f, 0.1f);
    EXPECT_GT(rows.back().z - rows[5].z, 5.0f) << "W drives it";
    EXPECT_NE(out.find("submerged "), std::string::npos) << "the boat's own state";
}

TEST_F(DriveDump, RefusesWhatItCannotUse) {
    ASSERT_TRUE(s_bWritten);
    std::string out;
    EXPECT_EQ(Drive(s_pTree->NativeRoot(), "CAR_Demo", s_pTree->NativePath("bad.txt"), out), 1);
    EXPECT_EQ(Drive(s_pTree->NativeRoot(), "CAR_Demo", s_pTree->NativePath("missing.txt"), out), 1);
    // A row of W under more comment than any script holds: refused for its length, not read whole.
    ASSERT_TRUE(s_pTree->WriteFile("long.txt", "10 W\n" + std::string(2u << 20, '#')));
    EXPECT_EQ(Drive(s_pTree->NativeRoot(), "CAR_Demo", s_pTree->NativePath("long.txt"), out), 1);
    EXPECT_EQ(Drive(s_pTree->NativeRoot(), "CAR_Missing", s_pTree->NativePath("drive.txt"), out), 1);
    EXPECT_EQ(Drive(s_pTree->NativeRoot(), "SupplyBox", s_pTree->NativePath("drive.txt"), out), 1);
    EXPECT_EQ(Drive(s_pTree->NativePath("Data"), "CAR_Demo", s_pTree->NativePath("drive.txt"), out), 1)
        << "not an installation root";
}

}  // namespace
