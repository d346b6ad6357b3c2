// Shell casings against a small level built as the scene tree's own tests build theirs (flat ground
// at height 0 and the demo crate), with a recording stand-in of the positional sound and a count
// of the program's heap allocations: the near test by effect detail, the two bounces and the rest,
// world space after the rest, the shell model by type letter, and reuse of expired casings.
#include <kv/crt/Rand.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"
#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectManager.h"
#include "render/effects/ShellEjector.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

// Every heap allocation of this program, counted (the ejector's reuse is measured with it).
namespace {
std::atomic<long> s_nCasingTestAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
    s_nCasingTestAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Clink {
    int nList;
    int nIndex;
    CVector3 vAt;
};
std::vector<Clink>* s_pClinks = nullptr;

}  // namespace

// The positional sound as the casings call it: recorded, never played.
int PlaySound3D(int nList, int nIndex, const CVector3& vPosition, bool) {
    if (s_pClinks != nullptr) s_pClinks->push_back({nList, nIndex, vPosition});
    return 0;
}

namespace {

constexpr float kStep = 0.01f;

class ShellLevel : public ::testing::Test {
protected:
    void SetUp() override {
        scene_test::MakeTerrain(m_Terrain, {2, 2, 32, 32, 16.0f}, [](float, float) { return 0.0f; });
        scene_test::LoadMesh(m_Crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
        m_CrateObject.m_Transform.SetPosition(200.0f, 0.0f, 200.0f);
        scene_test::AddAllCells(m_Scene, m_Terrain);
        m_Scene.AddStandardMeshObject(&m_CrateObject);
        (void)m_Scene.Generate();
        g_pSceneTree = &m_Scene;
        g_bLevelLoaded.store(1);
        m_nSavedDetail = g_Option.m_nEffectDetail;
        g_pCamera = &m_Camera;
        m_Clinks.reserve(64);
        s_pClinks = &m_Clinks;
        kv_srand(7);
        LookAt(CVector3(300.0f, 60.0f, 100.0f), CVector3(300.0f, 0.0f, 300.0f));
    }
    void TearDown() override {
        s_pClinks = nullptr;
        g_pCamera = nullptr;
        g_pSceneTree = nullptr;
        g_bLevelLoaded.store(0);
        g_Option.m_nEffectDetail = m_nSavedDetail;
        g_Frustum = CFrustum{};
    }
    // The camera's eye at vEye looking at vAt, its frustum in g_Frustum.
    void LookAt(const CVector3& vEye, const CVector3& vAt) {
        m_Camera.m_vEye = vEye;
        m_Camera.m_vTarget = vAt;
        CMatrix4 view;
        view.SetLookAt(vEye, vAt, CVector3(0.0f, 1.0f, 0.0f));
        CMatrix4 proj;
        proj.SetPerspectiveFov(1.5f, 1.0f, 1.0f, 5000.0f);
        g_Frustum.Build(view, proj);
    }
    // Updates in steps of kStep until the casing's bounce count or moving flag changes, at most
    // nSteps; the velocity (and, when asked, the position) before the last step.
    CVector3 StepUntilContact(CShellEjector& ejector, int nSteps, CVector3* pPosBefore = nullptr) {
        const CShellCasing& casing = ejector.GetCasings().front();
        const int nBounces = casing.m_nBounces;
        CVector3 vBefore = casing.m_vVelocity;
        for (int n = 0; n < nSteps && casing.m_nBounces == nBounces && casing.m_bMoving != 0; ++n) {
            vBefore = casing.m_vVelocity;
            if (pPosBefore != nullptr) *pPosBefore = casing.m_vPos;
            (void)ejector.Update(kStep);
        }
        return vBefore;
    }

    CTerrain m_Terrain;
    CStandardMesh m_Crate;
    CStandardMeshObject m_CrateObject{&m_Crate};
    CSceneHirerachyTree m_Scene;
    CCamera m_Camera;
    std::vector<Clink> m_Clinks;
    std::int16_t m_nSavedDetail = 2;
};

TEST_F(ShellLevel, TheNearTestFollowsTheEffectDetail) {
    struct Row {
        std::int16_t nDetail;
        float fDistance;  // from the eye to the casing
        bool bCollides;
    };
    const Row rows[] = {{0, 50.0f, false}, {1, 300.0f, true}, {1, 500.0f, false},
                        {2, 790.0f, true}, {2, 810.0f, false}, {3, 790.0f, true}};
    const CVector3 vCasing(300.0f, 10.0f, 300.0f);  // over the middle of the ground
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "detail " << row.nDetail << " at " << row.fDistance);
        g_Option.m_nEffectDetail = row.nDetail;
        m_Camera.m_vEye = vCasing.Add(CVector3(0.0f, 0.0f, -row.fDistance));
        m_Clinks.clear();
        CShellEjector ejector;
        ASSERT_EQ(ejector.Eject(vCasing, CVector3(), 0.1f, 0, CShellEjector::kKindSoldier), 1);
        EXPECT_EQ(ejector.GetCasings().front().m_bNear, row.bCollides ? 1 : 0);
        for (int n = 0; n < 250; ++n) (void)ejector.Update(kStep);
        ASSERT_EQ(ejector.GetCount(), 1);
        const CShellCasing& casing = ejector.GetCasings().front();
        if (row.bCollides) {
            EXPECT_EQ(casing.m_bMoving, 0) << "it bounced twice and came to rest on the ground";
            EXPECT_NEAR(casing.m_vPos.y, 0.0f, 1e-3f);
            EXPECT_EQ(m_Clinks.size(), 2u);
        } else {
            EXPECT_EQ(casing.m_bMoving, 1);
            EXPECT_LT(casing.m_vPos.y, -100.0f) << "it fell through the level";
            EXPECT_TRUE(m_Clinks.empty());
        }
        for (int n = 0; n < 51; ++n) (void)ejector.Update(kStep);
        EXPECT_EQ(ejector.GetCount(), 0) << "three seconds after the shot every casing is gone";
    }
}

