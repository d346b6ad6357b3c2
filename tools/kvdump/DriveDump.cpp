#include "tools/kvdump/DriveDump.h"

#include <kv/fs/Module.h>
#include <kv/fs/Path.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "physics/testscene/DriveScript.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/testscene/SceneUnitKinds.h"
#include "physics/unit/PhysicUnit.h"
#include "tools/kvdump/KvDump.h"

namespace kvdump {

namespace {

// Closes the data layer on the way out and forgets the root, so that a later drive in the same
// process (another root) sets the folders and packs up afresh.
struct DataLayerGuard {
    DataLayerGuard() = default;
    DataLayerGuard(const DataLayerGuard&) = delete;
    DataLayerGuard& operator=(const DataLayerGuard&) = delete;
    ~DataLayerGuard() {
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests(nullptr);
    }
};

// A path given relative to where kvdump was started ("build/demo", "drive.txt") becomes its full
// path, since the data layer builds every folder from the root as a Windows path and opens files
// by such paths; an absolute native path or a Windows path is taken as it is.
std::string FullPath(const char* szRoot) {
    const std::string strRoot = szRoot != nullptr ? szRoot : "";
    const bool bWindows = strRoot.size() >= 2 && strRoot[1] == ':';
    if (strRoot.empty() || strRoot[0] == '/' || strRoot[0] == '\\' || bWindows) return ToWindowsPath(szRoot);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(strRoot, ec);
    if (ec) return ToWindowsPath(szRoot);
    return platform::fs::NativeToWindows(full.lexically_normal().string());
}

}  // namespace

int DriveUnit(const char* szRoot, const char* szUnit, const char* szScript, FILE* pOut) {
    std::vector<testscene::DriveScriptRow> rows;
    std::string strError;
    if (!testscene::ReadDriveScriptFile(FullPath(szScript).c_str(), rows, strError)) {
        std::fprintf(stderr, "kvdump: the script %s: %s\n", szScript, strError.c_str());
        return 1;
    }
    std::string strRoot = FullPath(szRoot);
    while (!strRoot.empty() && (strRoot.back() == '\\' || strRoot.back() == '/')) strRoot.pop_back();
    // Declared before the scene, so the scene's files are gone before the layer closes.
    const DataLayerGuard dataLayer;
    // The folder table is built from where the client would lie: System below the root.
    platform::fs::SetModuleFileNameForTests((strRoot + "\\System\\Korvane.exe").c_str());
    if (SetupDataFolders() == 0) {
        std::fprintf(stderr, "kvdump: the data folders of %s cannot be set up\n", szRoot);
        return 1;
    }
    testscene::CRegressionScene scene;
    if (!scene.Open(strError)) {
        std::fprintf(stderr, "kvdump: %s\n", strError.c_str());
        return 1;
    }
    CPhysicUnit* pUnit = scene.AddUnit(szUnit, testscene::DriveStartFor(szUnit), 0.0f, strError);
    if (pUnit == nullptr) {
        std::fprintf(stderr, "kvdump: %s: %s\n", szUnit, strError.c_str());
        return 1;
    }
    std::fprintf(pOut, "%s on the test ground, %zu script rows\n", szUnit, rows.size());
    testscene::RunDriveScript(scene, rows, 50, [&](int nFrame) {
        testscene::UnitReport report;
        if (!testscene::ReportUnit(*pUnit, report)) return;
        char szState[160];
        testscene::DescribeKindState(*pUnit, szState, sizeof szState);
        std::fprintf(pOut, "step %5d  pos %9.2f %8.2f %9.2f  heading %8.2f  speed %7.2f  %s\n", nFrame,
                     report.position.x, report.position.y, report.position.z, report.fHeading, report.fSpeed,
                     szState);
    });
    return 0;
}

}  // namespace kvdump
