// Bytes as a unit's ".phy" file: loaded, built without a device in a world with a ground box,
// then stepped 20 times. A message of the rigid-body library (an argument check, an internal
// error) means content reached it that the loader should have refused: the run stops there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "models/terrain/TerrainCell.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/tests/PlainUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

void Stop(int nNumber, const char* szFormat, va_list args) {
    std::fprintf(stderr, "rigid-body library message %d: ", nNumber);
    std::vfprintf(stderr, szFormat, args);
    std::fprintf(stderr, "\n");
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (pFile == nullptr) return 0;
    auto pWorld = std::make_unique<CPhysicWorld>();
    pWorld->m_fScale = 0.05f;
    pWorld->m_fPartScale = 0.1f;
    pWorld->m_fPartScale2 = 2.0f;
    (void)pWorld->Init(nullptr, nullptr);  // no airfoil table here
    dSetErrorHandler(&Stop);
    dSetDebugHandler(&Stop);
    dSetMessageHandler(&Stop);
    auto pCell = std::make_unique<TerrainCell>();
    pCell->odeSpace = dSimpleSpaceCreate(nullptr);
    pCell->odeGeom = dCreateBox(pCell->odeSpace, 200.0, 2.0, 200.0);
    dGeomSetPosition(pCell->odeGeom, 0.0, -1.0, 0.0);
    CSceneHirerachyTree tree;
    auto pItem = std::make_unique<CSceneItem>();
    pItem->kind = CSceneItem::kKindTerrainCell;
    pItem->owner = pCell.get();
    tree.m_Items.push_back(std::move(pItem));
    g_pSceneTree = &tree;
    auto pUnit = std::make_unique<unit_test::CTestUnit>(pWorld.get(), kUnitCar);
    std::string strReason;
    if (pUnit->Load(pFile, strReason) && pUnit->Create()) {
        (void)pUnit->SetupJoints();
        unit_test::CTestUnit* p = pUnit.get();
        if (pWorld->AddUnit(pUnit.get())) (void)pUnit.release();
        PhysicPose pose;
        pose.position[1] = 20.0f;
        p->PlaceAt(pose);
        p->EnableBodies(true);
        for (int i = 0; i < 20; ++i) {
            for (auto& pPart : p->Parts)
                for (int s = 0; s < pPart->GetShapeCount(); ++s) {
                    pPart->ClearNearItems(s);
                    pPart->AddNearItem(s, 2, 0);
                }
            (void)pWorld->Step();
        }
        pWorld->InterpolateAllPartMatrices(0.5f);
        float box[6];
        p->GetAABB(box);
    }
    std::fclose(pFile);
    pUnit.reset();
    pCell->FreeCollision();
    g_pSceneTree = nullptr;
    pWorld.reset();
    return 0;
}
