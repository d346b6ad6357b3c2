#pragma once
// What the soldier benchmarks share: the demo content tree as the installation, the recording
// device, the regression scene opened on that installation, and soldier meshes loaded from the
// content writer's bytes.
#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "models/char/CharMesh.h"
#include "physics/testscene/RegressionScene.h"
#include "tools/kvcontent/ContentWriter.h"

namespace soldier_bench {

// A mesh, or with bVolumes its hit volumes, from writer-made bytes; false when it does not load.
inline bool LoadMeshBytes(std::vector<std::uint8_t> bytes, CCharMesh& mesh, bool bVolumes = false) {
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (pFile == nullptr) return false;
    const int nLoaded = bVolumes ? mesh.LoadHitVolumes(pFile) : mesh.Load(pFile);
    std::fclose(pFile);
    return nLoaded == 1;
}

struct SoldierScene {
    platform::testing::TempInstallTree tree;
    CRenderer renderer;
    std::unique_ptr<testscene::CRegressionScene> pScene;

    // Writes the content tree, makes the recording device, takes the tree as the installation
    // and opens the regression scene on it; false, with the benchmark skipped, when any fails.
    bool Open(benchmark::State& state) {
        std::string strError;
        if (!kvcontent::WriteContentTree(tree.WindowsRoot(), strError) ||
            !texture_test::CreateRecordDevice(renderer)) {
            state.SkipWithError("cannot build the soldiers' content");
            return false;
        }
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
        pScene = std::make_unique<testscene::CRegressionScene>();
        if (SetupDataFolders() != 1 || !pScene->Open(strError)) {
            state.SkipWithError("cannot open the regression scene");
            return false;
        }
        return true;
    }
    // Closes the scene, forgets the installation's open files and releases the device.
    void Close() {
        pScene.reset();
        (void)g_DataManager.finalize();
        texture_test::ReleaseRecordDevice(renderer);
    }
};

}  // namespace soldier_bench