TEST_F(ShellLevel, ItBouncesTwiceMirroredAndSlowedThenRestsInWorldSpace) {
    g_Option.m_nEffectDetail = 2;
    CShellEjector ejector;
    // The ejector's frame puts T at (20, 0, 0): positions are relative to it while moving.
    ejector.m_Frame.m[3][0] = 20.0f;
    const CVector3 T(20.0f, 0.0f, 0.0f);
    ASSERT_EQ(ejector.Eject(CVector3(300.0f, 10.0f, 300.0f), CVector3(0.3f, 0.0f, 0.0f), 0.1f, 0,
                            CShellEjector::kKindSoldier),
              1);
    const CShellCasing& casing = ejector.GetCasings().front();
    for (int nBounce = 1; nBounce <= 2; ++nBounce) {
        SCOPED_TRACE(nBounce);
        CVector3 vOld;
        const std::size_t nClinks = m_Clinks.size();
        const CVector3 v = StepUntilContact(ejector, 200, &vOld);
        ASSERT_EQ(casing.m_nBounces, nBounce);
        ASSERT_EQ(casing.m_bMoving, 1);
        // The flat ground's normal is up: y mirrored, everything times 0.3, then one step of gravity.
        EXPECT_NEAR(casing.m_vVelocity.x, v.x * 0.3f, 1e-3f);
        EXPECT_NEAR(casing.m_vVelocity.y, -v.y * 0.3f - 150.0f * kStep, 1e-3f);
        EXPECT_NEAR(casing.m_vVelocity.z, v.z * 0.3f, 1e-3f);
        EXPECT_NEAR(casing.m_vPos.y, 0.05f, 1e-3f) << "it leaves the ground just above the hit";
        ASSERT_EQ(m_Clinks.size(), nClinks + 1);
        EXPECT_EQ(m_Clinks.back().nList, 0);
        EXPECT_GE(m_Clinks.back().nIndex, 62);
        EXPECT_LE(m_Clinks.back().nIndex, 65);
        EXPECT_FLOAT_EQ(m_Clinks.back().vAt.x, T.x + vOld.x) << "it clinks where the step began";
        EXPECT_FLOAT_EQ(m_Clinks.back().vAt.y, T.y + vOld.y);
    }
    (void)StepUntilContact(ejector, 200);
    ASSERT_EQ(casing.m_bMoving, 0) << "the third contact is a rest";
    EXPECT_EQ(casing.m_nBounces, 2);
    EXPECT_EQ(m_Clinks.size(), 2u) << "resting makes no sound";
    const CVector3 vRest = casing.m_vPos;
    EXPECT_NEAR(vRest.y, 0.0f, 1e-3f);
    EXPECT_GT(vRest.x, 319.0f) << "a world position, T included";
    // The owner moves on; the resting casing stays where it lies.
    ejector.m_Frame.m[3][0] = 500.0f;
    (void)ejector.Update(kStep);
    EXPECT_FLOAT_EQ(casing.m_vPos.x, vRest.x);
    EXPECT_FLOAT_EQ(ejector.m_Box.min.x, vRest.x);
    EXPECT_FLOAT_EQ(ejector.m_Box.max.x, vRest.x);
}

