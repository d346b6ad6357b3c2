// The effect manager: the spawn rule and the hand-out accessor on a pool of a small class, the five
// orders as lists of every pool, InitEffects twice on an installation written by the content
// writers, ClearEffects beside the smoke instance, and the common frame through the smoke effect.
#include <kv/crt/Rand.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/SmokeEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

// A small effect class with the family's members, counting what the manager calls.
class CCountingEffect {
public:
    // The parameters stay unnamed and unused, which is what lets the pool tests below fill a pool
    // with a null renderer and a null texture manager.
    void LoadTexture(CRenderer*, CTextureManager*) { ++m_nLoads; }
    void Update(float) { ++m_nUpdates; }
    void Render(CRenderer*) { ++m_nRenders; }
    // Raises the flag that takes the instance out of FindIdleEffect's choice. The start count is
    // not reset by a clear, so a second start of the same instance would show as 2.
    void Start() {
        m_bActive = 1;
        ++m_nStarts;
    }

    std::int16_t m_bActive = 0;
    int m_nLoads = 0;
    int m_nUpdates = 0;
    int m_nRenders = 0;
    int m_nStarts = 0;
};

// The starter of the game's pools, over the test class.
bool StartCounting(CEffectPool<CCountingEffect>& pool) {
    // The search reserves nothing: until Start sets the flag, a second search would return the
    // same instance.
    CCountingEffect* pEffect = FindIdleEffect(pool);
    // A full pool refuses the request; no running effect is cut short to make room.
    if (pEffect == nullptr) return false;
    pEffect->Start();
    return true;
}

TEST(EffectPoolRules, SpawnTakesTheFirstIdleAndNeverAnActiveOne) {
    CEffectPool<CCountingEffect> pool("counting");
    pool.Fill(&EffectOpsOf<CCountingEffect>(), 5, nullptr, nullptr);
    ASSERT_EQ(pool.GetSize(), 5);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(pool.Get(n)->m_nLoads, 1) << n;
    // On pass n the instances before n are already active, so the first idle one is n itself. On
    // the third pass, 0 and 1 are taken and instance 2 must be the one started.
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(StartCounting(pool));
        EXPECT_EQ(pool.Get(n)->m_nStarts, 1) << "instances are taken in order";
    }
    EXPECT_EQ(pool.CountActive(), 5);
    EXPECT_FALSE(StartCounting(pool));
    for (int n = 0; n < 5; ++n) EXPECT_EQ(pool.Get(n)->m_nStarts, 1) << "no active instance is restarted";

    // Frees a slot in the middle: 0, 1, 2 and 4 stay active, so the search has to pass three busy
    // instances to reach 3.
    pool.Get(3)->m_bActive = 0;
    EXPECT_EQ(FindIdleEffect(pool), pool.Get(3));
    pool.ClearAll();
    EXPECT_EQ(pool.CountActive(), 0);
    // After a clear the search begins at the front again; it does not carry on from the slot found
    // last.
    EXPECT_EQ(FindIdleEffect(pool), pool.Get(0));

    // The whole pool is idle here after ClearAll, so a pool that filtered by the active flag would
    // leave the counts below at 0. An effect class therefore has to test its own flag in Update
    // and Render.
    pool.UpdateAll(0.1f);
    pool.RenderAll(nullptr);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(pool.Get(n)->m_nUpdates, 1);  // idle or not, every instance is called
        EXPECT_EQ(pool.Get(n)->m_nRenders, 1);
    }
}

TEST(EffectPoolRules, HandOutAnswersNullOutsideThePool) {
    CEffectPool<CCountingEffect> pool("counting");
    EXPECT_EQ(pool.GetInstance(0), nullptr);  // an empty pool: a class without effects
    EXPECT_EQ(FindIdleEffect(pool), nullptr);
    pool.Fill(&EffectOpsOf<CCountingEffect>(), 3, nullptr, nullptr);
    // With three instances the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_NE(pool.GetInstance(2), nullptr);
    EXPECT_EQ(pool.GetInstance(3), nullptr);
    EXPECT_EQ(pool.GetInstance(-1), nullptr);
    std::set<void*> distinct;
    for (int n = 0; n < 3; ++n) distinct.insert(pool.GetInstance(n));
    EXPECT_EQ(distinct.size(), 3u);
    // Null operations win over the size asked for: the pool ends up empty, and the three instances
    // from the earlier fill are gone as well.
    pool.Fill(nullptr, 3, nullptr, nullptr);
    EXPECT_EQ(pool.GetSize(), 0);
}

