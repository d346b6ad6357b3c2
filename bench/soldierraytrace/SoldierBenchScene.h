#pragma once
// The soldier benchmarks' world: the generated installation, the soldier and arms meshes (the
// soldier with its hit volumes) on the recording device as the list's meshes of both sides, and
// the regression scene as the loaded level's physics world. One at a time per program.
#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// A mesh from writer-made bytes; false when it does not load.
inline bool LoadMeshBytes(std::vector<std::uint8_t> bytes, CCharMesh& mesh, bool bVolumes) {
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (pFile == nullptr) return false;
    const int nLoaded = bVolumes ? mesh.LoadHitVolumes(pFile) : mesh.Load(pFile);
    std::fclose(pFile);
    return nLoaded == 1;
}

class CSoldierBenchScene {
public:
    // Writes and opens everything; false, with what failed in strError.
    bool Open(std::string& strError) {
        if (!kvcontent::WriteContentTree(m_tree.WindowsRoot(), strError) ||
            !texture_test::CreateRecordDevice(m_renderer) ||
            !LoadMeshBytes(formats::CharMeshBytes(formats::MakeThirdPersonSoldier()), *m_pBody, false) ||
            !LoadMeshBytes(formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes(formats::kDemoSoldierSize)),
                           *m_pBody, true) ||
            !LoadMeshBytes(formats::CharMeshBytes(formats::MakeFirstPersonSoldier()), *m_pArms, false)) {
            strError = "cannot build the soldiers' content";
            return false;
        }
        m_bDevice = true;
        (void)g_DataManager.finalize();
        platform::fs::SetModuleFileNameForTests((m_tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        if (SetupDataFolders() != 1 || !m_pScene->Open(strError)) {
            strError = "cannot open the regression scene";
            return false;
        }
        g_pPhysicWorld = &m_pScene->World();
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
        for (int nSide = 0; nSide < 2; ++nSide) g_pThirdPersonMesh[nSide] = g_pFirstPersonMesh[nSide] = nullptr;
        g_bLevelLoaded = 0;
        g_pPhysicWorld = nullptr;
        m_pScene.reset();
        (void)g_DataManager.finalize();
        if (m_bDevice) texture_test::ReleaseRecordDevice(m_renderer);
    }

    // nCars demo cars in a row from vFirst, vStep apart, settled by one frame; false when one
    // cannot be placed.
    bool AddCars(int nCars, const CVector3& vFirst, const CVector3& vStep) {
        std::string strReason;
        for (int i = 0; i < nCars; ++i)
            if (m_pScene->AddUnit("CAR_Demo", vFirst.Add(vStep.Scale(static_cast<float>(i))), 0.0f, strReason) ==
                nullptr)
                return false;
        m_pScene->Frame(testscene::MakeInput(false, false, false, false));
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
        CharData::AllocHandle(&m_renderer);
    }

    [[nodiscard]] testscene::CRegressionScene& Scene() { return *m_pScene; }
    [[nodiscard]] CRenderer& Renderer() { return m_renderer; }

private:
    platform::testing::TempInstallTree m_tree;
    CRenderer m_renderer;
    bool m_bDevice = false;
    std::unique_ptr<CCharMesh> m_pBody = std::make_unique<CCharMesh>();
    std::unique_ptr<CCharMesh> m_pArms = std::make_unique<CCharMesh>();
    std::unique_ptr<testscene::CRegressionScene> m_pScene;
};

}  // namespace soldier_bench
