#pragma once
// What the step benchmarks share: the flat ground of one patch of 32 x 32 quads of 16 in a scene
// tree, and the bare loop they are measured against, which collides every unit geom with every
// ground cell and every unit pair, makes plain contact joints with the world's contact template
// and quick-steps.
#include <ode/ode.h>

#include <cstddef>
#include <string>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace bench_step {

inline void MakeFlatGround(CTerrain& terrain, CSceneHirerachyTree& tree) {
    formats::TerrainGridDesc grid{1, 1, 32, 32, 16.0f};
    (void)terrain.Create(nullptr, nullptr, 1, 1, 32, 32, 16.0f, 16);
    const std::string heights = formats::WriteHeightFile(grid, [](float, float) { return 0.0f; });
    (void)terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(heights.data()), heights.size(),
                                  "h.raw");
    terrain.CreateCollisionGeoms(0.05f);
    scene_test::AddAllCells(tree, terrain);
    g_pSceneTree = &tree;
}

inline void BareCallback(void*, dGeomID o1, dGeomID o2) {
    dContact contacts[20];
    const int n = dCollide(o1, o2, 20, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contacts[i].surface = g_ContactSurface;
        dJointID j = dJointCreateContact(g_odeWorld, g_odeContactGroup, &contacts[i]);
        dJointAttach(j, dGeomGetBody(o1), dGeomGetBody(o2));
    }
}

inline void BareStep(const CPhysicWorld& world, const CSceneHirerachyTree& tree) {
    for (std::size_t u = 0; u < world.m_units.size(); ++u) {
        CPhysicUnit* pUnit = world.m_units[u];
        for (auto& pPart : pUnit->Parts)
            for (dGeomID geom : pPart->Transforms)
                for (const auto& pItem : tree.m_Items) {
                    dSpaceID space = static_cast<TerrainCell*>(pItem->owner)->odeSpace;
                    if (space != nullptr)
                        dSpaceCollide2(geom, reinterpret_cast<dGeomID>(space), nullptr, &BareCallback);
                }
        for (std::size_t v = u + 1; v < world.m_units.size(); ++v)
            dSpaceCollide2(reinterpret_cast<dGeomID>(world.m_units[v]->Space),
                           reinterpret_cast<dGeomID>(pUnit->Space), nullptr, &BareCallback);
    }
    dWorldQuickStep(g_odeWorld, 0.01);
    dJointGroupEmpty(g_odeContactGroup);
}

}  // namespace bench_step