TEST(EffectPoolRules, EveryOrderListsEveryPoolOnce) {
    std::set<CEffectPoolBase*> pools;
    // The fill order serves as the reference: its pools are gathered in a set that the other four
    // orders are compared with.
    for (const EffectPoolRow& row : kEffectFillOrder) {
        pools.insert(row.pPool);
        EXPECT_EQ(row.pOps == nullptr, row.nSize == 0) << row.pPool->GetName();
    }
    // The set holds distinct pools, so a pool listed twice cannot make up for one left out.
    ASSERT_EQ(pools.size(), static_cast<std::size_t>(kEffectPoolCount));
    // Returns the number of null entries in the order. The checks inside are EXPECT because
    // gtest's ASSERT macros need a function returning void.
    const auto expectSame = [&](const auto& order, const char* szOrder) {
        std::set<CEffectPoolBase*> listed;
        int nNull = 0;
        for (CEffectPoolBase* pPool : order) {
            if (pPool == nullptr) {
                ++nNull;
                continue;
            }
            EXPECT_TRUE(listed.insert(pPool).second) << szOrder << " lists " << pPool->GetName() << " twice";
        }
        // Comparing whole sets catches a pool left out of the order as well as one the fill order
        // does not know.
        EXPECT_EQ(listed, pools) << szOrder;
        return nNull;
    };
    EXPECT_EQ(expectSame(kEffectUpdateOrder, "update"), 0);
    EXPECT_EQ(expectSame(kEffectRenderOrder, "render"), 0);
    EXPECT_EQ(expectSame(kEffectClearOrder, "clear"), 0);
    EXPECT_EQ(expectSame(kEffectReleaseOrder, "release"), 1);  // the shell models' place
    // The set comparison says nothing about sequence, so the first entry of these three orders is
    // pinned by name.
    EXPECT_STREQ(kEffectUpdateOrder.front()->GetName(), "g_CannonFireEffects");
    EXPECT_STREQ(kEffectRenderOrder.front()->GetName(), "g_SmokePuffEffects");
    EXPECT_STREQ(kEffectClearOrder.front()->GetName(), "g_WaterSplashEffects");
}

class EffectManagerInstall : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
    }
    // The effects are released while the renderer is still installed, and the base fixture goes
    // last. The pools and managers are globals, so without this they would carry over into the
    // next test.
    void TearDown() override {
        ReleaseEffects();
        effects_test::SetGameRenderer(nullptr);
        effects_test::ClearView();
        RecordRendererFixture::TearDown();
    }
    // RenderEffects inside a scene of the recording device.
    void DrawFrame() {
        // A failed ASSERT leaves this helper alone and the calling test carries on, so a scene
        // that does not begin shows up there as missing draws.
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        RenderEffects();
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    }
    // The installation with the smoke picture and the shell models of the calibres given.
    void InstallEffects(std::initializer_list<int> shells) {
        datafs_test::Entries models;
        // The number becomes part of the file name, so 2 gives "Effect\m_shell02.ase". A number
        // left out of the list is a model missing from the pack.
        for (int n : shells)
            models.push_back({"Effect\\m_shell0" + std::to_string(n) + ".ase",
                              formats::WriteAse(formats::MakeShellAse(n, "dxt1.dds"))});
        WritePack("StaticMesh/effect.fpk", models);
        WritePack("Texture/sprite.fpk",
                  {{"Sprite\\smk.dds", formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xB0B0B0u)}});
        Install();
    }
};

