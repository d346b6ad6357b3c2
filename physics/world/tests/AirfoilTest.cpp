// The airfoil table: row reading from text, the lookup, and reading the table file from the
// Data folder. Everything runs once in the C locale and once under a comma-decimal locale.
#include <gtest/gtest.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/CommaDecimalLocale.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/file/DataFolders.h"
#include "physics/records/AirfoilRows.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/AirfoilWriter.h"

namespace {

std::vector<CVector3> RowsOf(const std::string& text, std::string* pStderr = nullptr,
                             bool* pComplete = nullptr) {
    std::vector<CVector3> rows;
    // fmemopen refuses a zero size: an empty text is one byte with that byte already read.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(' ');
    FILE* pFile = fmemopen(buffer.data(), text.empty() ? 1 : text.size(), "r");
    EXPECT_NE(pFile, nullptr);
    if (pFile == nullptr) return rows;
    if (text.empty()) (void)std::fgetc(pFile);
    testing::internal::CaptureStderr();
    const int nRows = ReadAirfoilRows(pFile, "test.afl", rows, pComplete);
    const std::string strErr = testing::internal::GetCapturedStderr();
    if (pStderr != nullptr) *pStderr = strErr;
    std::fclose(pFile);
    EXPECT_EQ(nRows, static_cast<int>(rows.size()));
    return rows;
}

void ExpectRow(const CVector3& v, float a, float l, float d) {
    EXPECT_FLOAT_EQ(v.x, a);
    EXPECT_FLOAT_EQ(v.y, l);
    EXPECT_FLOAT_EQ(v.z, d);
}

void CheckRowReading() {
    struct Case {
        const char* szName;
        std::string text;
        std::size_t nRows;
        int nStopRow;  // 0: no line on stderr
    };
    const Case cases[] = {
        {"plain rows", "-1.5 0.25 0.125 7\n0 0 0.01 0\n2.5 1 0.5 0\n", 3, 0},
        {"blanks and tabs anywhere", "  1 2\t3 4\n\n5 6 7 8", 2, 0},
        {"CR LF lines", "1 2 3 0\r\n4 5 6 0\r\n", 2, 0},
        {"a word in the middle", "1 2 3 0\n4 5 6 0\n7 x 9 0\n10 11 12 0\n", 2, 3},
        {"a number followed by letters", "1 2 3 0\n4 5 6 0abc\n", 1, 2},
        {"a partial last row", "1 2 3 0\n4 5 6\n", 1, 2},
        {"nan", "1 2 3 0\nnan 5 6 0\n", 1, 2},
        {"inf", "1 2 3 0\n4 inf 6 0\n", 1, 2},
        {"inf in the unused column", "1 2 3 0\n4 5 6 -inf\n", 1, 2},
        {"a leading plus sign", "+1 2 3 0\n", 1, 0},
        {"a comma decimal is a word", "1,5 2 3 0\n", 0, 1},
        {"an empty file", "", 0, 0},
        {"only blanks", " \n\r\n", 0, 0},
        {"a token longer than any number", "1 2 3 0\n" + std::string(100, '1') + " 2 3 0\n", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        std::string strErr;
        bool bComplete = c.nStopRow != 0;  // the opposite of the answer expected
        const std::vector<CVector3> rows = RowsOf(c.text, &strErr, &bComplete);
        EXPECT_EQ(rows.size(), c.nRows);
        EXPECT_EQ(bComplete, c.nStopRow == 0) << "a refused row makes the reading incomplete";
        if (c.nStopRow == 0) {
            EXPECT_EQ(strErr, "");
        } else {
            EXPECT_NE(strErr.find("test.afl"), std::string::npos) << strErr;
            EXPECT_NE(strErr.find("row " + std::to_string(c.nStopRow)), std::string::npos) << strErr;
        }
    }
    const std::vector<CVector3> rows = RowsOf("-1.5 0.25 0.125 7\n");
    ASSERT_EQ(rows.size(), 1u);
    ExpectRow(rows[0], -1.5f, 0.25f, 0.125f);
    EXPECT_EQ(ReadAirfoilRows(nullptr, "x", const_cast<std::vector<CVector3>&>(rows)), 0);
}

void CheckLookup() {
    const std::vector<CVector3> rows = {
        {-10, -1, 0.2f}, {0, 0, 0.01f}, {10, 1, 0.1f}, {10, 5, 5}, {20, 2, 0.2f}};
    const CVector3 kUntouched(99, 98, 97);
    struct Case {
        const char* szName;
        float fAngle;
        bool bFound;
        CVector3 expected;
    };
    const Case cases[] = {
        {"the first row", -10, true, {-10, -1, 0.2f}},
        {"a row's angle gives that row", 0, true, {0, 0, 0.01f}},
        {"mid-interval", 5, true, {5, 0.5f, 0.055f}},
        {"quarter interval", -7.5f, true, {-7.5f, -0.75f, 0.1525f}},
        {"the first interval that holds a repeated angle", 10, true, {10, 1, 0.1f}},
        {"after the repeated angle", 15, true, {15, 3.5f, 2.6f}},
        {"the last row", 20, true, {20, 2, 0.2f}},
        {"below the table", -10.5f, false, kUntouched},
        {"above the table", 20.001f, false, kUntouched},
        {"nan", std::numeric_limits<float>::quiet_NaN(), false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CVector3 out = kUntouched;
        EXPECT_EQ(LookupAirfoilRow(rows, c.fAngle, out), c.bFound);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
    // Equal angles at the start: no division by zero, the first row answers.
    CVector3 out = kUntouched;
    ASSERT_TRUE(LookupAirfoilRow({{0, 1, 2}, {0, 3, 4}, {5, 0, 0}}, 0, out));
    ExpectRow(out, 0, 1, 2);
    // Rows out of order: the first interval that holds the angle answers.
    const std::vector<CVector3> shuffled = {{0, 0, 0}, {20, 2, 0}, {10, 1, 0}, {30, 3, 0}};
    ASSERT_TRUE(LookupAirfoilRow(shuffled, 15, out));
    ExpectRow(out, 15, 1.5f, 0);
    ASSERT_TRUE(LookupAirfoilRow(shuffled, 25, out));
    ExpectRow(out, 25, 2.5f, 0);
    // One row or none never answers.
    out = kUntouched;
    EXPECT_FALSE(LookupAirfoilRow({{5, 1, 1}}, 5, out));
    EXPECT_FALSE(LookupAirfoilRow({}, 5, out));
    ExpectRow(out, 99, 98, 97);
}

void CheckTableFile() {
    platform::testing::TempInstallTree tree;
    platform::testing::MessageBoxRecorder recorder;
    // The table is rebuilt for this tree even when the pack manager was set up by an earlier case
    // of the same process (then the call answers 0).
    (void)SetupDataFolders();
    ASSERT_EQ(std::string(g_szDataDir), tree.WindowsRoot() + "\\Data\\");
    CPhysicWorld world;
    // Missing: one box, false, no rows.
    EXPECT_FALSE(world.ReadAirfoilTable());
    const auto entries = recorder.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Can't read NACA 0012 (symmetrical).afl file");
    EXPECT_EQ(entries[0].caption, "Error!");
    CVector3 out;
    EXPECT_FALSE(world.LookupAirfoil(0.0f, out));

    // The generated table: 361 rows from -180 to 180, answering for every wing angle.
    std::string text;
    ASSERT_TRUE(formats::WriteDemoAirfoilTable(text));
    ASSERT_TRUE(tree.WriteFile("Data/NACA 0012 (symmetrical).afl", text));
    SetCurrentDataFolder(0);  // the reader must make the Data folder current itself
    ASSERT_TRUE(world.ReadAirfoilTable());
    ASSERT_EQ(world.m_airfoil.size(), 361u);
    const auto rows = formats::DemoAirfoilRows();
    for (std::size_t i = 0; i < rows.size(); i += 45) {
        EXPECT_FLOAT_EQ(world.m_airfoil[i].x, rows[i][0]);
        EXPECT_NEAR(world.m_airfoil[i].y, rows[i][1], 1e-6f);
        EXPECT_NEAR(world.m_airfoil[i].z, rows[i][2], 1e-6f);
    }
    for (int nAngle = 0; nAngle <= 180; ++nAngle) {
        ASSERT_TRUE(world.LookupAirfoil(static_cast<float>(nAngle) + 0.5f * (nAngle < 180), out)) << nAngle;
    }
    ASSERT_TRUE(world.LookupAirfoil(0.0f, out));
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);  // symmetrical section: no lift at 0
    EXPECT_GT(out.z, 0.0f);
    EXPECT_EQ(recorder.Entries().size(), 1u);

    // An empty table reads as false, without a box.
    ASSERT_TRUE(tree.WriteFile("Data/NACA 0012 (symmetrical).afl", ""));
    EXPECT_FALSE(world.ReadAirfoilTable());
    EXPECT_TRUE(world.m_airfoil.empty());
    EXPECT_EQ(recorder.Entries().size(), 1u);
}

void CheckWriterText() {
    // "%f" in the C locale: six decimals and a point.
    EXPECT_EQ(formats::AirfoilTableText({{-180, 0.5f, 1.25f, 0}}),
              "-180.000000 0.500000 1.250000 0.000000\n");
}

void RunAll() {
    CheckRowReading();
    CheckLookup();
    CheckTableFile();
    CheckWriterText();
}

TEST(Airfoil, RowsLookupAndTableFile) {
    RunAll();
}

TEST(Airfoil, SameResultsUnderACommaDecimalLocale) {
    const platform::testing::CCommaDecimalLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no comma-decimal locale could be built here (localedef and the locale sources)";
    char szCheck[16];
    std::snprintf(szCheck, sizeof szCheck, "%.1f", 2.5);
    EXPECT_STREQ(szCheck, "2,5") << "the locale is active";
    RunAll();
}

}  // namespace

namespace {

TEST(Airfoil, ReadingTheTableMovesOnlyTheCallingThreadToTheDataFolder) {
    platform::testing::TempInstallTree tree;
    platform::testing::MessageBoxRecorder recorder;
    (void)SetupDataFolders();
    std::string text;
    ASSERT_TRUE(formats::WriteDemoAirfoilTable(text));
    ASSERT_TRUE(tree.WriteFile("Data/NACA 0012 (symmetrical).afl", text));
    SetCurrentDataFolder(0);
    const std::string strRoot = platform::fs::GetThreadDirectory();
    bool bRead = false;
    std::size_t nRows = 0;
    std::thread loader([&] {
        CPhysicWorld world;
        bRead = world.ReadAirfoilTable();
        nRows = world.m_airfoil.size();
    });
    loader.join();
    EXPECT_TRUE(bRead);
    EXPECT_EQ(nRows, 361u);
    EXPECT_EQ(platform::fs::GetThreadDirectory(), strRoot);
    EXPECT_TRUE(recorder.Entries().empty());
}

}  // namespace

namespace {

// The demo table answers by the angle between a wing's normal and the relative wind, the angle the
// wings look it up by: at 90 the air runs along the surface (no lift, least drag); a few degrees
// below 90 the surface meets the air at a small angle of attack, with thin-section lift of about
// 2 pi a radian and little drag; the lift peaks at a stall some 10 to 18 degrees of attack from 90
// and is odd about 90; at 0 and 180 the wind meets the surface head-on, with the flat plate's drag.
TEST(Airfoil, TheDemoTableIsByTheAngleBetweenTheNormalAndTheWind) {
    CPhysicWorld world;
    for (const formats::AirfoilRow& row : formats::DemoAirfoilRows())
        world.m_airfoil.emplace_back(row[0], row[1], row[2]);
    const auto lookup = [&world](float fAngle) {
        CVector3 out(-99.0f, -99.0f, -99.0f);
        EXPECT_TRUE(world.LookupAirfoil(fAngle, out)) << fAngle;
        return out;
    };
    const CVector3 along = lookup(90.0f);
    EXPECT_NEAR(along.y, 0.0f, 1e-6f);
    EXPECT_NEAR(along.z, 0.008f, 1e-6f);
    const struct {
        float fAttack;  // degrees
        float fLow, fHigh;
    } thin[] = {{2.0f, 0.2f, 0.24f}, {6.0f, 0.58f, 0.68f}};
    for (const auto& c : thin) {
        SCOPED_TRACE(c.fAttack);
        const CVector3 under = lookup(90.0f - c.fAttack), over = lookup(90.0f + c.fAttack);
        EXPECT_GT(under.y, c.fLow);
        EXPECT_LT(under.y, c.fHigh);
        EXPECT_NEAR(over.y, -under.y, 1e-5f) << "odd about 90";
        EXPECT_NEAR(over.z, under.z, 1e-5f) << "even about 90";
        EXPECT_LT(under.z, 0.05f) << "little drag at a small angle of attack";
    }
    float fBest = 0.0f, fBestLift = 0.0f;
    for (float fAngle = 45.0f; fAngle <= 90.0f; fAngle += 1.0f)
        if (lookup(fAngle).y > fBestLift) {
            fBestLift = lookup(fAngle).y;
            fBest = fAngle;
        }
    EXPECT_GE(fBest, 72.0f) << "the stall";
    EXPECT_LE(fBest, 80.0f) << "the stall";
    for (const float fHeadOn : {0.0f, 180.0f}) {
        EXPECT_NEAR(lookup(fHeadOn).y, 0.0f, 1e-5f) << fHeadOn;
        EXPECT_GT(lookup(fHeadOn).z, 1.7f) << fHeadOn;
    }
}

}  // namespace