TEST_F(ShellLevel, ACasingBouncesOffTheCrateToo) {
    g_Option.m_nEffectDetail = 2;
    LookAt(CVector3(200.0f, 80.0f, 0.0f), CVector3(200.0f, 0.0f, 200.0f));
    CShellEjector ejector;
    ASSERT_EQ(ejector.Eject(CVector3(200.0f, 60.0f, 200.0f), CVector3(), 0.1f, 0, CShellEjector::kKindSoldier), 1);
    (void)StepUntilContact(ejector, 300);
    const CShellCasing& casing = ejector.GetCasings().front();
    ASSERT_EQ(casing.m_nBounces, 1);
    EXPECT_GT(casing.m_vPos.y, 1.0f) << "it hit the crate's top, not the ground";
}

TEST_F(ShellLevel, CallersEdges) {
    g_Option.m_nEffectDetail = 2;
    CShellEjector ejector;
    EXPECT_EQ(ejector.Update(0.1f), 0) << "no casings";
    ejector.m_Box.min = CVector3(1.0f, 2.0f, 3.0f);
    ejector.m_bVisible = 1;
    EXPECT_EQ(ejector.Update(0.1f), 0);
    EXPECT_EQ(ejector.m_Box.min.y, 2.0f) << "the box and visibility are kept";
    EXPECT_EQ(ejector.m_bVisible, 1);
    EXPECT_EQ(ejector.Render(nullptr), 0);

    // A zero direction: the casing drops from the muzzle with only the scatter.
    ASSERT_EQ(ejector.Eject(CVector3(0.0f, 30.0f, 0.0f), CVector3(), 0.1f, 0, CShellEjector::kKindSoldier), 1);
    const CShellCasing& casing = ejector.GetCasings().front();
    EXPECT_LE(std::sqrt(casing.m_vVelocity.LengthSq()), 0.5f * 0.2f * std::sqrt(3.0f) * 30.0f + 1e-3f);
    EXPECT_FLOAT_EQ(casing.m_fLife, 3.0f);

    // A frame time of 0 moves nothing and ages nothing.
    const CShellCasing before = casing;
    EXPECT_EQ(ejector.Update(0.0f), 1);
    EXPECT_EQ(casing.m_vPos.y, before.m_vPos.y);
    EXPECT_EQ(casing.m_fLife, before.m_fLife);
    EXPECT_EQ(casing.m_vVelocity.y, before.m_vVelocity.y);

    // Without a level a moving casing only ages.
    g_bLevelLoaded.store(0);
    EXPECT_EQ(ejector.Update(0.5f), 1);
    EXPECT_EQ(casing.m_vPos.y, before.m_vPos.y);
    EXPECT_FLOAT_EQ(casing.m_fLife, 2.5f);
    g_bLevelLoaded.store(1);

    // A frame of several seconds ends every casing at once.
    ASSERT_EQ(ejector.Eject(CVector3(), CVector3(1.0f, 0.0f, 0.0f), 0.1f, 0, CShellEjector::kKindSoldier), 2);
    EXPECT_EQ(ejector.Update(5.0f), 1);
    EXPECT_EQ(ejector.GetCount(), 0);
    EXPECT_EQ(ejector.Update(0.1f), 0);
}

