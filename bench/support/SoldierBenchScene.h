#pragma once
// What the soldier benchmarks share: the generated installation, the recording device and the
// regression scene opened on that installation (SoldierScene), and on top of it the soldier and arms
// meshes (the soldier with its hit volumes) as the list's meshes of both sides, with the scene as the
// loaded level's physics world (CSoldierBenchScene). One at a time per program.
#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/GlBenchWindow.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/CharData.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/leveldata/LevelFlags.h"
#include "models/char/CharMesh.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/ContentWriter.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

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
    bool bDevice = false;
    bool bGlDevice = false;

    // Writes the content tree, makes the recording device (or with pGlWindow a GL device of
    // nWidth x nHeight on that window, which must outlive this scene), takes the tree as the
    // installation and opens the regression scene on it; false, with what failed in strError.
    bool Open(std::string& strError, bench_support::CGlBenchWindow* pGlWindow = nullptr, UINT nWidth = 1024,
              UINT nHeight = 768) {
        if (!kvcontent::WriteContentTree(tree.WindowsRoot(), strError)) {
            strError = "cannot build the soldiers' content";
            return false;
        }
        bGlDevice = pGlWindow != nullptr;
        if (bGlDevice ? !pGlWindow->CreateDevice(renderer, nWidth, nHeight)
                      : !texture_test::CreateRecordDevice(renderer)) {
            strError = "cannot make the device";
            return false;
        }
        bDevice = true;
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
        pScene = std::make_unique<testscene::CRegressionScene>();
        if (SetupDataFolders() != 1 || !pScene->Open(strError)) {
            strError = "cannot open the regression scene";
            return false;
        }
        return true;
    }
    // Closes the scene, forgets the installation's open files and releases the device.
    void Close() {
        pScene.reset();
        (void)g_DataManager.finalize();
        if (bDevice && bGlDevice)
            (void)renderer.ReleaseDevice();
        else if (bDevice)
            texture_test::ReleaseRecordDevice(renderer);
        bDevice = false;
    }
    ~SoldierScene() { Close(); }
};

class CSoldierBenchScene {
public:
    // Opens the scene and loads the meshes; false, with what failed in strError.
    bool Open(std::string& strError) {
        if (!m_scene.Open(strError)) return false;
        if (!LoadMeshBytes(formats::CharMeshBytes(formats::MakeThirdPersonSoldier()), *m_pBody) ||
            !LoadMeshBytes(
                formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes(formats::kDemoSoldierSize)),
                *m_pBody, true) ||
            !LoadMeshBytes(formats::CharMeshBytes(formats::MakeFirstPersonSoldier()), *m_pArms)) {
            strError = "cannot load the soldier meshes";
            return false;
        }
        g_pPhysicWorld = &m_scene.pScene->World();
        g_bLevelLoaded = 1;
        for (int nSide = 0; nSide < 2; ++nSide) {
            g_pThirdPersonMesh[nSide] = m_pBody.get();
            g_pFirstPersonMesh[nSide] = m_pArms.get();
        }
        return true;
    }
    // The soldiers, the world and the device go.
    ~CSoldierBenchScene() {
        CharData::Clear();
        for (int nSide = 0; nSide < 2; ++nSide)
            g_pThirdPersonMesh[nSide] = g_pFirstPersonMesh[nSide] = nullptr;
        g_bLevelLoaded = 0;
        g_pPhysicWorld = nullptr;
        m_scene.Close();
    }

    // nCars demo cars in a row from vFirst, vStep apart, settled by one frame; false when one
    // cannot be placed.
    bool AddCars(int nCars, const CVector3& vFirst, const CVector3& vStep) {
        std::string strReason;
        for (int i = 0; i < nCars; ++i)
            if (m_scene.pScene->AddUnit("CAR_Demo", vFirst.Add(vStep.Scale(static_cast<float>(i))), 0.0f,
                                        strReason) == nullptr)
                return false;
        m_scene.pScene->Frame(testscene::MakeInput(false, false, false, false));
        return true;
    }
    // A session whose own slot is 0 with all 32 slots occupied: the list builds a soldier for each
    // of the 31 others.
    void AllocOtherSoldiers() {
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 0;
        for (SoldierSession::RoomSlotView& slot : soldier_fake::Get().slots) {
            slot.nOccupancy = 1;
            slot.nBranch = 1;
            slot.nWeapon = 2;
        }
        CharData::AllocHandle(&m_scene.renderer);
    }

    [[nodiscard]] testscene::CRegressionScene& Scene() { return *m_scene.pScene; }
    [[nodiscard]] CRenderer& Renderer() { return m_scene.renderer; }

private:
    // The meshes outlive the soldiers the destructor clears.
    SoldierScene m_scene;
    std::unique_ptr<CCharMesh> m_pBody = std::make_unique<CCharMesh>();
    std::unique_ptr<CCharMesh> m_pArms = std::make_unique<CCharMesh>();
};

}  // namespace soldier_bench