TEST_F(EffectManagerInstall, InitTwiceLeavesOneOfEverything) {
    InstallEffects({0, 1, 2, 3});
    InitEffects();
    CSmokeEffect* pFirstSmoke = g_pSmokeEffect;
    ASSERT_NE(pFirstSmoke, nullptr);
    InitEffects();
    ASSERT_NE(g_pSmokeEffect, nullptr);
    EXPECT_NE(g_pSmokeEffect->m_pTexture, nullptr);
    ASSERT_NE(g_pSpritePack, nullptr);
    // At four vertices and six indices for a square of two triangles, both capacities come to
    // 10000 squares; change them together.
    EXPECT_EQ(g_pSpritePack->GetVertexCapacity(), 40000u);
    EXPECT_EQ(g_pSpritePack->GetIndexCapacity(), 60000u);
    ASSERT_NE(g_pEffectTextureManager, nullptr);
    EXPECT_EQ(g_pEffectTextureManager->GetCount(), 1) << "the second call started from an empty cache";
    ASSERT_EQ(g_ShellModels.size(), static_cast<std::size_t>(kShellModelCount));
    for (const auto& pModel : g_ShellModels) {
        ASSERT_NE(pModel, nullptr);
        EXPECT_FALSE(pModel->m_Nodes.empty());
    }
    for (const EffectPoolRow& row : kEffectFillOrder) EXPECT_EQ(row.pPool->GetSize(), row.nSize) << row.pPool->GetName();

    // Drops the vertex buffers and builds them again on the same models: the list keeps its
    // entries throughout, which is why both loops can follow the pointers.
    InvalidateEffectModels();
    for (const auto& pModel : g_ShellModels) EXPECT_EQ(pModel->m_pVertexBuffer, nullptr);
    RestoreEffectModels(&m_renderer);
    for (const auto& pModel : g_ShellModels) EXPECT_NE(pModel->m_pVertexBuffer, nullptr);

    ReleaseEffects();
    EXPECT_EQ(g_pSmokeEffect, nullptr);
    EXPECT_EQ(g_pSpritePack, nullptr);
    EXPECT_EQ(g_pEffectTextureManager, nullptr);
    EXPECT_TRUE(g_ShellModels.empty());
    ReleaseEffects();  // twice is harmless
}

TEST_F(EffectManagerInstall, MissingShellAndPictureLeaveNullSlots) {
    // Shell 2 is left out. Its slot stays null and shell 3 keeps index 3, so the index into
    // g_ShellModels remains the shell number.
    InstallEffects({0, 1, 3});
    InitEffects();
    ASSERT_EQ(g_ShellModels.size(), 4u);
    EXPECT_NE(g_ShellModels[0], nullptr);
    EXPECT_NE(g_ShellModels[1], nullptr);
    EXPECT_EQ(g_ShellModels[2], nullptr);
    EXPECT_NE(g_ShellModels[3], nullptr);
    InvalidateEffectModels();  // a null slot is passed over
    RestoreEffectModels(&m_renderer);
}

TEST_F(EffectManagerInstall, WithoutAnyContentEverythingIsStillBuilt) {
    // No pack is written beforehand. The objects and the four model slots must still exist, with a
    // null texture and null models, so code using them has to allow for null.
    Install();
    InitEffects();
    ASSERT_NE(g_pSmokeEffect, nullptr);
    EXPECT_EQ(g_pSmokeEffect->m_pTexture, nullptr);
    EXPECT_EQ(g_ShellModels.size(), 4u);
    for (const auto& pModel : g_ShellModels) EXPECT_EQ(pModel, nullptr);
    ASSERT_NE(g_pSpritePack, nullptr);
}

TEST_F(EffectManagerInstall, ClearLeavesTheSmokeInstanceAlone) {
    Install();
    InitEffects();
    // The flag is set by hand and must survive ClearEffects; code that wants the smoke stopped has
    // to reset it itself.
    g_pSmokeEffect->m_bActive = 1;
    ClearEffects();
    EXPECT_EQ(g_pSmokeEffect->m_bActive, 1);
}

// The smoke instance with nLive particles around the centre, started by hand (nothing in the game
// starts it).
void LightSmoke(CSmokeEffect& smoke, const CVector3& vCentre, int nLive, float fLife) {
    // Places the particles one unit apart along x with the same size and life, so they all expire
    // in the same update. nLive must not exceed the size of m_Particles.
    for (int n = 0; n < nLive; ++n)
        smoke.m_Particles[n] =
            effects_test::LiveParticle(vCentre.Add(CVector3(static_cast<float>(n), 0.0f, 0.0f)), 1.0f, fLife);
    smoke.m_bActive = 1;
}

