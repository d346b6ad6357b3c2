#pragma once
// The regression runs' fixture: the whole demo tree written once per test program into a
// throw-away installation whose data folders are set up, a fresh scene per test, and helpers to
// run scripts and compare the body's pose at checkpoints with a reviewed table.
#include <gtest/gtest.h>
#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "physics/testscene/DriveScript.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "tools/kvcontent/SharedContentTree.h"

namespace scene_test {

// One checkpoint of a reviewed table: the body's place (game units) and heading (degrees).
struct Checkpoint {
    float x, y, z, fHeading;
};

class DemoTreeScene : public ::testing::Test {
protected:
    // The tree is written once per process and kept until it ends; every suite points the data
    // layer at it afresh (closing whatever an earlier suite or fixture left open) and closes it
    // again at its end, so the regression suites run together in one process in any order.
    static void SetUpTestSuite() {
        static platform::testing::TempInstallTree tree;
        static std::string strError;
        static const bool bWritten = kvcontent::PlaceContentTree(tree.WindowsRoot(), strError);
        s_pTree = &tree;
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
        s_bReady = bWritten && SetupDataFolders() == 1;
        if (!s_bReady) ADD_FAILURE() << "the demo tree: " << strError;
    }
    static void TearDownTestSuite() { (void)g_DataManager.finalize(); }
    // The scene a test of the suite runs in; a suite that needs more on the ground says so here.
    [[nodiscard]] virtual testscene::SceneOptions Options() const { return {}; }
    void SetUp() override {
        ASSERT_TRUE(s_bReady);
        m_pScene = std::make_unique<testscene::CRegressionScene>(Options());
        std::string strReason;
        ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
    }
    void TearDown() override { m_pScene.reset(); }

    // Adds a demo unit (null with a failure when it cannot be added).
    CPhysicUnit* Add(const char* szName, float x, float y, float z, float fYaw = 0.0f) {
        std::string strReason;
        CPhysicUnit* pUnit = m_pScene->AddUnit(szName, CVector3(x, y, z), fYaw, strReason);
        EXPECT_NE(pUnit, nullptr) << szName << ": " << strReason;
        return pUnit;
    }
    // Runs nFrames frames with one input; every 100th frame (counted from the scene's start) the
    // body's report goes to pCheckpoints.
    void Run(int nFrames, const UnitControlInput& input,
             std::vector<testscene::UnitReport>* pCheckpoints = nullptr) {
        for (int i = 0; i < nFrames; ++i) {
            m_pScene->Frame(input);
            if (pCheckpoints != nullptr && m_pScene->FrameCount() % 100 == 0) {
                testscene::UnitReport report;
                if (testscene::ReportUnit(*m_pScene->RiddenUnit(), report)) pCheckpoints->push_back(report);
            }
        }
    }
    [[nodiscard]] testscene::UnitReport Report() const {
        testscene::UnitReport report;
        EXPECT_TRUE(testscene::ReportUnit(*m_pScene->RiddenUnit(), report));
        return report;
    }
    // Compares checkpoints with a reviewed table, within 0.5 game units and 1 degree; on a
    // mismatch prints the run's table in the form the source holds it.
    static void ExpectCheckpoints(const std::vector<testscene::UnitReport>& run,
                                  const std::vector<Checkpoint>& table) {
        bool bSame = run.size() == table.size();
        for (std::size_t i = 0; bSame && i < run.size(); ++i) {
            const Checkpoint& c = table[i];
            const testscene::UnitReport& r = run[i];
            float fTurn = std::fabs(r.fHeading - c.fHeading);
            if (fTurn > 180.0f) fTurn = 360.0f - fTurn;
            bSame = std::fabs(r.position.x - c.x) <= 0.5f && std::fabs(r.position.y - c.y) <= 0.5f &&
                    std::fabs(r.position.z - c.z) <= 0.5f && fTurn <= 1.0f;
        }
        if (bSame) return;
        std::string text;
        char szRow[120];
        for (const testscene::UnitReport& r : run) {
            std::snprintf(szRow, sizeof szRow, "{%.2ff, %.2ff, %.2ff, %.2ff},\n", r.position.x, r.position.y,
                          r.position.z, r.fHeading);
            text += szRow;
        }
        ADD_FAILURE() << "the checkpoints differ from the reviewed table; this run gives:\n" << text;
    }

    std::unique_ptr<testscene::CRegressionScene> m_pScene;
    static platform::testing::TempInstallTree* s_pTree;
    static bool s_bReady;
};

inline platform::testing::TempInstallTree* DemoTreeScene::s_pTree = nullptr;
inline bool DemoTreeScene::s_bReady = false;

inline UnitControlInput Keys(const char* szKeys, std::int32_t nMouseX = 0, std::int32_t nMouseY = 0) {
    UnitControlInput input;
    for (const char* p = szKeys; *p != '\0'; ++p) {
        if (*p == 'W') input.forward = 1;
        if (*p == 'S') input.back = 1;
        if (*p == 'A') input.left = 1;
        if (*p == 'D') input.right = 1;
        if (*p == '_') input.jump = 1;
    }
    input.mouseX = nMouseX;
    input.mouseY = nMouseY;
    return input;
}

}  // namespace scene_test
