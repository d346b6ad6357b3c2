#pragma once
// A small level for the rain tests: a flat ground at height 0 (one patch of 16 x 16 quads of 32,
// 512 units square) and a roof (the demo crate flattened to 96 x 96 x 4, its underside at 120)
// over the corner around (384, 384), both in a scene tree the fixture makes the level's.
#include <gtest/gtest.h>

#include <cmath>

#include "Collision/scene/tests/SceneTestLevel.h"

namespace rain_test {

inline constexpr float kRoofX = 384.0f;
inline constexpr float kRoofZ = 384.0f;
inline constexpr float kRoofBottom = 120.0f;

struct RainLevel {
    RainLevel() {
        scene_test::MakeTerrain(terrain, {1, 1, 16, 16, 32.0f}, [](float, float) { return 0.0f; });
        scene_test::LoadMesh(crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
        roof.m_Transform.SetScale(6.0f, 0.25f, 6.0f);
        roof.m_Transform.SetPosition(kRoofX, kRoofBottom, kRoofZ);
        scene_test::AddAllCells(tree, terrain);
        tree.AddStandardMeshObject(&roof);
        (void)tree.Generate();
    }
    CTerrain terrain;
    CStandardMesh crate;
    CStandardMeshObject roof{&crate};
    CSceneHirerachyTree tree;
};

// Makes the level's scene tree the given one (or none) for the life of the guard.
class SceneTreeGuard {
public:
    explicit SceneTreeGuard(CSceneHirerachyTree* pTree) : m_pKept(g_pSceneTree) { g_pSceneTree = pTree; }
    ~SceneTreeGuard() { g_pSceneTree = m_pKept; }
    SceneTreeGuard(const SceneTreeGuard&) = delete;
    SceneTreeGuard& operator=(const SceneTreeGuard&) = delete;

private:
    CSceneHirerachyTree* m_pKept;
};

inline bool IsFinite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace rain_test