TEST_F(EffectManagerInstall, CommonFrameDrawsWhatIsInViewAndAgesWhatIsNot) {
    struct Row {
        const char* szCase;
        CVector3 vCentre;
        bool bDrawn;
    };
    // The view looks down +z, so z = -100 lies behind it, and x = 5000 at a depth of 100 is far
    // outside to the side.
    const Row rows[] = {
        {"in front of the camera, no scene tree", CVector3(0.0f, 0.0f, 100.0f), true},
        {"behind the camera", CVector3(0.0f, 0.0f, -100.0f), false},
        {"beside the view", CVector3(5000.0f, 0.0f, 100.0f), false},
    };
    Install();
    InitEffects();
    // The view has to stand before UpdateEffects, since that call already settles m_bVisible.
    effects_test::LookDownZ(m_renderer);
    // With steps of 0.1 and a life of 0.25 the particles outlast two updates (0.2) and are gone
    // after the third (0.3).
    g_fFrameTime = 0.1f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        *g_pSmokeEffect = CSmokeEffect();
        LightSmoke(*g_pSmokeEffect, row.vCentre, 3, 0.25f);
        m_pLog->Clear();
        UpdateEffects();
        EXPECT_EQ(g_pSmokeEffect->m_bActive, 1);
        EXPECT_EQ(g_pSmokeEffect->m_bVisible, row.bDrawn ? 1 : 0);
        // The box is worked out for effects out of view too: the centre's z less the particle size
        // of 1 gives 99 in front and -101 behind.
        EXPECT_NEAR(g_pSmokeEffect->m_Box.min.z, row.vCentre.z - 1.0f, 1e-4f);
        DrawFrame();
        // Three particles share one draw call, as they go through the sprite pack as a single
        // batch.
        ASSERT_EQ(m_pLog->DrawCount(), row.bDrawn ? 1u : 0u);
        if (row.bDrawn) {
            EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 6u);  // three squares
            EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        }
        // Depth writing must be on again after the frame, whether or not anything was drawn.
        EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
        EXPECT_EQ(g_pSpritePack->GetUsedVertices(), 0u) << "the pack is emptied every frame";
        // The particles age wherever they are, and the effect ends with the last of them.
        UpdateEffects();
        UpdateEffects();
        EXPECT_EQ(g_pSmokeEffect->m_bActive, 0);
        m_pLog->Clear();
        // In the first case the effect is still in front of the camera, so the missing draw comes
        // from its having ended.
        DrawFrame();
        EXPECT_EQ(m_pLog->DrawCount(), 0u);
    }
    // The frame time is a global, so it is put back to zero for the tests that follow.
    g_fFrameTime = 0.0f;
}

TEST(EffectFrame, BoundsAndParticleDrawingEdges) {
    CBoundBox box;
    ResetEffectBox(box);
    // Keeps a copy of the reset box, so the check below need not know which values a reset writes.
    const CBoundBox reset = box;
    CParticle particles[3] = {effects_test::LiveParticle(CVector3(1.0f, 2.0f, 3.0f), 0.5f, 1.0f), CParticle(),
                              effects_test::LiveParticle(CVector3(-1.0f, 0.0f, 0.0f), 1.0f, 1.0f)};
    // A count of zero or less must leave the box as the reset made it.
    GrowParticleBounds(0, particles, box);
    GrowParticleBounds(-3, particles, box);
    EXPECT_EQ(box.min.x, reset.min.x);
    GrowParticleBounds(3, particles, box);
    // The box takes in each live particle's size: -1 - 1 = -2 on the low side of x, and 1 + 0.5 =
    // 1.5 on the high side.
    EXPECT_FLOAT_EQ(box.min.x, -2.0f);
    EXPECT_FLOAT_EQ(box.max.x, 1.5f);
    EXPECT_FLOAT_EQ(box.max.y, 2.5f);
    EXPECT_FLOAT_EQ(box.min.z, -1.0f);
    EXPECT_FLOAT_EQ(box.max.z, 3.5f);

    CRenderer renderer;
    CSpritePack pack(100, 150);
    CSpritePack* pSaved = g_pSpritePack;
    // DrawParticles takes its pack from this global, so the local one is swapped in. The old
    // pointer must be put back at the end, or the global would point at a destroyed object.
    g_pSpritePack = &pack;
    EXPECT_EQ(DrawParticles(&renderer, 0, particles, 0, nullptr, 5, 6, false), 0);
    EXPECT_EQ(DrawParticles(&renderer, -1, particles, 0, nullptr, 5, 6, false), 0);
    EXPECT_EQ(DrawParticles(&renderer, 3, particles, 1, nullptr, 5, 6, false), 0);  // no particle of slot 1
    EXPECT_TRUE(pack.GetBatches().empty());
    // Two of the three particles are live, giving two squares and the eight vertices checked
    // below; the default one in the middle is passed over.
    EXPECT_EQ(DrawParticles(&renderer, 3, particles, 0, nullptr, 5, 6, true), 2);
    ASSERT_EQ(pack.GetBatches().size(), 1u);
    EXPECT_EQ(pack.GetBatches()[0].nVertexCount, 8u);
    EXPECT_EQ(pack.GetBatches()[0].nSrcBlend, 5);
    // The last particle sits at x = -1 with size 1, so its first corner is at -2; drawing forwards
    // would begin with the particle around x = 1.
    EXPECT_FLOAT_EQ(pack.GetVertices()[0].x, -2.0f);  // reversed: the last live particle first
    g_pSpritePack = pSaved;
}

}  // namespace