TEST_F(ShellLevel, AHitWithoutANormalSlowsTheCasingWithoutANumberGoingBad) {
    // The crate's segment tree names a node the mesh does not have: the scene tree reports such a
    // hit with a normal of zero length (at height 10 over the crate's middle).
    auto pModel = std::make_unique<CObbTreeModel>();
    (void)pModel->BeginModel();
    const double a[3] = {-7, 10, -7}, b[3] = {-7, 10, 30}, c[3] = {30, 10, -7};
    ASSERT_EQ(pModel->AddTri(a, b, c, 3 * 20000 + 5), 0);
    ASSERT_EQ(pModel->EndModel(), 0);
    m_Crate.m_pObbTree = std::move(pModel);
    g_Option.m_nEffectDetail = 2;
    LookAt(CVector3(200.0f, 80.0f, 0.0f), CVector3(200.0f, 0.0f, 200.0f));
    CShellEjector ejector;
    ASSERT_EQ(ejector.Eject(CVector3(200.0f, 30.0f, 200.0f), CVector3(), 0.1f, 0, CShellEjector::kKindSoldier), 1);
    const CVector3 v = StepUntilContact(ejector, 300);
    const CShellCasing& casing = ejector.GetCasings().front();
    ASSERT_EQ(casing.m_nBounces, 1);
    // Reflected about nothing: the same direction at 0.3 of the speed, then a step of gravity.
    EXPECT_NEAR(casing.m_vVelocity.x, v.x * 0.3f, 1e-3f);
    EXPECT_NEAR(casing.m_vVelocity.y, v.y * 0.3f - 150.0f * kStep, 1e-3f);
    EXPECT_NEAR(casing.m_vVelocity.z, v.z * 0.3f, 1e-3f);
    EXPECT_NEAR(casing.m_vPos.y, 10.0f, 1e-2f) << "at the hit point, not lifted along a normal";
    EXPECT_FALSE(std::isnan(casing.m_vPos.x) || std::isnan(casing.m_vPos.y) || std::isnan(casing.m_vPos.z));
    m_Crate.m_pObbTree.reset();
}

TEST(ShellModels, TheTypeLetterPicksTheModel) {
    struct Row {
        int nKind;
        char cLetter;
        int nModel;
    };
    const Row rows[] = {{1, 'B', 2}, {1, 'F', 2}, {1, 'C', 1}, {1, 'D', 1}, {1, 'E', 1}, {1, 'G', 1},
                        {1, 'H', 0}, {1, 'T', 0}, {1, 'I', 3}, {1, 'A', -1}, {1, 'Z', -1}, {1, '\0', -1},
                        {0, 'B', 0}, {0, 'C', 1}, {0, 'D', 1}, {0, 'E', 1}, {0, 'F', -1}, {0, 'I', -1},
                        {2, 'B', -1}, {-1, 'C', -1}};
    for (const Row& row : rows)
        EXPECT_EQ(CShellEjector::ShellModelOf(row.nKind, row.cLetter), row.nModel)
            << "kind " << row.nKind << " letter " << row.cLetter;
}

TEST_F(ShellLevel, RenderDrawsEachCasingWithItsItemsModel) {
    // Weapons (kind 3, code letter D) and seat weapons (kind 5, F) by type letter; one weapon's code
    // has no type letter.
    formats::ItemTableText table;
    for (const char* szCode : {"DB01", "DI01", "DZ01", "D"}) {
        table.rows[3].push_back(formats::MakeItemRow("x", szCode, szCode));
        formats::AddWeaponBlocks(table.rows[3].back(), 10, 2);
    }
    for (const char* szCode : {"FB01", "FC01", "FF01"}) {
        table.rows[5].push_back(formats::MakeItemRow("x", szCode, szCode));
        formats::AddWeaponBlocks(table.rows[5].back(), 10, 2);
    }
    ASSERT_EQ(tables_test::LoadItemTableText(table), 1);
    ASSERT_EQ(g_ItemTable.GetItemCount(3), 4);
    ASSERT_EQ(g_ItemTable.GetItemCount(5), 3);
    // Four empty shell models (and a missing one): the model a casing picks is the one whose
    // transform it wrote.
    g_ShellModels.clear();
    for (int n = 0; n < 4; ++n) g_ShellModels.push_back(n == 1 ? nullptr : std::make_unique<CPrefabMesh>());
    struct Row {
        int nKind;
        int nItem;
        int nModel;  // -1: nothing drawn
    };
    const Row rows[] = {{1, 0, 2}, {1, 1, 3}, {1, 2, -1}, {1, 3, -1}, {1, 9, -1},
                        {0, 0, 0}, {0, 1, 1}, {0, 2, -1}, {0, -1, -1}};
    g_Option.m_nEffectDetail = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.nKind << " item " << row.nItem);
        for (auto& pModel : g_ShellModels)
            if (pModel) pModel->m_Transform.world.m[3][1] = -7.0f;
        CShellEjector ejector;
        ASSERT_EQ(ejector.Eject(CVector3(300.0f, 20.0f, 300.0f), CVector3(), 0.1f, row.nItem, row.nKind), 1);
        ASSERT_EQ(ejector.Update(0.0f), 1);
        ASSERT_EQ(ejector.m_bVisible, 1);
        EXPECT_EQ(ejector.Render(nullptr), 1);
        for (int n = 0; n < 4; ++n) {
            if (!g_ShellModels[static_cast<std::size_t>(n)]) continue;
            const float y = g_ShellModels[static_cast<std::size_t>(n)]->m_Transform.world.m[3][1];
            EXPECT_EQ(y == 20.0f, n == row.nModel) << "model " << n;
        }
    }
    // Model 1 is missing: a casing of it draws nothing and nothing else is touched.
    CShellEjector ejector;
    ASSERT_EQ(ejector.Eject(CVector3(), CVector3(), 0.1f, 0, 1), 1);
    for (auto& pModel : g_ShellModels)
        if (pModel) pModel->m_Transform.world.m[3][1] = -7.0f;
    for (int nModel : {1, 4, -1, kShellModelCount}) ejector.DrawShell(nullptr, nModel, ejector.GetCasings().front());
    for (auto& pModel : g_ShellModels) {
        if (pModel) {
            EXPECT_EQ(pModel->m_Transform.world.m[3][1], -7.0f) << "no model outside 0..3 is touched";
        }
    }
    g_ShellModels.clear();
    g_ItemTable.Clear();
}

TEST_F(ShellLevel, SteadyFireReusesExpiredCasings) {
    // Near the camera with the cheapest detail, so no ray and no sound spends memory of its own;
    // a casing every 0.05 s with a life of 3 s keeps about 60 alive.
    g_Option.m_nEffectDetail = 0;
    g_pSceneTree = nullptr;
    CShellEjector ejector;
    for (int n = 0; n < 100; ++n) {
        (void)ejector.Eject(CVector3(0.0f, 10.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), 0.1f, 0, 1);
        (void)ejector.Update(0.05f);
    }
    const long nBefore = s_nCasingTestAllocations.load();
    int nMostAlive = 0;
    for (int n = 0; n < 1000; ++n) {
        (void)ejector.Eject(CVector3(0.0f, 10.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), 0.1f, 0, 1);
        (void)ejector.Update(0.05f);
        nMostAlive = std::max(nMostAlive, ejector.GetCount());
    }
    EXPECT_EQ(s_nCasingTestAllocations.load() - nBefore, 0);
    EXPECT_GE(nMostAlive, 59);
    EXPECT_LE(nMostAlive, 61);
    EXPECT_GT(ejector.GetSpareCount(), 0);
    ejector.Clear();
    EXPECT_EQ(ejector.GetCount(), 0);
    EXPECT_EQ(ejector.GetSpareCount(), 0) << "Clear keeps no record for reuse";
    // The deleter the soldier record holds an ejector by clears it first; null is harmless.
    auto* pOwned = new CShellEjector();
    (void)pOwned->Eject(CVector3(), CVector3(), 0.1f, 0, 1);
    DestroyShellEjector(pOwned);
    DestroyShellEjector(nullptr);
}

}  // namespace
